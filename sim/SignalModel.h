#pragma once
// The light the detector sees, one reading per channel for every live point.
//
// Values are given in display units: what the workstation shows with its
// default filter, raw * 0.1 / 3 - 100 (so raw = (shown + 100) * 30).
//
// Sample light = baseline + seeded noise + peak.  A push starts one peak per
// channel `onset` seconds later: a smooth (raised-cosine) pulse whose width
// at half height is `width` seconds, so it lasts 2 * width.  Its height is
// gain * amount (linear response) or gain * amount * (1 - k * amount)
// (curved response, never below 0).  A dark channel (lamps off, or its main
// current 0) shows only its baseline and the noise.
//
// Reference light (light path 1): each lit channel shows its reference
// level plus the drift per minute since the path was switched; a dark
// channel shows its baseline.  A channel with a reference profile shows
// instead a level that follows its reference-motor position: a triangular
// peak, BASE far from AT, PEAK at AT, falling to BASE over WIDTH steps on
// either side.
//
// Time is counted in live points (point index * period), so the same seed
// gives the same points whatever the machine's load.
#include <cstdint>
#include <string>

namespace sim {

class SignalModel {
 public:
  // Display value <-> raw 16-bit reading.
  static uint16_t ToRaw(double shown);
  static double ToShown(double raw);

  // Options (command line "--NAME=VALUE", control line "NAME VALUE"):
  //   gain G | A,B,C           display units per (concentration * mL), 40
  //   response linear | curved K
  //   noise SD                 standard deviation, display units, 0
  //   seed N                   restarts the noise generator, 1
  //   onset S, width S         seconds, 5 and 1
  //   reference L | A,B,C      reference-light levels, 420,450,480
  //   reference-raw R | A,B,C  the same as raw readings (R x 0.1 is what the
  //                            workstation keeps as the raw point)
  //   ref-drift D              display units per minute, 0
  //   ref-profile C:BASE,PEAK,AT,WIDTH   channel C (1..3) follows its
  //                            reference-motor position (steps, WIDTH > 0);
  //                            "C:off" or "off" ends it
  // Returns 1 when applied, 0 when the value is bad (`error` says why), -1
  // when `name` is not one of these.
  int ApplyOption(const std::string& name, const std::string& value, std::string* error);

  // A push at live point `pointIndex` with these amounts per channel.
  void StartPeak(const double amount[3], int64_t pointIndex);
  // Forgets the pending or running peak; true when there was one.
  bool CancelPeak();
  double Height(int channel, double amount) const;

  // The readings of live point `pointIndex` (`periodMs` program ms apart).
  // `lit`: the channel's lamp is on; `reference`: the reference light path
  // is selected.  When a peak starts with this point, `event` gets its
  // "PEAK ..." line.
  // `motor`: the reference-motor positions of the channels.
  void Point(int64_t pointIndex, int periodMs, const uint16_t baselineRaw[3], const bool lit[3],
             bool reference, const int motor[3], uint16_t out[3], std::string* event);
  // The reference level of channel `channel` at motor position `position`.
  double ReferenceLevel(int channel, int position) const;

 private:
  double Gaussian();

  double gain_[3] = {40, 40, 40};
  bool curved_ = false;
  double curvature_ = 0;
  double noise_ = 0;
  uint64_t rng_ = 1;
  double onsetS_ = 5, widthS_ = 1;
  double reference_[3] = {420, 450, 480};
  double driftPerMin_ = 0;
  struct Profile {
    bool on = false;
    double base = 0, peak = 0, at = 0, width = 1;
  };
  Profile profile_[3];

  bool peakPending_ = false, peakShown_ = false;
  int64_t pushIndex_ = 0;
  double amount_[3] = {0, 0, 0};
  double height_[3] = {0, 0, 0};

  bool lastReference_ = false;
  int64_t referenceIndex_ = 0;
};

}  // namespace sim
