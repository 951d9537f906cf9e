/*
 * Picks one of two language files by locale identifier and answers text lookups from a single
 * table shared by the whole launcher. LangText looks only in that table, so LoadLanguage has to
 * run first for a key to be found.
 */
#include "launcher/LanguageTexts.h"

#include <QLocale>

#include "foundation/Presenter.h"
#include "foundation/TextCodec.h"
#include "launcher/ConfigMgr.h"

namespace {
int g_localeId = 0;  // 0: not chosen yet
}  // namespace

ConfigMgr& LanguageTable() {
  static ConfigMgr table;
  return table;
}

int SystemLocaleId() {
  const QLocale locale = QLocale::system();
  // Only the traditional script is excluded: zh_CN gives 2052, zh_TW gives 1033.
  if (locale.language() == QLocale::Chinese && locale.script() != QLocale::TraditionalHanScript)
    return kChineseLocaleId;
  return kEnglishLocaleId;
}

int LauncherLocaleId() {
  // The system is asked once; setting the identifier back to 0 makes the next call ask again.
  if (g_localeId == 0) g_localeId = SystemLocaleId();
  return g_localeId;
}

void SetLauncherLocaleId(int localeId) { g_localeId = localeId; }

QString LanguageFileName(int localeId) {
  return localeId == kChineseLocaleId ? QStringLiteral("Dorvi.0804.lang") : QStringLiteral("Dorvi.0409.lang");
}

bool LoadLanguage(int localeId) { return LanguageTable().Load(LanguageFileName(localeId)); }

QString LangText(const char* key) {
  const ConfigMgr& table = LanguageTable();
  const QByteArray k(key);
  if (!table.Contains(k)) return QStringLiteral("NULL");
  return TextCodec::FromLocal8(table.GetString(k, QByteArray()));
}

void ShowWarning(const QString& text) { PresentMessage(text, LangText("lang01"), MB_OK | MB_ICONWARNING); }
