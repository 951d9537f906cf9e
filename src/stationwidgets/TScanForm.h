#pragma once
// The "Scanning window": a barcode read into ScanEdit is looked up in the
// laboratory database; its analysis items and the next sample of UnkList
// are shown, and when the analyst confirms (OK) that sample takes the
// barcode as its name and the first three known elements of the items as
// the elements of channels A, B and C.  Then the window moves on to the
// next sample.
//
// A confirmation is a state: while it is pending ScanEdit is disabled and
// BtnPanel shown; OK or Cancel ends it, and so does hiding the window (as
// Cancel).  The sample is looked up again when the answer comes.
//
// The window handles its events while the database is asked.  ScanEdit
// stays usable then: the keys typed into it (a keyboard-wedge scanner's
// next code) are kept and typed into it once the request has ended, or
// after the answer when the look-up asks for a confirmation.  A code that
// is not looked up to an end (no record, a failure, a character the sample
// name cannot hold) stays in ScanEdit, selected, so the next code replaces
// it whole.
//
// The main window creates the one window with itself as owner; the sample
// table's "Barcode" button calls StartScanning.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>

class ILabDatabase;
class QKeyEvent;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

class Measurement;

class TScanForm : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kBarcodeLength = 10;
  static constexpr int kChannels = 3;

  // `database`: the laboratory database the barcodes are looked up in.
  TScanForm(Measurement& measurement, ILabDatabase& database, QWidget* owner = nullptr);
  ~TScanForm() override;

  // The sample table's "Barcode" button: back to the first sample, the
  // barcode text emptied, the window shown.
  void StartScanning();

  void FormShow();
  void ScanEditChange();
  void BtnOkClick();
  void BtnCancelClick();

  bool ConfirmationPending() const { return pending_; }
  // True while the database is asked.
  bool Asking() const { return asking_; }
  // The summary shown for a confirmation.
  static QString Summary(const QString& barcode, const QString& items, int itemCount,
                         const QString& sampleName, int rack, int tray, int position);

  // Index into UnkList of the next sample to fill.
  int NextSampleIndex = 0;
  // 0 while a confirmation is pending, 1 after OK, -1 after Cancel.
  int Decision = 0;
  // Called after a sample was named (the setup page repaints its grid).
  std::function<void()> SampleChanged;

  QLineEdit* ScanEdit = nullptr;
  QLineEdit* CurrEdit = nullptr;
  QPlainTextEdit* mmoInfo = nullptr;
  QWidget* BtnPanel = nullptr;
  QPushButton* BtnOk = nullptr;
  QPushButton* BtnCancel = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  // Esc while the database is asked gives the request up; the window stays.
  void reject() override;
  // Keeps the keys typed into ScanEdit while the database is asked.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Answer(int decision);
  // OK: the sample takes the pending code and its elements.
  void TakeCode();
  // Around each request to the database: `text` says what it waits for,
  // Esc gives it up.
  void BeginRequest(const QString& text);
  void EndRequest();
  void ShowInfo(const QString& text);
  // The code in ScanEdit was not taken: it stays, selected, and the keys
  // kept meanwhile follow.
  void KeepFailedCode(const QString& text);
  // Types the kept keys into ScanEdit until a request or a confirmation
  // begins (the rest waits for its end).
  void TypeKeptKeys();

  ILabDatabase& database_;
  bool pending_ = false;
  bool asking_ = false;
  QString pendingBarcode_;
  QStringList pendingItems_;
  std::deque<std::unique_ptr<QKeyEvent>> keptKeys_;
  bool typingKept_ = false;
  Measurement& measurement_;
};
