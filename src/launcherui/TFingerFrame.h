#pragma once
// Fingerprint enrolment: the user presses the same finger until the reader's
// engine reports a finished enrolment; the first three accepted presses are
// shown in the three boxes.  The caller sets FUserName, shows the dialog and
// reads FTemplate (the encoded template, empty unless enrolled) whatever the
// dialog's result.  Creating it throws std::runtime_error when the
// fingerprint control is not registered.
#include <QByteArray>
#include <QDialog>
#include <QString>
#include <memory>

class FingerprintEngine;
class QLabel;
class QPushButton;

class TFingerFrame : public QDialog {
  Q_OBJECT
 public:
  explicit TFingerFrame(QWidget* parent = nullptr);
  ~TFingerFrame() override;

  FingerprintEngine* Engine() const { return engine_.get(); }
  // The box of press `index` (1 to 3).
  QLabel* ImageBox(int index) const;

  int FPressIndex = 1;
  int FCacheDB = 0;
  QByteArray FTemplate;
  QString FUserName;

  QLabel* Label4 = nullptr;
  QLabel* Username = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* image1 = nullptr;
  QLabel* image2 = nullptr;
  QLabel* image3 = nullptr;
  QLabel* msg = nullptr;
  QPushButton* btnOK = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormShow();
  void ImageReceived();
  void FeatureInfo(int quality);
  void Enrolled(bool success);
  void ReaderLost(int reason);

  std::unique_ptr<FingerprintEngine> engine_;
  bool shown_ = false;
};
