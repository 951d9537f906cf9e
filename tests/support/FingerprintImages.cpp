/*
 * Grows artificial fingerprints and renders noisy presses of them as grey images for tests.
 * GrowFinger turns random noise into ridges that follow a direction field and adds an oval mask;
 * RenderPress samples that finger under the rotation, shift and crop of a Press. The result can
 * become a QImage or a PGM file. The random generators are seeded, so adding or reordering draws
 * changes what a seed produces.
 */
#include "support/FingerprintImages.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

namespace fingerprint_test {

Finger GrowFinger(uint32_t seed, int size) {
  constexpr double kPi = 3.14159265358979323846;
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> uni(-1.0, 1.0);
  const double c = size / 2.0;
  struct Point {
    double x, y;
  };
  std::vector<Point> cores{{c + 25 * uni(rng), c - 20 + 25 * uni(rng)}};
  std::vector<Point> deltas{{c + 70 * uni(rng), c + 120 + 20 * uni(rng)}};
  // The second core comes with a second delta: with equal counts, their opposite half turns cancel
  // around the whole pattern.
  if (seed % 3 == 0) {  // a whorl
    cores.push_back({cores[0].x + 15 + 10 * uni(rng), cores[0].y + 30 + 10 * uni(rng)});
    deltas = {{c - 110 + 15 * uni(rng), c + 110 + 15 * uni(rng)}, {c + 110 + 15 * uni(rng), c + 110 + 15 * uni(rng)}};
  }
  const double base = 0.3 * uni(rng);
  std::vector<float> theta(size_t(size) * size_t(size));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      double t = base;
      // Halving the angle suits ridge directions, where t and t + pi are the same: the 2 pi jump
      // of atan2 becomes pi and leaves no seam.
      for (const Point& p : cores) t += 0.5 * std::atan2(y - p.y, x - p.x);
      for (const Point& p : deltas) t -= 0.5 * std::atan2(y - p.y, x - p.x);
      theta[size_t(y) * size_t(size) + size_t(x)] = float(t);
    }

  // Oriented Gabor kernels (ridge period 9 pixels).
  constexpr int r = 5, angles = 24;
  // One 11 by 11 kernel for each of 24 directions, 7.5 degrees apart, stored row by row in the
  // order the filter loop reads it.
  std::vector<std::array<float, (2 * r + 1) * (2 * r + 1)>> kernels(angles);
  for (int a = 0; a < angles; ++a) {
    const double t = kPi * a / angles;
    int i = 0;
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx, ++i) {
        const double along = dx * std::cos(t) + dy * std::sin(t);
        const double across = -dx * std::sin(t) + dy * std::cos(t);
        kernels[size_t(a)][size_t(i)] =
            float(std::exp(-(along * along + across * across) / 18.0) * std::cos(2 * kPi * across / 9.0));
      }
  }
  std::vector<float> img(size_t(size) * size_t(size)), next(img.size());
  for (float& v : img) v = float(uni(rng));
  for (int iteration = 0; iteration < 6; ++iteration) {
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        double t = std::fmod(theta[size_t(y) * size_t(size) + size_t(x)], kPi);
        if (t < 0) t += kPi;
        // A direction just below pi wraps to kernel 0: 179 / 7.5 = 23.9 rounds to 24, and 24 % 24
        // = 0.
        const auto& k = kernels[size_t(int(std::lround(t / kPi * angles)) % angles)];
        double sum = 0;
        int i = 0;
        for (int dy = -r; dy <= r; ++dy) {
          const int yy = std::clamp(y + dy, 0, size - 1);
          for (int dx = -r; dx <= r; ++dx, ++i) {
            const int xx = std::clamp(x + dx, 0, size - 1);
            sum += k[size_t(i)] * img[size_t(yy) * size_t(size) + size_t(xx)];
          }
        }
        // Writing to next lets a pass read only values of the pass before; tanh keeps them between
        // -1 and 1.
        next[size_t(y) * size_t(size) + size_t(x)] = float(std::tanh(sum * 0.6));
      }
    img.swap(next);
  }
  Finger f;
  f.size = size;
  f.ridge = std::move(img);
  f.mask.assign(f.ridge.size(), 0);
  const double rx = size * 0.44, ry = size * 0.48;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const double u = (x - c) / rx, v = (y - c) / ry;
      f.mask[size_t(y) * size_t(size) + size_t(x)] = (u * u + v * v <= 1.0) ? 1 : 0;
    }
  return f;
}

