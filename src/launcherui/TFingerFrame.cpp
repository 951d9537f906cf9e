/*
 * Runs a fingerprint enrolment in a dialog, driven by the signals of the engine it owns. The
 * constructor builds the controls and connects the signals; the first show starts the engine and
 * the enrolment. FPressIndex ties the handlers together: it picks the box an image is painted
 * into, and a good quality report moves it on. A successful enrolment leaves its encoded template
 * in FTemplate for the caller.
 */
#include "launcherui/TFingerFrame.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <exception>

#include "foundation/Presenter.h"
#include "foundation/Registry.h"
#include "launcher/FingerprintEngine.h"
#include "launcher/LanguageTexts.h"

TFingerFrame::TFingerFrame(QWidget* parent) : QDialog(parent) {
  engine_ = FingerprintEngine::Create();
  setFixedSize(406, 194);
  Label4 = new QLabel(this);
  Label4->setGeometry(14, 10, 180, 20);
  Username = new QLabel(this);
  Username->setGeometry(196, 10, 196, 20);
  QLabel** numbers[] = {&Label1, &Label2, &Label3};
  QLabel** boxes[] = {&image1, &image2, &image3};
  for (int k = 0; k < 3; ++k) {
    // The left edges come to 30, 156 and 282, which leaves room for each number in the 18 pixels
    // before its box.
    const int left = 30 + 126 * k;
    *numbers[k] = new QLabel(QStringLiteral("%1.").arg(k + 1), this);
    (*numbers[k])->setGeometry(left - 18, 40, 18, 20);
    QLabel* box = new QLabel(this);
    box->setGeometry(left, 40, 85, 85);
    box->setFrameStyle(QFrame::Box | QFrame::Plain);
    // ImageReceived paints onto the box's current pixmap, and a painter cannot open on a null one,
    // so each box starts with a white picture.
    QPixmap blank(85, 85);
    blank.fill(Qt::white);
    box->setPixmap(blank);
    *boxes[k] = box;
  }
  msg = new QLabel(this);
  msg->setGeometry(14, 132, 380, 20);
  btnOK = new QPushButton(this);
  btnOK->setGeometry(306, 158, 88, 28);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(engine_.get(), &FingerprintEngine::OnImageReceived, this, &TFingerFrame::ImageReceived);
  connect(engine_.get(), &FingerprintEngine::OnFeatureInfo, this, &TFingerFrame::FeatureInfo);
  connect(engine_.get(), &FingerprintEngine::OnEnroll, this, &TFingerFrame::Enrolled);
  connect(engine_.get(), &FingerprintEngine::OnReaderLost, this, &TFingerFrame::ReaderLost);

  FCacheDB = engine_->CreateFPCacheDB();
  Label4->setText(LangText("uic01"));
  btnOK->setText(LangText("uic02"));
  setWindowTitle(LangText("uic03"));
}

// The cache is freed in the body because engine_ is destroyed only after it.
TFingerFrame::~TFingerFrame() { engine_->FreeFPCacheDB(FCacheDB); }

QLabel* TFingerFrame::ImageBox(int index) const {
  switch (index) {
    case 1: return image1;
    case 2: return image2;
    case 3: return image3;
    default: return nullptr;
  }
}

void TFingerFrame::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog that is hidden and shown again gets another show event; the flag keeps that from
  // starting the enrolment anew. FUserName must therefore be set before the first show.
  if (shown_) return;
  shown_ = true;
  FormShow();
}

void TFingerFrame::FormShow() {
  Username->setText(QStringLiteral("(") + FUserName + QStringLiteral(")"));
  try {
    if (!IsFingerprintDriverInstalled()) {
      msg->setText(LangText("langc01"));
      return;
    }
    if (engine_->InitEngine() != 0) {
      engine_->EndEngine();
      PresentMessage(LangText("langc02"), windowTitle(), MB_OK | MB_ICONINFORMATION);
      return;
    }
    engine_->CancelEnroll();
    engine_->BeginEnroll();
    msg->setText(LangText("langc03"));
  } catch (const std::exception&) {
    PresentMessage(LangText("langc04"), windowTitle(), MB_OK | MB_ICONINFORMATION);
  }
}

void TFingerFrame::ImageReceived() {
  QLabel* box = ImageBox(FPressIndex);
  // After three accepted presses FPressIndex is 4 and there is no box left; the image is skipped
  // while the enrolment goes on.
  if (!box) return;
  QPixmap surface = box->pixmap();
  QPainter painter(&surface);
  engine_->PrintImageAt(painter, QRect(1, 1, box->width() - 2, box->height() - 2));
  painter.end();
  box->setPixmap(surface);
}

void TFingerFrame::FeatureInfo(int quality) {
  QString text;
  if (engine_->IsRegister())
    text = LangText("langc08") + QString::number(engine_->EnrollIndex() - 1) + LangText("langc09");
  text += LangText("langc10");
  if (quality != 0) {
    text += LangText("langc06");
  } else {
    // Only quality 0 moves to the next box. After any other value the index stays, so the next
    // image is painted over the rejected one.
    ++FPressIndex;
    text += LangText("langc05");
  }
  msg->setText(text);
}

void TFingerFrame::Enrolled(bool success) {
  // A failed enrolment leaves FTemplate as it was, which is empty if none succeeded before.
  if (!success) return;
  msg->setText(LangText("langc07"));
  FTemplate = engine_->EncodeTemplate1(engine_->GetTemplate());
}

// The reader went away during the enrolment: nothing more comes from it.
void TFingerFrame::ReaderLost(int reason) { msg->setText(LangText(reason == 2 ? "langa07" : "langa06")); }
