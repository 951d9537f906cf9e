/*
 * Turns a grey fingerprint image into minutiae and judges whether two sets of them match. Extract
 * runs its image stages in a fixed order, from foreground mask and local contrast through ridge
 * direction, Gabor filtering and thinning to the pruned minutiae, each stage reading planes left
 * by earlier ones. Align votes for the rotation and shift that lay one set on another and refines
 * the best candidates; ScoreOf weighs the pairs found against the area both prints cover, and
 * Accepts applies the thresholds. Merge uses the same steps to join several presses. Only constant
 * tables and a per-thread voting grid outlive a call, and Align must leave that grid zeroed.
 */
#include "FingerprintMatcher.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace fingerprint {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kBlock = 12;              // block of the foreground mask
constexpr double kBlockVariance = 0.004;  // least grey variance (0..1 scale) of a ridge block
// Cycles per pixel: the filters are tuned to ridges that repeat every 9 pixels.
constexpr double kRidgeFrequency = 1.0 / 9.0;
constexpr int kGaborRadius = 6;
// Steps of 11.25 degrees over the half turn.
constexpr int kGaborAngles = 16;
// Also keeps the unchecked neighbour reads of the minutia search inside the image, so it must stay
// at least 1.
constexpr int kBorderMargin = 14;   // minutiae this close to the background are dropped
constexpr double kCloseDistance = 8;  // two minutiae closer than this are thinning noise
constexpr double kMaxRotation = 60 * kPi / 180;
// In pixels; Merge also uses it as the distance below which two minutiae are the same one.
constexpr double kPairDistance = 7;
constexpr double kPairAngle = 15 * kPi / 180;

// An image of doubles stored row by row. at() checks no bounds, so callers keep x and y inside.
struct Plane {
  int w = 0, h = 0;
  std::vector<double> v;
  Plane(int width, int height, double fill = 0) : w(width), h(height), v(size_t(width) * size_t(height), fill) {}
  double& at(int x, int y) { return v[size_t(y) * size_t(w) + size_t(x)]; }
  double at(int x, int y) const { return v[size_t(y) * size_t(w) + size_t(x)]; }
};

// Mean of `p` over the (2r+1)^2 square around each pixel (clipped at the
// edges), through an integral image.
Plane BoxMean(const Plane& p, int r) {
  const int w = p.w, h = p.h;
  std::vector<double> integral(size_t(w + 1) * size_t(h + 1), 0.0);
  // I(x, y) is the sum of the pixels left of x and above y. Row 0 and column 0 stay zero, which
  // spares the edges a special case.
  auto I = [&](int x, int y) -> double& { return integral[size_t(y) * size_t(w + 1) + size_t(x)]; };
  for (int y = 0; y < h; ++y) {
    double row = 0;
    for (int x = 0; x < w; ++x) {
      row += p.at(x, y);
      I(x + 1, y + 1) = I(x + 1, y) + row;
    }
  }
  Plane out(w, h);
  for (int y = 0; y < h; ++y) {
    // The end bounds are exclusive. In a corner with r = 8 the window shrinks to 9 x 9, and the
    // sum is divided by those 81 pixels, not by 289.
    const int y0 = std::max(0, y - r), y1 = std::min(h, y + r + 1);
    for (int x = 0; x < w; ++x) {
      const int x0 = std::max(0, x - r), x1 = std::min(w, x + r + 1);
      const double sum = I(x1, y1) - I(x0, y1) - I(x1, y0) + I(x0, y0);
      out.at(x, y) = sum / double((x1 - x0) * (y1 - y0));
    }
  }
  return out;
}

double WrapPi(double a) {  // into [0, pi)
  // fmod keeps the sign of its argument, so a negative angle needs one more half turn.
  a = std::fmod(a, kPi);
  return a < 0 ? a + kPi : a;
}

// Ridge directions have no head or tail: 175 and 5 degrees differ by -10, not by 170.
double HalfTurnDifference(double a, double b) {  // a - b folded into [-pi/2, pi/2)
  double d = std::fmod(a - b, kPi);
  if (d < -kPi / 2) d += kPi;
  if (d >= kPi / 2) d -= kPi;
  return d;
}

