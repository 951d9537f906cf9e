#include "widgets/ApplicationPrinter.h"

#include <QPrinter>
#include <QPrinterInfo>

#include "core/MessageTable.h"

QPrinter& ApplicationPrinter() {
  static QPrinter printer;
  return printer;
}

bool CheckPrinter() {
  if (!QPrinterInfo::availablePrinterNames().isEmpty()) return true;
  ShowMessageByCode(32);
  return false;
}
