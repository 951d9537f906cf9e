// The objects a report reads, made fresh for every case of a report test,
// with the print options most cases start from: standards and unknowns on
// all three channels, no information, parameter or curve block.
#pragma once

#include <memory>

#include "core/Measurement.h"
#include "core/Method.h"
#include "report/ReportPrintRun.h"
#include "support/SampleListsBuilder.h"

struct ReportState {
  Method method;
  Measurement measurement;
  ReportPrintRun run;
};

inline void DefaultOptions(ReportState& state) {
  PRINT_PARAMS& print = state.method.PrintParams;
  print = PRINT_PARAMS();
  print.Info_Print = print.Param_Print = print.Curve_Print = 0;
  print.Std_Print = print.Unk_Print = 1;
  print.AData_Print = print.BData_Print = print.CData_Print = 1;
  state.run = ReportPrintRun();
  state.method.SystemParams.LastUser = "Alice";
}

// A test class's init() calls Open(), its cleanup() Close().
class ReportCase {
 protected:
  void Open() {
    state_ = std::make_unique<ReportState>();
    method_ = &state_->method;
    measurement_ = &state_->measurement;
    run_ = &state_->run;
    lists_ = std::make_unique<SampleListsBuilder>(*method_, *measurement_);
    DefaultOptions(*state_);
    lists_->Channels(0, 2);
  }
  void Close() {
    lists_.reset();
    method_ = nullptr;
    measurement_ = nullptr;
    run_ = nullptr;
    state_.reset();
  }

  std::unique_ptr<ReportState> state_;
  std::unique_ptr<SampleListsBuilder> lists_;
  Method* method_ = nullptr;
  Measurement* measurement_ = nullptr;
  ReportPrintRun* run_ = nullptr;
};