// Zhang-Suen thinning of a 0/1 image, in place.
void Thin(std::vector<uint8_t>& img, int w, int h) {
  auto px = [&](int x, int y) -> int {
    return (x < 0 || y < 0 || x >= w || y >= h) ? 0 : img[size_t(y) * size_t(w) + size_t(x)];
  };
  std::vector<size_t> remove;
  // Repeats until both passes together remove nothing.
  for (bool changed = true; changed;) {
    changed = false;
    for (int pass = 0; pass < 2; ++pass) {
      remove.clear();
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          if (!px(x, y)) continue;
          // The neighbours clockwise from the one above; even indices are up, right, down and
          // left.
          const int n[8] = {px(x, y - 1), px(x + 1, y - 1), px(x + 1, y), px(x + 1, y + 1),
                            px(x, y + 1), px(x - 1, y + 1), px(x - 1, y), px(x - 1, y - 1)};
          // b counts the set neighbours, a the steps from 0 to 1 around the ring.
          int b = 0, a = 0;
          for (int i = 0; i < 8; ++i) {
            b += n[i];
            if (!n[i] && n[(i + 1) % 8]) ++a;
          }
          // Fewer than 2 neighbours is a line end or a lone pixel, more than 6 is the interior,
          // and a other than 1 means removal could split a line.
          if (b < 2 || b > 6 || a != 1) continue;
          // The first pass peels the lower and right sides, the second the upper and left ones.
          // Peeling both at once could erase a line two pixels wide.
          if (pass == 0 && ((n[0] && n[2] && n[4]) || (n[2] && n[4] && n[6]))) continue;
          if (pass == 1 && ((n[0] && n[2] && n[6]) || (n[0] && n[4] && n[6]))) continue;
          remove.push_back(size_t(y) * size_t(w) + size_t(x));
        }
      // Pixels go only after the full scan, so every decision in a pass sees the same image.
      for (size_t i : remove) img[i] = 0;
      if (!remove.empty()) changed = true;
    }
  }
}

// Weights row by row, in the order in which Extract walks the window.
struct Kernel {
  std::array<double, (2 * kGaborRadius + 1) * (2 * kGaborRadius + 1)> k{};
};

// Even Gabor kernels across the ridges, one per quantised ridge angle.
const std::array<Kernel, kGaborAngles>& GaborKernels() {
  static const std::array<Kernel, kGaborAngles> kernels = [] {
    std::array<Kernel, kGaborAngles> out{};
    const double sigma = 4.0;
    for (int a = 0; a < kGaborAngles; ++a) {
      const double theta = kPi * a / kGaborAngles;  // ridge direction
      const double c = std::cos(theta), s = std::sin(theta);
      double sum = 0;
      int i = 0;
      for (int dy = -kGaborRadius; dy <= kGaborRadius; ++dy)
        for (int dx = -kGaborRadius; dx <= kGaborRadius; ++dx, ++i) {
          // The pixel's offset turned into the ridge's own axes. The wave runs only across the
          // ridge, while the Gaussian fades equally in both directions.
          const double along = dx * c + dy * s;
          const double across = -dx * s + dy * c;
          const double v = std::exp(-(along * along + across * across) / (2 * sigma * sigma)) *
                           std::cos(2 * kPi * kRidgeFrequency * across);
          out[a].k[size_t(i)] = v;
          sum += v;
        }
      // No response to a flat area.
      const double mean = sum / double(out[a].k.size());
      // With weights that sum to zero the sign of the response alone tells ridge from valley,
      // which is how Extract binarises.
      for (double& v : out[a].k) v -= mean;
    }
    return out;
  }();
  return kernels;
}

}  // namespace

