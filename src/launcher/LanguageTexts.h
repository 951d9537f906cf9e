#pragma once
// Dorvi's language files: "Dorvi.0804.lang" for a Chinese (PRC) locale,
// "Dorvi.0409.lang" for every other, both in the working folder and in the
// key = value format of ConfigMgr.  Every caption and message of the
// launcher is looked up here; a missing key shows as "NULL".
#include <QByteArray>
#include <QString>

class ConfigMgr;

inline constexpr int kChineseLocaleId = 2052;
inline constexpr int kEnglishLocaleId = 1033;

// The texts of the loaded language file.
ConfigMgr& LanguageTable();

// 2052 when the system's locale is Chinese in simplified script, else 1033.
int SystemLocaleId();
// The locale identifier the launcher runs with (SystemLocaleId at start;
// tests set it).
int LauncherLocaleId();
void SetLauncherLocaleId(int localeId);

// The language file's name for `localeId`.
QString LanguageFileName(int localeId);
// Loads the language file of `localeId`; false when it cannot be read.
bool LoadLanguage(int localeId);
// The text under `key`, or "NULL".
QString LangText(const char* key);
// A warning box with `text`, captioned lang01, with an OK button.
void ShowWarning(const QString& text);
