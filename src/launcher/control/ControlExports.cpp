// The control library's entry points, with C linkage:
//   DllRegisterServer    writes the control's class key (naming this
//                        library's absolute path) and, when it is missing,
//                        the readers' driver key (the readers libfprint
//                        drives come with the control); 0, or -1 when the
//                        class key cannot be written.  Registering again
//                        changes nothing.
//   DllUnregisterServer  removes the class key; 0 also when it was absent.
//   CreateFingerprintDevice  a new engine (SelectedDevice.h), owned by the
//                        caller.
#include <dlfcn.h>

#include <QFileInfo>
#include <QString>

#include "SelectedDevice.h"
#include "foundation/Registry.h"

#define FP_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
QString ThisLibraryPath() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&ThisLibraryPath), &info) == 0 || !info.dli_fname) return {};
  return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
}
}  // namespace

FP_EXPORT long DllRegisterServer() {
  const QString path = ThisLibraryPath();
  if (path.isEmpty()) return -1;
  const QString key = QString::fromLatin1(kFingerprintClassKey);
  if (Registry::Value(key, QStringLiteral("Path")) == path) return 0;
  if (!Registry::SetValue(key, QStringLiteral("Path"), path)) return -1;
  if (!IsFingerprintDriverInstalled())
    Registry::SetValue(QString::fromLatin1(kFingerprintDriverKey), QStringLiteral("Engine"), QStringLiteral("auto"));
  return 0;
}

FP_EXPORT long DllUnregisterServer() {
  return Registry::RemoveKey(QString::fromLatin1(kFingerprintClassKey)) ? 0 : -1;
}

FP_EXPORT FingerprintDevice* CreateFingerprintDevice() { return new SelectedDevice(); }
