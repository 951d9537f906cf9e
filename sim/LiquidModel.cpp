#include "LiquidModel.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace sim {

namespace {

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

std::string List(const Concentrations& c) {
  return Number(c.c[0]) + "," + Number(c.c[1]) + "," + Number(c.c[2]);
}

std::string Millilitres(double ml) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", ml);
  return text;
}

// Tray type 4 travels as 5.
int TrayType(int sent) { return sent == 5 ? 4 : sent; }

bool ParseVial(const double v[6], std::tuple<int, int, int>* vial, Concentrations* c) {
  for (int i = 0; i < 3; ++i)
    if (v[i] < 0 || v[i] > 255 || v[i] != static_cast<int>(v[i])) return false;
  for (int i = 3; i < 6; ++i)
    if (!(v[i] >= 0 && v[i] < 1e9)) return false;
  *vial = {static_cast<int>(v[0]), TrayType(static_cast<int>(v[1])), static_cast<int>(v[2])};
  for (int i = 0; i < 3; ++i) c->c[i] = v[3 + i];
  return true;
}

}  // namespace

bool ParseNumberList(const std::string& text, int n, double* out) {
  std::string spaced = text;
  for (char& ch : spaced)
    if (ch == ',' || ch == '\t' || ch == ';') ch = ' ';
  std::istringstream in(spaced);
  std::string word;
  int count = 0;
  while (in >> word) {
    if (count == n) return false;
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    if (end == word.c_str() || *end != '\0') return false;
    out[count++] = v;
  }
  return count == n;
}

bool LiquidModel::LoadSolutions(const std::string& path, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    if (error) *error = "cannot read solutions file " + path;
    return false;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    double v[6];
    Vial vial;
    Concentrations c;
    if (!ParseNumberList(line, 6, v) || !ParseVial(v, &vial, &c)) {
      if (error) *error = path + ":" + std::to_string(number) + ": need rack, tray type, position, A, B, C";
      return false;
    }
    solutions_[vial] = c;
  }
  return true;
}

bool LiquidModel::AddSolution(const std::string& spec, std::string* error) {
  double v[6];
  Vial vial;
  Concentrations c;
  if (!ParseNumberList(spec, 6, v) || !ParseVial(v, &vial, &c)) {
    if (error) *error = "solution needs R,T,P A,B,C";
    return false;
  }
  solutions_[vial] = c;
  return true;
}

bool LiquidModel::SetManual(const std::string& spec, std::string* error) {
  double v[3];
  if (!ParseNumberList(spec, 3, v) || !(v[0] >= 0 && v[1] >= 0 && v[2] >= 0)) {
    if (error) *error = "manual needs A,B,C";
    return false;
  }
  for (int i = 0; i < 3; ++i) manual_.c[i] = v[i];
  return true;
}

std::string LiquidModel::NeedleText() const {
  switch (place_) {
    case Place::Carrier1: return "carrier:1";
    case Place::Carrier2: return "carrier:2";
    case Place::Vial:
      return "vial:" + std::to_string(std::get<0>(vial_)) + "," + std::to_string(std::get<1>(vial_)) +
             "," + std::to_string(std::get<2>(vial_));
    default: return "rest";
  }
}

Concentrations LiquidModel::AtNeedle(std::vector<std::string>* events) const {
  if (place_ != Place::Vial) return {};
  const auto it = solutions_.find(vial_);
  if (it != solutions_.end()) return it->second;
  events->push_back("NOSOLUTION rack=" + std::to_string(std::get<0>(vial_)) +
                    " type=" + std::to_string(std::get<1>(vial_)) +
                    " position=" + std::to_string(std::get<2>(vial_)));
  return {};
}

std::vector<std::string> LiquidModel::Apply(const Frame& f, const MainUnitSettings& unit,
                                               bool* pushed, double amount[3]) {
  std::vector<std::string> events;
  *pushed = false;
  auto liquid = [&](const char* step, const std::string& needle, const Concentrations& c,
                    double ml) {
    events.push_back(std::string("LIQUID step=") + step + " needle=" + needle + " conc=" + List(c) +
                     " volume=" + Millilitres(ml));
  };
  switch (f[2]) {
    case 65:
    case 83:
      place_ = Place::Rest;
      movedSinceIntake_ = true;
      break;
    case 66:
      place_ = f[3] == 2 ? Place::Carrier2 : Place::Carrier1;
      movedSinceIntake_ = true;
      break;
    case 68:
      place_ = Place::Vial;
      vial_ = {f[3], TrayType(f[4]), f[5]};
      movedSinceIntake_ = true;
      break;
    case 116:
    case 118: {
      const bool first = f[2] == 116;
      movedSinceIntake_ = false;
      liquid(first ? "carrier1" : "carrier2", NeedleText(), Concentrations{},
             (first ? unit.volume[0] : unit.volume[1]) / 1000.0);
      break;
    }
    case 117: {
      byHand_ = !movedSinceIntake_;
      movedSinceIntake_ = false;
      loop_ = byHand_ ? manual_ : AtNeedle(&events);
      loopVolumeMl_ = unit.volume[2] / 1000.0;
      liquid("sample", byHand_ ? std::string("manual") : NeedleText(), loop_, loopVolumeMl_);
      break;
    }
    case 119:
      *pushed = true;
      for (int i = 0; i < 3; ++i) amount[i] = loop_.c[i] * loopVolumeMl_;
      liquid("push", byHand_ ? std::string("manual") : NeedleText(), loop_, loopVolumeMl_);
      loop_ = {};
      loopVolumeMl_ = 0;
      break;
    case 120:
      liquid("wash", NeedleText(), Concentrations{}, 0);
      loop_ = {};
      loopVolumeMl_ = 0;
      break;
    default:
      break;
  }
  return events;
}

std::string LiquidModel::Describe() const {
  return "needleat=" + NeedleText() + " loop=" + List(loop_) + "@" + Millilitres(loopVolumeMl_);
}

}  // namespace sim
