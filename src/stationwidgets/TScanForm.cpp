#include "stationwidgets/TScanForm.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/AbortKey.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "foundation/Constants.h"
#include "platform/LabDatabaseClient.h"

namespace {

constexpr int kInfoFontSize = 10;
// The known element symbols (the last entry means "no element").
constexpr int kKnownElements = NoElement;

// The heading over a failed look-up's reason: what went wrong.
QString LookUpHeading(LabFailure failure) {
  switch (failure) {
    case LabFailure::Connect: return QStringLiteral("Database connection fail");
    case LabFailure::Locked: return QStringLiteral("Database locked");
    case LabFailure::Stopped: return QStringLiteral("Look-up stopped");
    case LabFailure::NoAnswer: return QStringLiteral("Database did not answer");
    case LabFailure::Lost: return QStringLiteral("Database connection lost");
    case LabFailure::Exiting: return QStringLiteral("Program closing");
    default: return QStringLiteral("Barcode look-up failed");
  }
}

}  // namespace

TScanForm::TScanForm(Measurement& measurement, ILabDatabase& database, QWidget* owner)
    : QDialog(owner), database_(database), measurement_(measurement) {
  setObjectName(QStringLiteral("ScanForm"));
  setWindowFlags(Qt::Tool);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  setAutoFillBackground(true);

  auto* layout = new QVBoxLayout(this);
  auto* scanRow = new QHBoxLayout;
  scanRow->addWidget(new QLabel(QStringLiteral("Sample barcode:"), this));
  ScanEdit = new QLineEdit(this);
  ScanEdit->setObjectName(QStringLiteral("ScanEdit"));
  scanRow->addWidget(ScanEdit, 1);
  scanRow->addWidget(new QLabel(QStringLiteral("Current enter:"), this));
  CurrEdit = new QLineEdit(QStringLiteral("1"), this);
  CurrEdit->setObjectName(QStringLiteral("CurrEdit"));
  CurrEdit->setReadOnly(true);
  CurrEdit->setEnabled(false);
  CurrEdit->setAlignment(Qt::AlignRight);
  CurrEdit->setMaximumWidth(60);
  scanRow->addWidget(CurrEdit);
  layout->addLayout(scanRow);

  auto* group = new QGroupBox(QStringLiteral("Barcode measurement information"), this);
  auto* groupLayout = new QVBoxLayout(group);
  mmoInfo = new QPlainTextEdit(group);
  mmoInfo->setObjectName(QStringLiteral("mmoInfo"));
  mmoInfo->setReadOnly(true);
  groupLayout->addWidget(mmoInfo);
  BtnPanel = new QWidget(group);
  BtnPanel->setObjectName(QStringLiteral("BtnPanel"));
  auto* buttons = new QHBoxLayout(BtnPanel);
  buttons->addStretch();
  BtnOk = new QPushButton(QStringLiteral("OK"), BtnPanel);
  BtnOk->setObjectName(QStringLiteral("BtnOk"));
  BtnCancel = new QPushButton(QStringLiteral("Cancel"), BtnPanel);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  // A scanner ends each code with Enter: the key must not answer the
  // confirmation that the code itself opened.  Neither button takes Enter;
  // a click or the space bar on the button does.
  for (QPushButton* button : {BtnOk, BtnCancel}) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }
  buttons->addWidget(BtnOk);
  buttons->addWidget(BtnCancel);
  BtnPanel->hide();
  groupLayout->addWidget(BtnPanel);
  layout->addWidget(group, 1);
  resize(480, 360);

  ScanEdit->installEventFilter(this);
  connect(ScanEdit, &QLineEdit::textChanged, this, [this] { ScanEditChange(); });
  connect(BtnOk, &QPushButton::clicked, this, &TScanForm::BtnOkClick);
  connect(BtnCancel, &QPushButton::clicked, this, &TScanForm::BtnCancelClick);
}

TScanForm::~TScanForm() {
  if (database_.IsConnect()) database_.DisConnect();
}

void TScanForm::StartScanning() {
  NextSampleIndex = 0;
  ScanEdit->clear();
  show();
}

void TScanForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TScanForm::hideEvent(QHideEvent* event) {
  // A confirmation left open ends as Cancel.
  // Keys typed into a window that is gone are no scan.
  keptKeys_.clear();
  if (pending_) Answer(-1);
  QDialog::hideEvent(event);
}

void TScanForm::reject() {
  if (!asking_) QDialog::reject();
}

