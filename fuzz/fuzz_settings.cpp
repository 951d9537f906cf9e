// The settings file "Qelto.ini" and the key = value reader under it, as a
// damaged or hand-edited file may hold them.  Whatever the file holds, the
// settings read from it and saved again are saved the same a second time,
// and the text saved survives a parse and write unchanged.
#include "FuzzSupport.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "foundation/Constants.h"
#include "foundation/IniFile.h"
#include "support/ProgramValuesGuard.h"

namespace {

QByteArray LoadAndSave() {
  ConcList->Clear();
  LoadSettings();
  QString error;
  FUZZ_CHECK(SaveSettings(&error));
  return fuzz::ReadBytes(IniFileName());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetProgramFolder(fuzz::Scratch().path());
  ConcList = new TConcList();
  fuzz::Initialize([](const QString& folder) {
    QFile::remove(IniFileName());
    fuzz::WriteSeed(folder, "defaults.ini", LoadAndSave());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ProgramValuesGuard values;
  fuzz::WriteInput("Qelto.ini", data, size);
  const QByteArray first = LoadAndSave();
  // The text written survives a parse and write unchanged, and settings
  // read from it are saved the same.
  IniFile ini;
  ini.Parse(first);
  FUZZ_CHECK(ini.ToBytes() == first);
  FUZZ_CHECK(LoadAndSave() == first);
  ConcList->Clear();
  return 0;
}
