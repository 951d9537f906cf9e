#include "core/OldNames.h"

#include "core/Method.h"

Method& OldMethod() {
  static Method view{Method::OldNames{}};
  return view;
}