// Images under 48 pixels on a side, or with fewer pixels than width times height, return the
// default result. The size check also guarantees at least 4 x 4 blocks, so the divisions by the
// block count hold.
Extraction Extract(const GreyImage& image) {
  Extraction result;
  const int w = image.width, h = image.height;
  if (w < 4 * kBlock || h < 4 * kBlock || image.pixels.size() < size_t(w) * size_t(h)) return result;

  // Ridges bright, 0..1.
  Plane f(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) f.at(x, y) = (255 - image.pixels[size_t(y) * size_t(w) + size_t(x)]) / 255.0;

  // Foreground blocks: enough grey variance.
  const int bw = w / kBlock, bh = h / kBlock;
  // Only whole blocks count: with a width of 100 there are 8, and the last 4 columns stay
  // background.
  std::vector<uint8_t> blockFg(size_t(bw) * size_t(bh), 0);
  int fgBlocks = 0;
  for (int by = 0; by < bh; ++by)
    for (int bx = 0; bx < bw; ++bx) {
      double s = 0, s2 = 0;
      for (int y = by * kBlock; y < (by + 1) * kBlock; ++y)
        for (int x = bx * kBlock; x < (bx + 1) * kBlock; ++x) {
          s += f.at(x, y);
          s2 += f.at(x, y) * f.at(x, y);
        }
      const double n = kBlock * kBlock;
      // Mean of the squares less the square of the mean. The threshold of 0.004 is a standard
      // deviation of about 0.063, or 16 of 255 grey levels.
      const double var = s2 / n - (s / n) * (s / n);
      if (var > kBlockVariance) {
        blockFg[size_t(by) * size_t(bw) + size_t(bx)] = 1;
        ++fgBlocks;
      }
    }
  result.foregroundShare = double(fgBlocks) / double(bw * bh);
  Plane fg(w, h);
  for (int y = 0; y < bh * kBlock; ++y)
    for (int x = 0; x < bw * kBlock; ++x) fg.at(x, y) = blockFg[size_t(y / kBlock) * size_t(bw) + size_t(x / kBlock)];
  if (fgBlocks == 0) return result;

  // Local contrast.
  const Plane mean = BoxMean(f, 8);
  Plane g(w, h);
  // Taking off the 17 x 17 mean removes slow changes of brightness, such as uneven pressure, and
  // leaves the ridges swinging around zero.
  for (size_t i = 0; i < g.v.size(); ++i) g.v[i] = f.v[i] - mean.v[i];

  // Orientation field from doubled-angle gradient averages.
  Plane gxx(w, h), gxy(w, h);
  for (int y = 1; y < h - 1; ++y)
    for (int x = 1; x < w - 1; ++x) {
      const double gx = (g.at(x + 1, y - 1) + 2 * g.at(x + 1, y) + g.at(x + 1, y + 1)) -
                        (g.at(x - 1, y - 1) + 2 * g.at(x - 1, y) + g.at(x - 1, y + 1));
      const double gy = (g.at(x - 1, y + 1) + 2 * g.at(x, y + 1) + g.at(x + 1, y + 1)) -
                        (g.at(x - 1, y - 1) + 2 * g.at(x, y - 1) + g.at(x + 1, y - 1));
      // Doubling the angle makes opposite gradients equal: gx = 1 and gx = -1 both give (1, 0).
      // The two flanks of a ridge would otherwise cancel in the average.
      gxx.at(x, y) = gx * gx - gy * gy;
      gxy.at(x, y) = 2 * gx * gy;
    }
  const Plane sxx = BoxMean(BoxMean(gxx, 8), 6);
  const Plane sxy = BoxMean(BoxMean(gxy, 8), 6);
  // Coherence of the orientation: the length of the mean doubled-angle
  // gradient against the mean gradient energy (1 for parallel ridges,
  // near 0 for noise).
  Plane energy(w, h);
  for (size_t i = 0; i < energy.v.size(); ++i) {
    const double e = std::hypot(gxx.v[i], gxy.v[i]);  // = gx^2 + gy^2
    energy.v[i] = e;
  }
  // Must be smoothed with the same radii as sxx and sxy; only then is the mean vector no longer
  // than the mean energy and the ratio at most 1, rounding aside.
  const Plane senergy = BoxMean(BoxMean(energy, 8), 6);
  double coherenceSum = 0;
  int coherenceCount = 0;
  for (int by = 0; by < bh; ++by)
    for (int bx = 0; bx < bw; ++bx) {
      if (!blockFg[size_t(by) * size_t(bw) + size_t(bx)]) continue;
      const int x = bx * kBlock + kBlock / 2, y = by * kBlock + kBlock / 2;
      const double e = senergy.at(x, y);
      // A flat neighbourhood has no energy and counts as incoherent instead of dividing by zero.
      const double c = e > 0 ? std::hypot(sxx.at(x, y), sxy.at(x, y)) / e : 0;
      coherenceSum += c;
      ++coherenceCount;
    }
  result.coherence = coherenceCount > 0 ? coherenceSum / coherenceCount : 0;
  Plane theta(w, h);  // ridge direction in [0, pi)
  // Halving the doubled angle gives the gradient's direction, and the ridge runs a quarter turn
  // from it. A purely horizontal gradient (sxy = 0, sxx > 0) gives pi/2, an upright ridge.
  for (size_t i = 0; i < theta.v.size(); ++i) theta.v[i] = WrapPi(0.5 * std::atan2(sxy.v[i], sxx.v[i]) + kPi / 2);

  // Gabor enhancement and binarisation within the foreground.
  const auto& kernels = GaborKernels();
  std::vector<uint8_t> ridge(size_t(w) * size_t(h), 0);
  // The margin keeps the whole kernel inside the image; pixels in it stay 0.
  for (int y = kGaborRadius; y < h - kGaborRadius; ++y)
    for (int x = kGaborRadius; x < w - kGaborRadius; ++x) {
      if (fg.at(x, y) == 0) continue;
      // The nearest kernel angle. 177 degrees rounds to 16 and wraps to 0, since directions 0 and
      // 180 are the same.
      const int a = int(std::lround(theta.at(x, y) / kPi * kGaborAngles)) % kGaborAngles;
      const Kernel& k = kernels[size_t(a)];
      double sum = 0;
      int i = 0;
      for (int dy = -kGaborRadius; dy <= kGaborRadius; ++dy) {
        const double* row = &g.v[size_t(y + dy) * size_t(w) + size_t(x - kGaborRadius)];
        for (int dx = 0; dx <= 2 * kGaborRadius; ++dx, ++i) sum += k.k[size_t(i)] * row[dx];
      }
      ridge[size_t(y) * size_t(w) + size_t(x)] = sum > 0 ? 1 : 0;
    }
  // The crossing count below relies on lines one pixel wide.
  Thin(ridge, w, h);

  // Pixels far enough inside the foreground for a minutia.
  const Plane inside = BoxMean(fg, kBorderMargin);
  auto sk = [&](int x, int y) { return int(ridge[size_t(y) * size_t(w) + size_t(x)]); };
  std::vector<Minutia> found;
  for (int y = kBorderMargin; y < h - kBorderMargin; ++y)
    for (int x = kBorderMargin; x < w - kBorderMargin; ++x) {
      // The mean covers 29 x 29 = 841 pixels, so a single background pixel gives 0.9988 and fails;
      // 0.999 only leaves room for rounding.
      if (!sk(x, y) || inside.at(x, y) < 0.999) continue;
      const int n[8] = {sk(x, y - 1), sk(x + 1, y - 1), sk(x + 1, y), sk(x + 1, y + 1),
                        sk(x, y + 1), sk(x - 1, y + 1), sk(x - 1, y), sk(x - 1, y - 1)};
      // Half the changes around the ring is the number of lines leaving the pixel: 1 at a ridge
      // ending, 2 along a ridge, 3 at a fork.
      int cn = 0;
      for (int i = 0; i < 8; ++i) cn += std::abs(n[i] - n[(i + 1) % 8]);
      cn /= 2;
      if (cn != 1 && cn != 3) continue;
      found.push_back({float(x), float(y), float(theta.at(x, y)), uint8_t(cn)});
    }

  // Thinning noise: minutiae in clusters are dropped together.
  std::vector<uint8_t> drop(found.size(), 0);
  for (size_t i = 0; i < found.size(); ++i)
    for (size_t j = i + 1; j < found.size(); ++j) {
      const double d = std::hypot(found[i].x - found[j].x, found[i].y - found[j].y);
      // Marking comes first and removal later, so a marked minutia still marks others: three in a
      // row, 6 pixels apart, all go.
      if (d < kCloseDistance) drop[i] = drop[j] = 1;
    }
  for (size_t i = 0; i < found.size(); ++i)
    if (!drop[i]) result.minutiae.push_back(found[i]);

  // The most central ones when there are too many.
  if (int(result.minutiae.size()) > kMaxMinutiae) {
    double cx = 0, cy = 0;
    for (const Minutia& m : result.minutiae) {
      cx += m.x;
      cy += m.y;
    }
    cx /= double(result.minutiae.size());
    cy /= double(result.minutiae.size());
    // Sorts by distance from the centroid, so the cut drops the outermost minutiae first.
    std::sort(result.minutiae.begin(), result.minutiae.end(), [&](const Minutia& a, const Minutia& b) {
      return std::hypot(a.x - cx, a.y - cy) < std::hypot(b.x - cx, b.y - cy);
    });
    result.minutiae.resize(size_t(kMaxMinutiae));
  }
  // 0 only when all three minimums are met. The minutiae are returned either way.
  result.quality = (int(result.minutiae.size()) >= kMinMinutiae && result.foregroundShare >= kMinForeground &&
                    result.coherence >= kMinCoherence)
                       ? 0
                       : 1;
  return result;
}

