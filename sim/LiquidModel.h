#pragma once
// What the auto sampler and the liquid path hold: where the needle is, the
// solutions in the rack, and the sample taken into the loop, which a push
// sends to the atomizer.
//
// The needle is at rest after 65 and 83, at carrier liquid 1 or 2 after 66,
// at a vial (rack, tray type, position) after 68.  A sample intake (117)
// takes the liquid at the needle: carrier liquid has concentration 0, a
// vial the concentrations of the solutions table (0 for a vial not listed,
// which is reported).  With no needle move since the last intake the
// analyst works by hand and the intake takes the manual solution.  The
// amount per channel is the concentration times the sample volume last set
// by 99 (in mL).
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "SimFrame.h"
#include "SimState.h"

namespace sim {

struct Concentrations {
  double c[3] = {0, 0, 0};  // channels A, B, C
};

class LiquidModel {
 public:
  // One line per vial: rack, tray type, position, then the concentrations of
  // A, B and C; blanks or commas between the numbers; "#" starts a comment.
  bool LoadSolutions(const std::string& path, std::string* error);
  // "R,T,P A,B,C" (the control line "solution").
  bool AddSolution(const std::string& spec, std::string* error);
  // "A,B,C": what an intake by hand takes.
  bool SetManual(const std::string& spec, std::string* error);

  // A step of the sampler or the liquid path: a push (119) as it starts,
  // every other step as it ends.  Returns the event lines to print.  For a
  // push, `pushed` is set and `amount` gets the amount per channel that
  // reaches the atomizer.
  std::vector<std::string> Apply(const Frame& request, const MainUnitSettings& unit,
                                    bool* pushed, double amount[3]);

  // "needleat=... loop=A,B,C@mL" for the control line "state".
  std::string Describe() const;

 private:
  enum class Place { Rest, Carrier1, Carrier2, Vial };
  using Vial = std::tuple<int, int, int>;  // rack, tray type, position

  std::string NeedleText() const;
  Concentrations AtNeedle(std::vector<std::string>* events) const;

  std::map<Vial, Concentrations> solutions_;
  Concentrations manual_;
  Place place_ = Place::Rest;
  Vial vial_{0, 0, 0};
  bool movedSinceIntake_ = false;
  bool byHand_ = false;         // the last sample intake took the manual solution
  Concentrations loop_;         // the sample in the loop
  double loopVolumeMl_ = 0;
};

// "1,2,3" or "1 2 3" into `n` numbers; false unless exactly `n` numbers.
bool ParseNumberList(const std::string& text, int n, double* out);

}  // namespace sim
