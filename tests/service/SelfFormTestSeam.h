#pragma once
// The self-diagnosis wizard's widgets, for the tests that look at its panes
// and press its buttons.
#include "service/TSelfForm.h"

struct SelfFormTestSeam {
  static const SelfFormWidgets& Widgets(const TSelfForm& form) { return form.w_; }
};

inline const SelfFormWidgets& Widgets(const TSelfForm& form) { return SelfFormTestSeam::Widgets(form); }