namespace {

// Maps p to R(p - c) + t: a turn about (cx, cy), which itself lands on (tx, ty). With the centre
// of the minutiae as pivot, a small error in rotation disturbs the shift little.
struct Transform {
  double rotation = 0, cx = 0, cy = 0, tx = 0, ty = 0;
};

// Pairs of `a` (moved by `t`) and `b` within the tolerances, each minutia
// used once, closest first.
std::vector<std::pair<int, int>> Pairs(const std::vector<Minutia>& a, const std::vector<Minutia>& b,
                                       const Transform& t) {
  struct Candidate {
    // The squared distance, which sorts like the distance itself.
    double d;
    int i, j;
  };
  std::vector<Candidate> candidates;
  const double c = std::cos(t.rotation), s = std::sin(t.rotation);
  const double limit = kPairDistance * kPairDistance;
  for (size_t i = 0; i < a.size(); ++i) {
    const double px = a[i].x - t.cx, py = a[i].y - t.cy;
    const double x = c * px - s * py + t.tx, y = s * px + c * py + t.ty;
    for (size_t j = 0; j < b.size(); ++j) {
      const double dx = x - b[j].x;
      // A cheap test on x alone that spares most far pairs the rest of the work.
      if (dx > kPairDistance || dx < -kPairDistance) continue;
      const double dy = y - b[j].y;
      const double d2 = dx * dx + dy * dy;
      if (d2 > limit || a[i].kind != b[j].kind) continue;
      if (std::abs(HalfTurnDifference(a[i].angle + t.rotation, b[j].angle)) > kPairAngle) continue;
      candidates.push_back({d2, int(i), int(j)});
    }
  }
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& l, const Candidate& r) { return l.d < r.d; });
  std::vector<uint8_t> usedA(a.size(), 0), usedB(b.size(), 0);
  std::vector<std::pair<int, int>> pairs;
  for (const Candidate& c : candidates) {
    // Greedy: if a0 lies 2 pixels and a1 1 pixel from b0, a1 takes b0 and a0 must find another
    // partner.
    if (usedA[size_t(c.i)] || usedB[size_t(c.j)]) continue;
    usedA[size_t(c.i)] = usedB[size_t(c.j)] = 1;
    pairs.emplace_back(c.i, c.j);
  }
  return pairs;
}

