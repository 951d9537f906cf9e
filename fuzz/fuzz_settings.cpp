// The settings file "Qelto.ini" and the key = value reader under it, as a
// damaged or hand-edited file may hold them.  Whatever the file holds, the
// settings read from it and saved again are saved the same a second time,
// and the ini text itself survives a parse and write unchanged.
#include "FuzzSupport.h"
#include "core/Constants.h"
#include "core/Globals.h"
#include "core/IniFile.h"
#include "core/Settings.h"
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
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

  IniFile ini;
  ini.Parse(bytes);
  const QByteArray text = ini.ToBytes();
  IniFile again;
  again.Parse(text);
  FUZZ_CHECK(again.ToBytes() == text);

  ProgramValuesGuard values;
  fuzz::WriteInput("Qelto.ini", data, size);
  const QByteArray first = LoadAndSave();
  FUZZ_CHECK(LoadAndSave() == first);
  return 0;
}