// Press 0 is turned by -4 degrees and not shifted, press 1 is not turned and shifted by (6, -5),
// press 2 is turned by 4 degrees and shifted by (12, -10).
Press EnrolmentPress(int k) {
  Press p;
  p.rotationDegrees = 4.0 * k - 4;
  p.shiftX = 6.0 * k;
  p.shiftY = -5.0 * k;
  p.seed = uint32_t(100 + k);
  return p;
}

fingerprint::GreyImage RenderPress(const Finger& f, const Press& p) {
  constexpr double kPi = 3.14159265358979323846;
  std::mt19937 rng(p.seed);
  std::normal_distribution<double> noise(0.0, p.noise);
  fingerprint::GreyImage out;
  out.width = out.height = kPressSize;
  out.pixels.resize(size_t(kPressSize) * size_t(kPressSize));
  const double a = p.rotationDegrees * kPi / 180, co = std::cos(a), si = std::sin(a);
  const double oc = kPressSize / 2.0, fc = f.size / 2.0;
  for (int v = 0; v < kPressSize; ++v)
    for (int u = 0; u < kPressSize; ++u) {
      double grey = 230;
      if (v >= p.cropTop * kPressSize) {
        // Press pixel -> finger coordinates (rotation about the centre, then shift).
        const double px = u - oc - p.shiftX, py = v - oc - p.shiftY;
        const double fx = co * px + si * py + fc, fy = -si * px + co * py + fc;
        const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
        // Interpolation reads the right and lower neighbours, so they must lie inside too. The
        // bounds come first because they guard the mask read.
        if (x0 >= 0 && y0 >= 0 && x0 + 1 < f.size && y0 + 1 < f.size &&
            f.mask[size_t(y0) * size_t(f.size) + size_t(x0)]) {
          const double tx = fx - x0, ty = fy - y0;
          auto at = [&](int x, int y) { return double(f.ridge[size_t(y) * size_t(f.size) + size_t(x)]); };
          const double r = (1 - ty) * ((1 - tx) * at(x0, y0) + tx * at(x0 + 1, y0)) +
                           ty * ((1 - tx) * at(x0, y0 + 1) + tx * at(x0 + 1, y0 + 1));
          // Ridge value 1 gives grey 30, 0 gives 130, and -1 gives 230, the same as the
          // background.
          grey = 130 - 100 * r;
        }
      }
      grey += noise(rng);
      // Noise can push the grey outside 0 to 255, and converting such a double to uint8_t is
      // undefined, so it is clamped first.
      out.pixels[size_t(v) * size_t(kPressSize) + size_t(u)] = uint8_t(std::clamp(grey, 0.0, 255.0));
    }
  return out;
}

QImage ToQImage(const fingerprint::GreyImage& g) {
  QImage img(g.width, g.height, QImage::Format_Grayscale8);
  // Copied row by row because QImage aligns its scan lines to 4 bytes, while the source rows are
  // packed.
  for (int y = 0; y < g.height; ++y)
    std::copy_n(g.pixels.data() + size_t(y) * size_t(g.width), g.width, img.scanLine(y));
  return img;
}

bool SavePgm(const fingerprint::GreyImage& g, const QString& path) { return ToQImage(g).save(path, "PGM"); }

}  // namespace fingerprint_test
