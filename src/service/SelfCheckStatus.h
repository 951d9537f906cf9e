#pragma once
// The wizard's first two pages without their widgets: the instrument's
// identity (page 0) and the status checks with their suggestions (page 1).
#include <QString>

#include "service/SelfCheckProcedure.h"

class SelfCheckStatus : SelfCheckProcedure {
 public:
  explicit SelfCheckStatus(SelfCheckContext& context) : SelfCheckProcedure(context) {}
  void ReadBasicInformation();
  // The configuration, the gas source (Esc ends its wait), the lamps and the
  // links; then the suggestions.
  void RunStatusChecks();

  // The suggestion text of the status checks (lines end with CR LF).
  static QString SuggestionText(const SelfCheckRecord& record);
  // The model text of a model code ("Unknown" outside 1701..1709).
  static QString ModelTextOf(int code);
};