bool TScanForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ScanEdit && asking_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Characters and their correction; Esc and the rest act as always.
    const bool typed = key->key() == Qt::Key_Backspace || (!key->text().isEmpty() && key->text().at(0).isPrint());
    if (typed) {
      keptKeys_.push_back(std::make_unique<QKeyEvent>(QEvent::KeyPress, key->key(), key->modifiers(), key->text(),
                                                      key->isAutoRepeat(), static_cast<quint16>(key->count())));
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TScanForm::TypeKeptKeys() {
  // A key typed here may start a look-up, which ends inside this loop.
  if (typingKept_) return;
  typingKept_ = true;
  while (!keptKeys_.empty() && !asking_ && !pending_ && ScanEdit->isEnabled()) {
    std::unique_ptr<QKeyEvent> key = std::move(keptKeys_.front());
    keptKeys_.pop_front();
    QCoreApplication::sendEvent(ScanEdit, key.get());
  }
  typingKept_ = false;
}

void TScanForm::KeepFailedCode(const QString& text) {
  ShowInfo(text);
  ScanEdit->setFocus();
  ScanEdit->selectAll();
  TypeKeptKeys();
}

void TScanForm::BeginRequest(const QString& text) {
  asking_ = true;
  ClearAbortKey();
  database_.SetStopCheck([this] { return CheckAbortKey(measurement_, VK_ESCAPE); });
  ShowInfo(text);
}

void TScanForm::EndRequest() {
  database_.SetStopCheck({});
  asking_ = false;
}

void TScanForm::FormShow() {
  if (asking_) return;
  // The window handles events while the database is asked: the keys typed
  // meanwhile wait for the end.
  bool connected = database_.IsConnect();
  if (!connected) {
    BeginRequest(QStringLiteral("Connecting to the laboratory database (Esc stops)..."));
    connected = database_.ConnectDB();
    EndRequest();
    mmoInfo->clear();
  }
  if (!connected) {
    setWindowTitle(QStringLiteral("Database connection fail"));
    ShowInfo(database_.LastError());
  } else {
    setWindowTitle(QStringLiteral("Scanning"));
  }
  TypeKeptKeys();
}

void TScanForm::ShowInfo(const QString& text) {
  mmoInfo->clear();
  QFont font = mmoInfo->font();
  font.setPointSize(kInfoFontSize);
  mmoInfo->setFont(font);
  mmoInfo->setPlainText(text);
}

QString TScanForm::Summary(const QString& barcode, const QString& items, int itemCount,
                           const QString& sampleName, int rack, int tray, int position) {
  static const char kFormat[] =
      "================================\r\n 条码测量信息\r\n================================\r\n"
      " 条码编号：%s\r\n 分析项目：%s 共%d个\r\n 放入位置：%s\r\n 盘区信息：%2d区-%2d盘-%02d号\r\n"
      "================================\r\n 请确认元素灯是否包含所有被测元素\r\n 以及盘区是否正确 ？";
  return QString::asprintf(kFormat, barcode.toUtf8().constData(), items.toUtf8().constData(), itemCount,
                           sampleName.toUtf8().constData(), rack, tray, position);
}

void TScanForm::ScanEditChange() {
  if (pending_ || asking_) return;
  const QString barcode = ScanEdit->text();
  if (barcode.size() < kBarcodeLength) return;
  const int samples = measurement_.UnkList.Count();
  if (NextSampleIndex >= samples) {
    ShowInfo(QStringLiteral("Please add sample!"));
    ScanEdit->clear();
    ScanEdit->setFocus();
    return;
  }
  // A code the sample name cannot hold would become another code.
  const QString refusal = SampleNameRefusal(barcode);
  if (!refusal.isEmpty()) {
    KeepFailedCode(refusal);
    return;
  }
  // The result upload closes the shared connection when it ends.  Opening
  // a server connection handles events meanwhile: the keys typed then are
  // kept for the end of the request.
  BeginRequest(QStringLiteral("Looking up %1 in the laboratory database (Esc stops)...").arg(barcode));
  if (!database_.IsConnect()) database_.ConnectDB();
  const QString info = database_.GetCodeInfo(barcode);
  EndRequest();
  ScanEdit->setFocus();
  if (NextSampleIndex >= measurement_.UnkList.Count()) {
    // The list changed while the database was asked.
    ShowInfo(QStringLiteral("Please add sample!"));
    ScanEdit->clear();
    TypeKeptKeys();
    return;
  }
  if (info.isNull()) {
    // A database that could not be read is not one without the record.
    const QString error = database_.LastError();
    KeepFailedCode(error.isEmpty() ? QStringLiteral("Database has no record")
                                   : LookUpHeading(database_.LastFailure()) + QStringLiteral("\n") + error);
    return;
  }
  const QString commaText = QString(info).replace(u'_', u',');
  const QStringList items = commaText.split(u',', Qt::SkipEmptyParts);
  const SAMPLE_PARAMS* sample = measurement_.UnkList.GetItems(NextSampleIndex);
  ShowInfo(Summary(barcode, commaText, static_cast<int>(items.size()), sample->GetName(), sample->Area,
                   sample->Disk, sample->Cup));
  pending_ = true;
  pendingBarcode_ = barcode;
  pendingItems_ = items;
  Decision = 0;
  ScanEdit->setEnabled(false);
  BtnPanel->show();
  BtnOk->setFocus();
}

void TScanForm::BtnOkClick() { Answer(1); }

void TScanForm::BtnCancelClick() { Answer(-1); }

void TScanForm::Answer(int decision) {
  if (!pending_) return;
  pending_ = false;
  Decision = decision;
  BtnPanel->hide();
  mmoInfo->clear();
  ScanEdit->setEnabled(true);
  ScanEdit->clear();
  ScanEdit->setFocus();
  if (decision == 1) TakeCode();
  // The next code, scanned while the database was asked.
  TypeKeptKeys();
}

void TScanForm::TakeCode() {
  // The list may have changed while the question was open.
  if (NextSampleIndex < 0 || NextSampleIndex >= measurement_.UnkList.Count()) return;
  SAMPLE_PARAMS* sample = measurement_.UnkList.GetItems(NextSampleIndex);
  sample->SetName(pendingBarcode_);
  // Every slot is written: the ones the barcode's items do not fill say
  // "no element", so a slot left from before (or 0.0, which is Zn) is never
  // taken for an analysis item.
  int channel = 0;
  for (const QString& item : pendingItems_) {
    if (channel >= kChannels) break;
    for (int e = 0; e < kKnownElements; ++e) {
      if (item == QString::fromLatin1(ElementSymbols[e])) {
        sample->Element[channel++] = static_cast<float>(e);
        break;
      }
    }
  }
  for (; channel < kChannels; ++channel) sample->Element[channel] = static_cast<float>(NoElement);
  if (SampleChanged) SampleChanged();
  ++NextSampleIndex;
  CurrEdit->setText(QString::number(NextSampleIndex));
}
