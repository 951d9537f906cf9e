#pragma once
// The system's registry, kept as one ini file of the user:
// $XDG_DATA_HOME/Nerova/registry.ini, owner-only and never read or written
// through a link (PrivateFiles.h).  A key is a path of names separated by
// "/" (for example "HKEY_CLASSES_ROOT/Some.Class/Clsid"); a key exists once
// a value was written under it.
#include <QString>

namespace Registry {

// The file behind the registry.
QString FilePath();
// True when the registry may be read and written: its folder is the user's
// own (PrivateFiles::NerovaFolder) and the file is missing or a plain file
// of the user's (no link).
bool IsPrivate();
bool KeyExists(const QString& key);
// The value `name` of `key`, empty when absent.
QString Value(const QString& key, const QString& name);
// Writes the value (creating the key); false when the file cannot be written.
bool SetValue(const QString& key, const QString& name, const QString& value);
// Removes the key with its values; true also when it did not exist.
bool RemoveKey(const QString& key);

}  // namespace Registry

// The fingerprint control's class key, written when the control registers.
inline constexpr char kFingerprintClassKey[] = "HKEY_CLASSES_ROOT/ZKFPEngXControl.ZKFPEngX/Clsid";
// The software reader's driver key; its value "Folder" names the reader
// folder whose images are the presses.
inline constexpr char kFingerprintDriverKey[] = "HKEY_LOCAL_MACHINE/Software/Nerova/SoftwareFingerReader";

// True once the fingerprint control is registered.
bool IsFingerprintControlRegistered();
// True when the reader's driver key exists.
bool IsFingerprintDriverInstalled();
