// The settings file "Qelto.ini" and the key = value reader under it, as a
// damaged or hand-edited file may hold them.  Whatever the file holds, the
// settings read from it and saved again are saved the same a second time,
// and the text saved survives a parse and write unchanged.
#include "FuzzSupport.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "foundation/Constants.h"
#include "foundation/IniFile.h"

namespace {

// Reads the settings into fresh objects and saves them again.
QByteArray LoadAndSave() {
  Method method;
  Measurement measurement;
  Session session;
  LoadSettings(method, measurement, session);
  QString error;
  FUZZ_CHECK(SaveSettings(method, measurement, &error));
  return fuzz::ReadBytes(IniFileName());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetProgramFolder(fuzz::Scratch().path());
  fuzz::Initialize([](const QString& folder) {
    QFile::remove(IniFileName());
    fuzz::WriteSeed(folder, "defaults.ini", LoadAndSave());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteInput("Qelto.ini", data, size);
  const QByteArray first = LoadAndSave();
  // The text written survives a parse and write unchanged, and settings
  // read from it are saved the same.
  IniFile ini;
  ini.Parse(first);
  FUZZ_CHECK(ini.ToBytes() == first);
  FUZZ_CHECK(LoadAndSave() == first);
  return 0;
}
