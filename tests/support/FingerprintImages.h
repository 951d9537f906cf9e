#pragma once
// Seeded synthetic fingerprints for tests and benchmarks.
//
// A finger is grown from noise: an orientation field with a core and a
// delta (two of each for a whorl) steers an oriented Gabor filter applied a
// few times to random noise, which leaves ridges of a fixed period with
// their own endings and bifurcations.  A press shows the finger rotated,
// shifted and partly cropped, with grey noise, as a reader's grey image
// (dark ridges on a light ground).
//
// The generator is compiled optimised once, in the library
// qelto_test_fingers: unoptimised and under the sanitizers, growing the
// fingers of a test took most of its run time.
#include <QImage>
#include <QString>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "launcher/control/FingerprintMatcher.h"

namespace fingerprint_test {

struct Finger {
  int size = 0;
  std::vector<float> ridge;  // -1 valley .. 1 ridge, size * size
  std::vector<uint8_t> mask;  // 1 inside the finger
};

struct Press {
  double rotationDegrees = 0;
  double shiftX = 0;  // pixels of the press image
  double shiftY = 0;
  double cropTop = 0;  // share of the image height left blank at the top
  double noise = 12;   // grey standard deviation
  uint32_t seed = 1;
};

inline constexpr int kPressSize = 256;

// A finger grown from `seed`, `size` pixels square.
Finger GrowFinger(uint32_t seed, int size = 320);

// The `k`th enrolment press (0, 1, 2, ...): each a little more turned and
// moved than the one before, as a user's presses at a reader are.
Press EnrolmentPress(int k);

// The press `p` of finger `f`, kPressSize pixels square.
fingerprint::GreyImage RenderPress(const Finger& f, const Press& p);

QImage ToQImage(const fingerprint::GreyImage& g);

// Writes the press as a PGM file.
bool SavePgm(const fingerprint::GreyImage& g, const QString& path);

}  // namespace fingerprint_test
