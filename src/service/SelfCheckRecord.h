#pragma once
// What the self-diagnosis keeps: the instrument's identity, the status
// checks, the lamp information of each channel and what the module tests
// measured, with the texts the report repeats.  The procedures fill it; the
// suggestions and the report are built from it alone.
#include <QString>
#include <cstdint>

#include "service/SelfTestResults.h"

// What the wizard keeps of one channel: the element symbol of the method's
// channel and the lamp information the light-source test copied.
struct SELF_CHANNEL_RECORD {
  QString ElementSymbol;
  QString LampNo;
  QString ProductionDate;
  uint16_t RecommendedHighVoltage = 0;
  uint16_t RecommendedMainCurrent = 0;
  uint16_t RecommendedAuxCurrent = 0;
  uint16_t Life = 0;
  double UsedTime = 0;
};

struct SelfCheckRecord {
  SelfCheckRecord() {
    for (auto& step : LampCells)
      for (QString& cell : step) cell = Unknown();
    for (QString& verdict : ValveVerdicts) verdict = Unknown();
  }
  // What a pane shows until its item was measured.
  static QString Unknown() { return QStringLiteral("?"); }

  // ---- Basic information (page 0) ----
  QString ModelText, SerialText, ProductionDateText, ProducerText, MainBoardVersionText;
  // ---- Status checks (page 1) ----
  bool SamplerPresent = false;
  bool AccessoryPresent = false;
  bool GasSourceOk = false;
  // Why the gas source was not judged ("not tested (link lost)", "not
  // tested (no new reading)"); empty when it was.
  QString GasSourceUnread;
  int ChannelMode = 0;
  // The lamps of the channels in use as the status page names them.
  QString LampText = Unknown();
  SELF_CHANNEL_RECORD ChannelRecords[3];
  // Main board, flow-path board, lamp board, motor board, auto sampler,
  // accessory.
  bool LinkOk[6] = {};
  bool StatusDone = false;
  bool TestsDone = false;
  // ---- Module tests (page 3) ----
  SELF_TEST_RESULTS Results;
  // The lamp-current table: per current step (20..60 mA) and channel the
  // main and aux current read back ("main,aux" in mA).
  QString LampCells[5][3];
  // The verdicts of the four valve tests of the gas path.
  QString ValveVerdicts[4];
};
