#pragma once
// The workstation's state as a test starts it: a new Method, Measurement and
// Session, each at its start values, as src/app makes them for the program.
//
// One case's own:
//   FreshState state;
//   auto& [method, measurement, session] = state;   // the names the code uses
// A fixture's: a base of the fixture (made before its members, freed after).
// A test class whose every case starts afresh derives from PerCaseState:
//   class tst_X : public QObject, public PerCaseState {
//     void init() { NewState(); sim_->UseState(*state_); QVERIFY(sim_->Renew()); }
//     void cleanup() { sim_->Release(); FreeState(); }
// and its cases use *method_, *measurement_ and *session_.
//
// An Instrument's threads read and write these objects: make them before
// the Instrument and free them after it (SimInstrument::Release first).
#include <optional>

#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"

struct FreshState {
  ::Method method;
  ::Measurement measurement;
  ::Session session;
};

class PerCaseState {
 public:
  // A fresh state for the next case, in the place of the one before (an
  // Instrument still bound to it sees the new objects).
  void NewState() {
    state_.emplace();
    method_ = &state_->method;
    measurement_ = &state_->measurement;
    session_ = &state_->session;
  }
  void FreeState() {
    method_ = nullptr;
    measurement_ = nullptr;
    session_ = nullptr;
    state_.reset();
  }

  std::optional<FreshState> state_;
  ::Method* method_ = nullptr;
  ::Measurement* measurement_ = nullptr;
  ::Session* session_ = nullptr;
};
