#pragma once
// The about box: product banner, build number, the program file's date, the
// instrument's serial number and the application icon.  The main window's
// Help menu creates one per use, shows it and frees it.
#include <QDialog>
#include <QString>

class Instrument;
class QLabel;
class QPushButton;

class Method;

class TLoginForm : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kClientWidth = 440;
  static constexpr int kShortHeight = 152;  // bottom of MsgLabel + 8
  static constexpr int kAboutHeight = 217;  // bottom of CloseBtn + 8

  TLoginForm(Instrument& instrument, Method& method, QWidget* owner = nullptr);
  ~TLoginForm() override;

  // Turns the form into the about box and shows it modally.
  void ShowAbout();
  // The about box without showing it (ShowAbout's steps up to the modal
  // run); tests inspect the form afterwards.
  void PrepareAbout();

  // The version text: the build number when the program carries a version,
  // "Unknown" otherwise.
  static QString VersionText(bool hasVersion, const QString& programFolder);
  // "yyyy.mm.dd" of the file's date, "Unknown" when the file is missing.
  static QString DateText(const QString& programFile);

  QLabel* Image = nullptr;
  QLabel* VerLabel = nullptr;
  QLabel* DateLabel = nullptr;
  QLabel* MsgLabel = nullptr;
  QLabel* IconImage = nullptr;
  QPushButton* CloseBtn = nullptr;

  // Which banner the form shows: true for the Chinese one.
  bool ChineseBanner() const { return chineseBanner_; }

  // Number of about boxes alive (tests check that each use frees its own).
  static int LiveCount();

 private:
  Instrument& instrument_;
  bool chineseBanner_ = false;
  Method& method_;
};
