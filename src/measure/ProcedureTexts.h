#pragma once
// The texts, message codes and limits the parts of a row's measurement
// share (MeasureProcedure and the step objects it runs).
#include <QString>

namespace measure_procedure {

// Busy texts and failure texts of the procedure.
inline constexpr char kFlowWashing[] = "Washing flow...";
inline constexpr char kSampleType[] = "Set sample category...";
inline constexpr char kNoCurrentSample[] = "Sorry, unknown error. sp_Sample == NULL";
inline constexpr char kVialPosition[] = "Set sampling vial position...";
inline constexpr char kSendVialCommand[] = "Send sampling vial command...";
inline constexpr char kAutoDiluteVolumes[] = "Set sampling volume for auto dilution...";
inline constexpr char kFirstCarrier[] = "First carrier liq....";
inline constexpr char kNeedleToCarrierFailed[] = "Sampler pointing to Carrier liquid command error";
inline constexpr char kValveOpenFailed[] = "Injector valve open fail!";
inline constexpr char kSampling[] = "Sampling...";
inline constexpr char kNeedleToVialFailed[] = "Sampler pointing to vial command error";
inline constexpr char kSecondCarrier[] = "Second carrier liq....";
inline constexpr char kReadyCarrier[] = "Please get the carrier liquid ready!";
inline constexpr char kWaitingTimeError[] = "Waiting time error!";
inline constexpr char kManualSample[] = "Please put the sampling needle into the sample bottle...";
inline constexpr char kWaitSampleFailed[] = "Waiting for the sampling fail!";
inline constexpr char kManualSecondCarrier[] = "Please put the sampling needle into the carrier liq. bottle...";
inline constexpr char kDelayTimeFailed[] = "Waiting for delay time fail!";
inline constexpr char kConvertLight[] = "Convert the reference light path...";
inline constexpr char kReferenceLightFailed[] = "Conversion of the reference light path failure!";
inline constexpr char kLampOnFailed[] = "Lamp on fail !";
inline constexpr char kAdjustReferenceLight[] = "The reference light intensity adjustment...";
inline constexpr char kPushing[] = "Pushing...";
inline constexpr char kSampleLightFailed[] = "Converted optical path fail!";
inline constexpr char kLampOffFailed[] = "Send lamp off command fail!";
inline constexpr char kStirOnFailed[] = "Open magnetic stirring failed!";
inline constexpr char kAcquisition[] = "Data acquisition...";
inline constexpr char kCalculating[] = "Calculating result...";
inline constexpr char kStirOffFailed[] = "magnetic stirring stop command failed";
inline constexpr char kNeedleToWaste[] = "请将进样针放入废液瓶中";
inline constexpr char kWashing[] = "Cleaning In the process of...";
inline constexpr char kNeedleWash[] = "Washing sampling needle...";
inline constexpr char kErrorCaption[] = "Error";
// The acquisition without the instrument; %1 the port of the link.
inline constexpr char kAcquisitionLinkLost[] =
    "Data acquisition ended: the link to the instrument (%1) was lost. The measurement was stopped; the rows "
    "measured so far are kept.";
inline constexpr char kAcquisitionNoPoints[] =
    "Data acquisition ended: no data came from the instrument (%1) for %2 s, the link is lost. The measurement "
    "was stopped; the rows measured so far are kept.";
// A reading whose intake or reference light did not complete is not used.
inline constexpr char kReadingDroppedIntake[] = "The sample intake did not complete: this reading is not used.";
inline constexpr char kReadingDroppedReference[] =
    "The reference light was not measured in time: this reading is not used.";
// The window thread was held up until the ring overwrote the reading's points.
inline constexpr char kReadingDroppedOverrun[] =
    "The program was held up until the instrument's points of this reading were overwritten (the live ring keeps "
    "30 s of them): this reading is not used.";
// The row being measured went from the table while the run waited.
inline constexpr char kRowRemoved[] = "The row being measured was removed from the table. The measurement was stopped.";
// A sample blank with the auto sampler needs its vial.
inline constexpr char kSampleBlankWithoutVial[] =
    "The sample blank has no vial position (the results were read from a data file): it cannot be measured. "
    "Set its position with the sample blank settings, or start a new measurement.";
inline constexpr char kDoubleBeamLog[] = "双光束测量中 %1";

enum Message : int {
  kMsgWrongCommand = 1,
  kMsgStopDuringManualStep = 94,
  kMsgOffline = 95,
  kMsgSendFailed = 96,
  kMsgStopDuringVial = 97,
  kMsgVialFailed = 98,
  kMsgVialCommandFailed = 114,
  kMsgVolumesFailed = 117,
  kMsgStopFirstCarrierSend = 118,
  kMsgFirstCarrierSendFailed = 119,
  kMsgStopFirstCarrierWait = 120,
  kMsgFirstCarrierWaitFailed = 121,
  kMsgStopSampleSend = 122,
  kMsgSampleSendFailed = 123,
  kMsgStopSampleWait = 124,
  kMsgSampleWaitFailed = 125,
  kMsgStopSecondCarrierSend = 126,
  kMsgSecondCarrierSendFailed = 127,
  kMsgStopSecondCarrierWait = 128,
  kMsgSecondCarrierWaitFailed = 129,
  kMsgStopManualPush = 132,
  kMsgManualPushFailed = 133,
  kMsgStopDelay = 134,
  kMsgDelayFailed = 135,
  kMsgStopAcquisition = 136,
  kMsgAcquisitionFailed = 137,
  kMsgStopPushEnd = 138,
  kMsgPushEndFailed = 139,
  kMsgNeedleWashFailed = 179,
  kMsgChangeRack = 230,
  kMsgStopWashWait = 241,
  kMsgWashFailed = 242,
};

// The largest volume the instrument takes: 65535 uL.
inline constexpr double kMaxVolumeMl = 65.535;
// Every twentieth point of a reading is kept.
inline constexpr int kCaptureSpacing = 20;
// Vial position after which the rack may be changed.
inline constexpr int kLastRackPosition = 45;
// Seconds the intake steps may take at most (needle move, valve, intake
// for the first carrier, the sample and the second carrier).
inline constexpr int kIntakeTimeoutSeconds = (10 * 2 + 3 * 2 + 30) + (10 * 2 + 3 * 2 + 50) + (10 * 2 + 3 * 2 + 30);
// Seconds beyond the reading time that an acquisition waits for a point
// before it takes the link for lost (longer than the link watchdog's own
// silence and check).
inline constexpr int kAcquisitionMarginSeconds = 10;

inline QString Text(const char* s) { return QString::fromUtf8(s); }

// The channel bits of a channel configuration: A, B, C, A+B, A+C, B+C, all.
inline int ModeChannels(int config) {
  static constexpr int kBits[7] = {1, 2, 4, 3, 5, 6, 7};
  return config >= 0 && config < 7 ? kBits[config] : 0;
}

}  // namespace measure_procedure
