/*
 * Computes the detector readings point by point from a baseline or reference level, a pushed peak,
 * drift and seeded noise. Options set the parameters, StartPeak fixes the heights of one push, and
 * Point combines everything in display units before converting back to raw. Point also changes
 * state: it uses up random numbers, ends finished peaks and notes light path switches, so it has
 * to be called once per point and in order.
 */
#include "SignalModel.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "LiquidModel.h"

namespace sim {

namespace {

constexpr double kPi = 3.14159265358979323846;

std::string Triple(const double v[3]) {
  char text[96];
  std::snprintf(text, sizeof text, "%g,%g,%g", v[0], v[1], v[2]);
  return text;
}

// One value for all three channels, or three.
bool ParseChannels(const std::string& value, double out[3]) {
  double one = 0;
  if (ParseNumberList(value, 1, &one)) {
    out[0] = out[1] = out[2] = one;
    return true;
  }
  return ParseNumberList(value, 3, out);
}

bool Finite(const double v[3]) {
  return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

}  // namespace

// A shown value of 1.0 gives 101 * 30 = 3030. Values outside the 16-bit range are held at its ends
// instead of wrapping.
uint16_t SignalModel::ToRaw(double shown) {
  const double raw = std::round((shown + 100.0) * 30.0);
  return static_cast<uint16_t>(raw < 0 ? 0 : (raw > 65535 ? 65535 : raw));
}

double SignalModel::ToShown(double raw) { return raw * 0.1 / 3.0 - 100.0; }

int SignalModel::ApplyOption(const std::string& name, const std::string& value, std::string* error) {
  auto fail = [error](const char* why) {
    if (error) *error = why;
    return 0;
  };
  double v[3];
  if (name == "gain") {
    if (!ParseChannels(value, v) || !Finite(v) || v[0] < 0 || v[1] < 0 || v[2] < 0)
      return fail("gain needs G or A,B,C (0 or more)");
    for (int i = 0; i < 3; ++i) gain_[i] = v[i];
    return 1;
  }
  if (name == "response") {
    if (value == "linear") {
      curved_ = false;
      return 1;
    }
    // The six letters are followed by one separator, which substr(7) skips; the size check keeps
    // that offset within the string.
    if (value.rfind("curved", 0) == 0 && value.size() > 6) {
      double k = 0;
      if (!ParseNumberList(value.substr(7), 1, &k) || !std::isfinite(k) || k < 0)
        return fail("response curved needs K (0 or more)");
      curved_ = true;
      curvature_ = k;
      return 1;
    }
    return fail("response needs linear or curved K");
  }
  if (name == "noise") {
    if (!ParseNumberList(value, 1, v) || !std::isfinite(v[0]) || v[0] < 0)
      return fail("noise needs a standard deviation (0 or more)");
    noise_ = v[0];
    return 1;
  }
  if (name == "seed") {
    char* end = nullptr;
    const unsigned long long seed = std::strtoull(value.c_str(), &end, 10);
    // An empty text needs its own test, because strtoull stops at its terminator and would look
    // like a complete parse.
    if (value.empty() || *end != '\0') return fail("seed needs a whole number");
    rng_ = seed;
    return 1;
  }
  if (name == "onset" || name == "width") {
    if (!ParseNumberList(value, 1, v) || !std::isfinite(v[0]) || v[0] < 0 || v[0] > 3600 ||
        (name == "width" && v[0] <= 0))
      return fail("onset and width need seconds (width above 0)");
    (name == "onset" ? onsetS_ : widthS_) = v[0];
    return 1;
  }
  if (name == "reference") {
    if (!ParseChannels(value, v) || !Finite(v)) return fail("reference needs L or A,B,C");
    for (int i = 0; i < 3; ++i) reference_[i] = v[i];
    return 1;
  }
  if (name == "reference-raw") {
    if (!ParseChannels(value, v) || !Finite(v) || v[0] < 0 || v[1] < 0 || v[2] < 0 || v[0] > 65535 ||
        v[1] > 65535 || v[2] > 65535)
      return fail("reference-raw needs R or A,B,C (0 to 65535)");
    // Rounded to a whole reading first, so that ToRaw gives the same number back when no drift or
    // noise is added: 15000 is stored as 400 and returns as 15000.
    for (int i = 0; i < 3; ++i) reference_[i] = ToShown(std::round(v[i]));
    return 1;
  }
  if (name == "ref-profile") {
    const char* const usage = "ref-profile needs C:BASE,PEAK,AT,WIDTH, C:off or off";
    if (value == "off") {
      for (Profile& p : profile_) p.on = false;
      return 1;
    }
    // The digit range test also guards the array index below, where '1' to '3' become 0 to 2.
    if (value.size() < 3 || value[1] != ':' || value[0] < '1' || value[0] > '3') return fail(usage);
    Profile& p = profile_[value[0] - '1'];
    const std::string rest = value.substr(2);
    if (rest == "off") {
      p.on = false;
      return 1;
    }
    double q[4];
    if (!ParseNumberList(rest, 4, q) || !std::isfinite(q[0]) || !std::isfinite(q[1]) || !std::isfinite(q[2]) ||
        !std::isfinite(q[3]) || q[3] <= 0)
      return fail(usage);
    p = Profile{true, q[0], q[1], q[2], q[3]};
    return 1;
  }
  if (name == "ref-drift") {
    if (!ParseNumberList(value, 1, v) || !std::isfinite(v[0])) return fail("ref-drift needs units per minute");
    driftPerMin_ = v[0];
    return 1;
  }
  return -1;
}

// With gain 40, amount 2 and curvature 0.1 the height is 80 * 0.8 = 64. Once curvature times
// amount passes 1 the product turns negative and is cut to 0.
double SignalModel::Height(int channel, double amount) const {
  double h = gain_[channel] * amount;
  if (curved_) h *= 1.0 - curvature_ * amount;
  return h > 0 ? h : 0;
}

// Only one push is tracked, so a new one replaces a peak still running. Heights are fixed here;
// later gain or response changes do not alter this peak.
void SignalModel::StartPeak(const double amount[3], int64_t pointIndex) {
  peakPending_ = true;
  peakShown_ = false;
  pushIndex_ = pointIndex;
  for (int i = 0; i < 3; ++i) {
    amount_[i] = amount[i];
    height_[i] = Height(i, amount[i]);
  }
}

bool SignalModel::CancelPeak() {
  const bool had = peakPending_;
  peakPending_ = false;
  return had;
}

// Each value uses two generator steps, so the sequence depends only on the seed and the number of
// calls.
double SignalModel::Gaussian() {
  // splitmix64 and Box-Muller: the same seed gives the same values on every
  // machine and library.
  auto next = [this]() {
    uint64_t z = (rng_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    // Keeps the top 53 bits and divides by 2^53. The added half keeps the result above 0, where
    // the logarithm below would be infinite.
    return (static_cast<double>(z >> 11) + 0.5) / 9007199254740992.0;  // (0, 1)
  };
  const double u1 = next(), u2 = next();
  return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * kPi * u2);
}

// With base 100, peak 500, at 50 and width 20, position 60 has a share of 0.5 and gives 300.
// Beyond the width the share is negative and is taken as 0, leaving the base.
double SignalModel::ReferenceLevel(int channel, int position) const {
  const Profile& p = profile_[channel];
  if (!p.on) return reference_[channel];
  const double share = 1.0 - std::fabs(position - p.at) / p.width;
  return p.base + (p.peak - p.base) * (share > 0 ? share : 0.0);
}

void SignalModel::Point(int64_t pointIndex, int periodMs, const uint16_t baselineRaw[3],
                        const bool lit[3], bool reference, const int motor[3], uint16_t out[3],
                        std::string* event) {
  // Drift is counted from this point, so it starts at zero after each switch to the reference
  // path.
  if (reference != lastReference_) {
    lastReference_ = reference;
    referenceIndex_ = pointIndex;
  }
  double peak[3] = {0, 0, 0};
  if (peakPending_) {
    // Seconds since the onset, negative while still waiting. At 20 ms per point and an onset of 5
    // s, it reaches 0 at 250 points after the push.
    const double t = static_cast<double>(pointIndex - pushIndex_) * periodMs / 1000.0 - onsetS_;
    if (t >= 2 * widthS_) {
      peakPending_ = false;
    } else if (t >= 0) {
      // The event is given once per push, at the first point inside the pulse. Dark channels are
      // listed with height 0.
      if (!peakShown_) {
        peakShown_ = true;
        double shown[3];
        for (int i = 0; i < 3; ++i) shown[i] = lit[i] ? height_[i] : 0;
        if (event) *event = "PEAK amount=" + Triple(amount_) + " height=" + Triple(shown);
      }
      // Rises from 0 to 1 at t = width and falls back to 0 at twice that; it is 0.5 at half and at
      // one and a half widths.
      const double shape = 0.5 * (1.0 - std::cos(kPi * t / widthS_));
      for (int i = 0; i < 3; ++i) peak[i] = height_[i] * shape;
    }
  }
  const double minutes =
      static_cast<double>(pointIndex - referenceIndex_) * periodMs / 60000.0;
  for (int i = 0; i < 3; ++i) {
    // Drawn for dark channels too, so switching a lamp does not shift the random sequence of the
    // others. At zero noise the generator does not advance.
    const double noise = noise_ > 0 ? noise_ * Gaussian() : 0.0;
    double shown;
    if (!lit[i]) {
      shown = ToShown(baselineRaw[i]) + noise;
    } else if (reference) {
      shown = ReferenceLevel(i, motor[i]) + driftPerMin_ * minutes + noise;
    } else {
      shown = ToShown(baselineRaw[i]) + peak[i] + noise;
    }
    // With nothing added, the baseline is passed on as it came, without a trip through display
    // units.
    out[i] = (!lit[i] || !reference) && noise == 0 && peak[i] == 0 ? baselineRaw[i] : ToRaw(shown);
  }
}

}  // namespace sim
