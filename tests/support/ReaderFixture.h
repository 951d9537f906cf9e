#pragma once
// The launcher's dialogs against the real fingerprint control: a temporary
// data folder, the staged language files, the staged control registered and
// a reader folder into which presses of generated fingers are dropped.
#include <QDir>
#include <QLibrary>
#include <QSignalSpy>
#include <QStringLiteral>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "foundation/Registry.h"
#include "launcher/FingerprintEngine.h"
#include "launcher/LanguageTexts.h"
#include "launcher/LauncherSettings.h"
#include "support/FingerprintImages.h"

namespace fingerprint_test {

class ReaderFixture {
 public:
  // Call from initTestCase; false when a step failed.
  bool SetUp() {
    if (!dir_.isValid()) return false;
    qputenv("XDG_DATA_HOME", dir_.filePath(QStringLiteral("data")).toLocal8Bit());
    SetLauncherLocaleId(kEnglishLocaleId);
    QDir::setCurrent(QStringLiteral(QELTO_STAGE_DIR));
    if (!LoadLanguage(kEnglishLocaleId)) return false;
    LoadLauncherSettings();  // the default account's digest
    if (!Register()) return false;
    InstallDriver();
    return QDir().mkpath(ReaderFolder());
  }

  static QString ControlLibrary() { return QStringLiteral(QELTO_STAGE_DIR "/libFpControl.so"); }
  static bool Register() {
    QLibrary library(ControlLibrary());
    auto entry = reinterpret_cast<long (*)()>(library.resolve("DllRegisterServer"));
    return entry && entry() == 0;
  }
  static void Unregister() { Registry::RemoveKey(QString::fromLatin1(kFingerprintClassKey)); }

  QString ReaderFolder() const { return dir_.filePath(QStringLiteral("reader")); }
  QString Path(const QString& name) const { return dir_.filePath(name); }
  // The reader folder, chosen over any reader libfprint finds.
  void InstallDriver(const QString& folder = {}) {
    Registry::SetValue(QString::fromLatin1(kFingerprintDriverKey), QStringLiteral("Folder"),
                       folder.isEmpty() ? ReaderFolder() : folder);
    UseEngine(QStringLiteral("folder"));
  }
  // Forces an engine ("folder", "libfprint"; empty: chosen by what is present).
  static void UseEngine(const QString& engine) {
    Registry::SetValue(QString::fromLatin1(kFingerprintDriverKey), QStringLiteral("Engine"), engine);
  }
  static void RemoveDriver() { Registry::RemoveKey(QString::fromLatin1(kFingerprintDriverKey)); }

  // The finger `n` (grown once).
  const Finger& FingerOf(int n) {
    auto& f = fingers_[n];
    if (f.size == 0) f = GrowFinger(uint32_t(n + 1));
    return f;
  }
  static Press Pose(int k) { return EnrolmentPress(k); }
  // One press of finger `n` in pose `k`, dropped into the reader folder.
  bool Drop(int n, int k) { return Drop(RenderPress(FingerOf(n), Pose(k))); }
  bool Drop(const fingerprint::GreyImage& image) {
    return SavePgm(image, QDir(ReaderFolder()).filePath(QStringLiteral("press%1.pgm").arg(++presses_)));
  }
  // A press the reader rejects (no ridges).
  bool DropBlank() {
    fingerprint::GreyImage blank;
    blank.width = blank.height = kPressSize;
    blank.pixels.assign(size_t(kPressSize) * kPressSize, 230);
    return Drop(blank);
  }

  // The encoded template of finger `n`, enrolled with an engine of its own
  // (released again before returning).
  QByteArray EnrolledText(int n) {
    auto engine = FingerprintEngine::Create();
    if (engine->InitEngine() != 0) return {};
    QSignalSpy enrolled(engine.get(), &FingerprintEngine::OnEnroll);
    engine->BeginEnroll();
    for (int k = 0; k < 3; ++k)
      if (!Drop(n, k)) return {};
    if (!enrolled.wait(30000) && enrolled.isEmpty()) return {};
    if (!enrolled[0][0].toBool()) return {};
    return engine->EncodeTemplate1(engine->GetTemplate());
  }

 private:
  QTemporaryDir dir_;
  std::map<int, Finger> fingers_;
  int presses_ = 0;
};

}  // namespace fingerprint_test
