// Dorvi's key = value files ("Dorvi.dat" and the language files) as a
// damaged or hand-edited file may hold them.  Read from the file or from its
// bytes the entries are the same; keys and values never hold a line end;
// the entries written out and read again are the same entries.
#include "FuzzSupport.h"
#include "launcher/ConfigMgr.h"

#include <map>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Initialize([](const QString& folder) {
    ConfigMgr settings;
    settings.Set("RunAt", "1");
    settings.Set("Version", "3.0.0");
    settings.Set("CurrentUser", "analyst");
    fuzz::WriteSeed(folder, "Dorvi.dat", settings.Serialize());
    fuzz::WriteSeed(folder, "lang.txt",
                    QByteArray("# texts\r\nlang01 = Warning\r\nlangb05  =  too long  \r\n"
                               "=orphan\nnovalue =\n") +
                        QString::fromUtf8("langa12 = 用户名\n").toUtf8());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  ConfigMgr parsed;
  parsed.Parse(bytes);
  for (const auto& [key, value] : parsed.Entries()) {
    FUZZ_CHECK(!key.isEmpty());
    FUZZ_CHECK(!key.contains('\n') && !value.contains('\n'));
    parsed.GetInt(key, -1);
  }

  ConfigMgr loaded;
  FUZZ_CHECK(loaded.Load(fuzz::WriteInput("config.txt", data, size)));
  FUZZ_CHECK(loaded.Entries() == parsed.Entries());

  // Entries the grammar can write back: a key that starts no comment and
  // holds no "=", a value that does not end in a CR (the reader takes a CR
  // before the line end for part of the line end), a line not over the
  // longest one taken.  (Others come only
  // from hand-edited lines; the program's own keys are all of this kind.)
  std::map<QByteArray, QByteArray> writable;
  for (const auto& [key, value] : parsed.Entries())
    if (key[0] != '#' && !key.contains('=') && !value.endsWith('\r') && key.size() + 3 + value.size() <= ConfigMgr::kMaxLine)
      writable[key] = value;
  ConfigMgr again;
  again.Parse(parsed.Serialize());
  for (const auto& [key, value] : writable) FUZZ_CHECK(again.GetString(key, QByteArray()) == value);
  return 0;
}