// The rotation and shift that best map the paired minutiae of `a` onto
// those of `b` (least squares), about the same centre as `t`.
Transform Refit(const std::vector<Minutia>& a, const std::vector<Minutia>& b,
                const std::vector<std::pair<int, int>>& pairs, const Transform& t) {
  // Too few pairs to trust a fit, so the transform stays as it was.
  if (pairs.size() < 3) return t;
  double ax = 0, ay = 0, bx = 0, by = 0;
  for (const auto& [i, j] : pairs) {
    // The means of `a` are taken relative to the centre and those of `b` are absolute, as
    // Transform expects.
    ax += a[size_t(i)].x - t.cx;
    ay += a[size_t(i)].y - t.cy;
    bx += b[size_t(j)].x;
    by += b[size_t(j)].y;
  }
  const double n = double(pairs.size());
  ax /= n, ay /= n, bx /= n, by /= n;
  double sxx = 0, sxy = 0;
  for (const auto& [i, j] : pairs) {
    const double px = a[size_t(i)].x - t.cx - ax, py = a[size_t(i)].y - t.cy - ay;
    const double qx = b[size_t(j)].x - bx, qy = b[size_t(j)].y - by;
    // The sums of dot and cross products; their atan2 is the best angle. (10, 0) paired with (8,
    // 6) gives 80 and 60, about 36.9 degrees.
    sxx += px * qx + py * qy;
    sxy += px * qy - py * qx;
  }
  Transform r = t;
  r.rotation = std::atan2(sxy, sxx);
  if (std::abs(r.rotation) > kMaxRotation) return t;
  const double c = std::cos(r.rotation), s = std::sin(r.rotation);
  // Makes the mean of the paired `a` land on the mean of the paired `b`.
  r.tx = bx - (c * ax - s * ay);
  r.ty = by - (s * ax + c * ay);
  return r;
}

