#pragma once
// The software reader's matcher: minutiae from a grey fingerprint image and
// one-to-one verification of two minutiae sets.
//
// Extraction: normalisation, a foreground mask from block variance, a
// smoothed orientation field from the image gradients, oriented Gabor
// enhancement, binarisation, thinning, and minutiae by crossing number on
// the skeleton (ridge endings and bifurcations), without minutiae near the
// border of the foreground and without the short spurs and breaks that
// thinning leaves (minutiae closer than a ridge period to each other).
//
// Matching: every pair of minutiae votes for a rotation and a shift of one
// set onto the other; the best supported alignments are checked by pairing
// minutiae within a position and angle tolerance, and the largest number of
// pairs of the same kind wins.  The decision weighs the pairs against the
// minutiae of both sets that lie in their common area (inside the convex
// hull of the other set's minutiae): chance pairs between two fingers are
// few of those, a finger's own pairs most of them.  Angles are ridge orientations (0..pi): a finger is
// never presented upside down, so rotations stay within +-60 degrees.
#include <cstdint>
#include <vector>

namespace fingerprint {

struct Minutia {
  float x = 0;
  float y = 0;
  float angle = 0;  // ridge orientation, radians in [0, pi)
  uint8_t kind = 0;  // 1 ending, 3 bifurcation
};

struct GreyImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // row by row, 0 black .. 255 white
};

struct Extraction {
  std::vector<Minutia> minutiae;
  double foregroundShare = 0;  // share of the image that holds ridges
  double coherence = 0;        // mean ridge-orientation coherence there (0..1)
  // 0 when the press is good enough to verify or enrol, else 1.
  int quality = 1;
};

// Fewest minutiae and least foreground share of an accepted press.
inline constexpr int kMinMinutiae = 12;
inline constexpr double kMinForeground = 0.2;
// Most minutiae kept in a template.
inline constexpr int kMaxMinutiae = 150;
// A match needs at least kMatchThreshold paired minutiae, and the pairs
// must be a large enough share of the minutiae that lie where both presses
// overlap (kMatchShare of the product of the two counts).
inline constexpr int kMatchThreshold = 14;
inline constexpr double kMatchShare = 0.25;
// Least mean ridge-orientation coherence of an accepted press (noise and
// blotches have none).
inline constexpr double kMinCoherence = 0.45;

Extraction Extract(const GreyImage& image);

struct Alignment {
  double rotation = 0;  // radians, applied to the first set about the origin
  double dx = 0;
  double dy = 0;
  int pairs = 0;
};

// The best alignment of `a` onto `b` and its number of paired minutiae.
Alignment Align(const std::vector<Minutia>& a, const std::vector<Minutia>& b);
struct Score {
  int pairs = 0;
  int overlapA = 0;  // minutiae of a (aligned) inside the area of b's minutiae
  int overlapB = 0;  // minutiae of b inside the area of a's aligned minutiae
  // pairs^2 / (overlapA * overlapB): 1 when every minutia in the common
  // area is paired.
  double share = 0;
};
// The best alignment's pairs and how much of the common area they cover.
Score Compare(const std::vector<Minutia>& a, const std::vector<Minutia>& b);
// The decision on a score.
bool Accepts(const Score& score);
// True when `a` and `b` come from the same finger.
bool Verify(const std::vector<Minutia>& a, const std::vector<Minutia>& b);
// One template from accepted presses: the first press, completed by the
// minutiae of the others (aligned onto it) that it lacks.
std::vector<Minutia> Merge(const std::vector<std::vector<Minutia>>& presses);

}  // namespace fingerprint