// cos and sin of a rotation within +-kMaxRotation, from a table (steps of
// about 0.03 degrees: far below the pairing tolerances).
const std::pair<double, double>& Trig(double rotation) {
  constexpr int kSteps = 4096;
  static const std::vector<std::pair<double, double>> table = [] {
    std::vector<std::pair<double, double>> t(kSteps + 1);
    for (int i = 0; i <= kSteps; ++i) {
      const double r = -kMaxRotation + 2 * kMaxRotation * i / kSteps;
      t[size_t(i)] = {std::cos(r), std::sin(r)};
    }
    return t;
  }();
  // Rotation 0 falls on entry 2048; values outside the range take the nearest end.
  const int i = int(std::lround((rotation + kMaxRotation) / (2 * kMaxRotation) * kSteps));
  return table[size_t(std::clamp(i, 0, kSteps))];
}

}  // namespace

// The result maps `a` onto `b`, so the order of the arguments matters. With either list empty the
// default alignment comes back.
Alignment Align(const std::vector<Minutia>& a, const std::vector<Minutia>& b) {
  Alignment best;
  if (a.empty() || b.empty()) return best;
  double cx = 0, cy = 0;
  for (const Minutia& m : a) {
    cx += m.x;
    cy += m.y;
  }
  cx /= double(a.size());
  cy /= double(a.size());

  // Votes of every pair for (rotation, shift of a's centre), in a grid of
  // bins kept per thread and cleared after use.
  constexpr double kAngleBin = 5 * kPi / 180;
  constexpr double kShiftBin = 12;
  // 120 degrees fill 24 bins of 5, and the last takes exactly +60. Shifts from -768 up to 768
  // pixels have bins of their own; those beyond share the edge bins.
  constexpr int kRotationBins = 25, kShiftBins = 128, kShiftOrigin = 64;
  struct Vote {
    int key;
    double rotation, tx, ty;
  };
  thread_local std::vector<uint16_t> grid(size_t(kRotationBins) * kShiftBins * kShiftBins, 0);
  auto key = [](int r, int x, int y) { return (r * kShiftBins + x) * kShiftBins + y; };
  std::vector<Vote> votes;
  votes.reserve(a.size() * b.size());
  for (const Minutia& ma : a)
    for (const Minutia& mb : b) {
      // Known only up to a half turn, so it lies within +-90 degrees before the limit applies.
      const double rot = HalfTurnDifference(mb.angle, ma.angle);
      if (std::abs(rot) > kMaxRotation) continue;
      const auto& [c, s] = Trig(rot);
      const double px = ma.x - cx, py = ma.y - cy;
      // Where the centre of `a` would land if this pair were a true match. Unrotated, ma 10 right
      // of the centre and mb.x = 150 give 140, bin 11 + 64 = 75. True pairs agree on a bin while
      // chance pairs scatter.
      const double tx = mb.x - (c * px - s * py);
      const double ty = mb.y - (s * px + c * py);
      const int rb = std::clamp(int(std::floor((rot + kMaxRotation) / kAngleBin)), 0, kRotationBins - 1);
      const int xb = std::clamp(int(std::floor(tx / kShiftBin)) + kShiftOrigin, 0, kShiftBins - 1);
      const int yb = std::clamp(int(std::floor(ty / kShiftBin)) + kShiftOrigin, 0, kShiftBins - 1);
      const int k = key(rb, xb, yb);
      // Only a bin's first vote keeps a key of 0 or more, so each bin is ranked once. Later votes
      // store -1 - k, which is negative even for bin 0, where plain negation would not be.
      if (grid[size_t(k)]++ == 0) votes.push_back({k, rot, tx, ty});
      else votes.push_back({-1 - k, rot, tx, ty});  // the bin was already listed
    }

  // The bins with the most votes around them.
  auto decode = [](int k, int* r, int* x, int* y) {
    *r = k / (kShiftBins * kShiftBins);
    *x = (k / kShiftBins) % kShiftBins;
    *y = k % kShiftBins;
  };
  std::vector<std::pair<int, int>> ranked;  // (support, key)
  for (const Vote& v : votes) {
    if (v.key < 0) continue;
    int rb, xb, yb;
    decode(v.key, &rb, &xb, &yb);
    // Adds the 27 bins around, because a true alignment near a bin's edge splits its votes among
    // neighbours.
    int support = 0;
    for (int dr = -1; dr <= 1; ++dr)
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
          const int r = rb + dr, x = xb + dx, y = yb + dy;
          // Without this test an index off the grid would yield the key of an unrelated bin.
          if (r < 0 || x < 0 || y < 0 || r >= kRotationBins || x >= kShiftBins || y >= kShiftBins) continue;
          support += grid[size_t(key(r, x, y))];
        }
    ranked.emplace_back(support, v.key);
  }
  // Every touched bin has exactly one such vote, so this zeroes the grid for the next call without
  // sweeping all 409600 cells. It must follow the support sums, which read the counts.
  for (const Vote& v : votes)
    if (v.key >= 0) grid[size_t(v.key)] = 0;
  // Restores the plain keys, so that the means below take in every vote.
  for (Vote& v : votes)
    if (v.key < 0) v.key = -1 - v.key;
  std::partial_sort(ranked.begin(), ranked.begin() + std::min<size_t>(4, ranked.size()), ranked.end(),
                    [](const auto& l, const auto& r) { return l.first > r.first; });

  // The bin with the most votes need not give the most pairs, so up to four are tried in full.
  for (size_t c = 0; c < std::min<size_t>(4, ranked.size()); ++c) {
    int rb, xb, yb;
    decode(ranked[c].second, &rb, &xb, &yb);
    // The mean of the votes around the bin.
    double sr = 0, sx = 0, sy = 0;
    int n = 0;
    for (const Vote& v : votes) {
      int vr, vx, vy;
      decode(v.key, &vr, &vx, &vy);
      // Averaging the votes near the bin gives a pose finer than the bin size.
      if (std::abs(vr - rb) > 1 || std::abs(vx - xb) > 1 || std::abs(vy - yb) > 1) continue;
      sr += v.rotation;
      sx += v.tx;
      sy += v.ty;
      ++n;
    }
    if (n == 0) continue;
    Transform t{sr / n, cx, cy, sx / n, sy / n};
    auto pairs = Pairs(a, b, t);
    for (int round = 0; round < 2; ++round) {
      const Transform refined = Refit(a, b, pairs, t);
      auto again = Pairs(a, b, refined);
      // A refit is kept only when it pairs more minutiae, so `t` and `pairs` belong together at
      // every step.
      if (again.size() <= pairs.size()) break;
      t = refined;
      pairs = std::move(again);
    }
    // On a tie the candidate with more votes, tried earlier, stays.
    if (int(pairs.size()) > best.pairs) {
      best.pairs = int(pairs.size());
      best.rotation = t.rotation;
      // As a rotation about the origin followed by a shift.
      const double co = std::cos(t.rotation), si = std::sin(t.rotation);
      // R(p - c) + t equals Rp + (t - Rc), and the bracket is the shift stored.
      best.dx = t.tx - (co * cx - si * cy);
      best.dy = t.ty - (si * cx + co * cy);
    }
  }
  return best;
}

namespace {

struct Point {
  double x, y;
};

// Positive when o, a, b turn counter-clockwise, zero when they lie on one line: (0,0), (1,0),
// (0,1) gives 1.
double Cross(const Point& o, const Point& a, const Point& b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// The convex hull, counter-clockwise (monotone chain).
std::vector<Point> Hull(std::vector<Point> p) {
  if (p.size() < 3) return p;
  std::sort(p.begin(), p.end(), [](const Point& l, const Point& r) { return l.x < r.x || (l.x == r.x && l.y < r.y); });
  std::vector<Point> h(2 * p.size());
  size_t k = 0;
  // The lower chain, left to right. A point is popped unless the turn at it is counter-clockwise,
  // so points along a straight edge go too.
  for (size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && Cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  // The upper chain, back from right to left; t keeps it from popping points of the finished lower
  // chain.
  for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && Cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
    h[k++] = p[i - 1];
  }
  // The last point repeats the first. Points all on one line leave fewer than three, which Inside
  // treats as no area.
  h.resize(k - 1);
  return h;
}

// Needs a counter-clockwise hull; a point on an edge counts as inside.
bool Inside(const std::vector<Point>& hull, const Point& q) {
  if (hull.size() < 3) return false;
  for (size_t i = 0; i < hull.size(); ++i)
    if (Cross(hull[i], hull[(i + 1) % hull.size()], q) < 0) return false;
  return true;
}

std::vector<Point> Moved(const std::vector<Minutia>& a, const Alignment& al) {
  const double c = std::cos(al.rotation), s = std::sin(al.rotation);
  std::vector<Point> out;
  out.reserve(a.size());
  for (const Minutia& m : a) out.push_back({c * m.x - s * m.y + al.dx, s * m.x + c * m.y + al.dy});
  return out;
}

Score ScoreOf(const std::vector<Minutia>& a, const std::vector<Minutia>& b, const Alignment& al) {
  Score score;
  score.pairs = al.pairs;
  // Avoids a division by zero: from here on both overlaps are raised to at least the number of
  // pairs.
  if (al.pairs == 0) return score;
  const std::vector<Point> movedA = Moved(a, al);
  std::vector<Point> pointsB;
  pointsB.reserve(b.size());
  for (const Minutia& m : b) pointsB.push_back({m.x, m.y});
  const std::vector<Point> hullA = Hull(movedA), hullB = Hull(pointsB);
  for (const Point& p : movedA) score.overlapA += Inside(hullB, p);
  for (const Point& p : pointsB) score.overlapB += Inside(hullA, p);
  // Paired minutiae lie in the common area, whatever the hulls' edges say.
  score.overlapA = std::max(score.overlapA, score.pairs);
  score.overlapB = std::max(score.overlapB, score.pairs);
  // The product of the two shares of minutiae in the common area that found a partner: 20 pairs
  // with overlaps of 25 and 32 give 400 / 800 = 0.5.
  score.share = double(score.pairs) * score.pairs / (double(score.overlapA) * score.overlapB);
  return score;
}

}  // namespace

Score Compare(const std::vector<Minutia>& a, const std::vector<Minutia>& b) { return ScoreOf(a, b, Align(a, b)); }

// Both tests are needed: 3 pairs out of 3 and 3 have a share of 1 but prove little, while large
// sets can reach many pairs at a low share.
bool Accepts(const Score& score) { return score.pairs >= kMatchThreshold && score.share >= kMatchShare; }

bool Verify(const std::vector<Minutia>& a, const std::vector<Minutia>& b) { return Accepts(Compare(a, b)); }

// The first press sets the coordinates and is taken whole. A later one joins only when it matches
// what has been merged so far; otherwise it is skipped and not tried again, so the order matters.
std::vector<Minutia> Merge(const std::vector<std::vector<Minutia>>& presses) {
  if (presses.empty()) return {};
  std::vector<Minutia> merged = presses.front();
  for (size_t p = 1; p < presses.size(); ++p) {
    const Alignment al = Align(presses[p], merged);
    if (!Accepts(ScoreOf(presses[p], merged, al))) continue;
    const double c = std::cos(al.rotation), s = std::sin(al.rotation);
    for (const Minutia& m : presses[p]) {
      Minutia moved = m;
      moved.x = float(c * m.x - s * m.y + al.dx);
      moved.y = float(s * m.x + c * m.y + al.dy);
      // Turning can carry the angle out of [0, pi), the range Extract's angles are kept in.
      moved.angle = float(WrapPi(m.angle + al.rotation));
      bool known = false;
      for (const Minutia& k : merged)
        if (std::hypot(k.x - moved.x, k.y - moved.y) < kPairDistance) {
          known = true;
          break;
        }
      // Once the list is full, further minutiae are left out and those already merged stay.
      if (!known && int(merged.size()) < kMaxMinutiae) merged.push_back(moved);
    }
  }
  return merged;
}

}  // namespace fingerprint
