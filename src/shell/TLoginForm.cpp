#include "shell/TLoginForm.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <atomic>

#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "core/WindowRoutines.h"
#include "foundation/Clock.h"
#include "foundation/Constants.h"
#include "link/Instrument.h"
#include "link/TVtComm32.h"
#include "shell/BuildVersion.h"
#include "shell/MainForm.h"
#include "shell/MainFormTexts.h"
#include "widgets/ModalDialogs.h"

namespace {

constexpr char _Unknown[] = "Unknown";
constexpr char _About[] = "About";
constexpr char kVersionCaption[] = "Version %s";
constexpr char kDateCaption[] = "Updating date : %s";
constexpr char kSerialCaption[] = "S/N: %s";
constexpr int kChineseLocaleId = 2052;
// Time byte of the serial-number request and the pause for its reply (ms).
constexpr int kSerialTimeByte = 10;
constexpr int kSerialPauseMs = 300;

std::atomic<int> g_liveForms{0};

// The banner: any 440 x 110 picture fits the layout.  The title takes the
// room left of the version and date lines, in the largest size that fits.
QPixmap Banner(bool chinese, int textRight) {
  QPixmap picture(TLoginForm::kClientWidth, 110);
  QPainter p(&picture);
  QLinearGradient shade(0, 0, picture.width(), 0);
  shade.setColorAt(0, QColor(0, 40, 110));
  shade.setColorAt(1, QColor(120, 170, 230));
  p.fillRect(picture.rect(), shade);
  p.setPen(Qt::white);
  const QStringList lines = chinese ? QStringList{QStringLiteral("原子荧光光度计")}
                                    : QStringList{QStringLiteral("Atomic Fluorescence"), QStringLiteral("Spectrometer")};
  const QRect room(16, 10, std::max(40, textRight - 16 - 8), 90);
  QFont font(QStringLiteral("Arial"));
  font.setBold(true);
  for (int size = 28; size >= 10; --size) {
    font.setPixelSize(size);
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString& line : lines) widest = std::max(widest, metrics.horizontalAdvance(line));
    if (widest <= room.width() && metrics.height() * lines.size() <= room.height()) break;
  }
  p.setFont(font);
  p.drawText(room, Qt::AlignLeft | Qt::AlignVCenter, lines.join(QLatin1Char('\n')));
  return picture;
}

// Places a label at its designed left edge, as wide as its text, moved left
// when the text would run past the form's right edge.
void FitLabel(QLabel* label, int left, int top) {
  label->adjustSize();
  const int width = label->fontMetrics().horizontalAdvance(label->text()) + 4;
  const int x = std::min(left, TLoginForm::kClientWidth - 8 - width);
  label->setGeometry(x, top, width, std::max(label->height(), label->fontMetrics().height()));
}

// Program file of the running program.
QString ProgramFile() {
  return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}

}  // namespace

TLoginForm::TLoginForm(Instrument& instrument, Method& method, QWidget* owner)
    : QDialog(owner), instrument_(instrument), method_(method) {
  ++g_liveForms;
  setObjectName(QStringLiteral("LoginForm"));
  setWindowTitle(QStringLiteral("Login"));
  // Dialog border without system menu, so no title-bar buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  QFont formFont(QStringLiteral("MS Sans Serif"));
  formFont.setPointSize(8);
  setFont(formFont);

  Image = new QLabel(this);
  Image->setObjectName(QStringLiteral("Image"));
  Image->setGeometry(0, 0, kClientWidth, 110);
  Image->setScaledContents(true);

  VerLabel = new QLabel(this);
  VerLabel->setObjectName(QStringLiteral("VerLabel"));
  VerLabel->setGeometry(292, 24, 137, 30);
  QFont verFont(QStringLiteral("Arial"));
  verFont.setPixelSize(19);
  verFont.setItalic(true);
  VerLabel->setFont(verFont);
  VerLabel->setStyleSheet(QStringLiteral("color: blue; background: transparent;"));

  DateLabel = new QLabel(this);
  DateLabel->setObjectName(QStringLiteral("DateLabel"));
  DateLabel->move(292, 52);
  DateLabel->setStyleSheet(QStringLiteral("background: transparent;"));

  MsgLabel = new QLabel(this);
  MsgLabel->setObjectName(QStringLiteral("MsgLabel"));
  MsgLabel->setGeometry(8, 128, 169, 16);

  IconImage = new QLabel(this);
  IconImage->setObjectName(QStringLiteral("IconImage"));
  IconImage->setGeometry(376, 136, 32, 32);

  CloseBtn = new QPushButton(QStringLiteral("Close"), this);
  CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
  CloseBtn->setGeometry(352, 184, 75, 25);
  CloseBtn->setDefault(true);
  connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);

  // Version.  The program always carries its version (the one its files'
  // trailers name), so the build number is shown.
  VerLabel->setText(FormatResourceText(kVersionCaption, {VersionText(true, ProgramFolder())}));
  FitLabel(VerLabel, 292, 24);

  // Client height up to the serial line; the rest stays hidden for now.
  const int clientHeight = MsgLabel->geometry().bottom() + 1 + 8;
  setFixedSize(kClientWidth, clientHeight);
  IconImage->hide();
  CloseBtn->hide();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    move((area.width() - width()) / 2, (area.height() - height()) / 3);
  }

  DateLabel->setText(FormatResourceText(kDateCaption, {DateText(ProgramFile())}));
  FitLabel(DateLabel, 292, 52);

  chineseBanner_ = UserDefaultLocaleId() == kChineseLocaleId;
  Image->setPixmap(Banner(chineseBanner_, std::min(VerLabel->x(), DateLabel->x())));
}

TLoginForm::~TLoginForm() { --g_liveForms; }

int TLoginForm::LiveCount() { return g_liveForms.load(); }

QString TLoginForm::VersionText(bool hasVersion, const QString& programFolder) {
  if (!hasVersion) return QString::fromLatin1(_Unknown);
  // Without a build information file the program's own version.
  return ReadBuildVersion(programFolder, QStringLiteral("%1.%2.%3")
                                             .arg(QELTO_VERSION_MAJOR)
                                             .arg(QELTO_VERSION_MINOR)
                                             .arg(QELTO_VERSION_PATCH));
}

QString TLoginForm::DateText(const QString& programFile) {
  QString text;
  if (programFile.isEmpty() || !GetFileDateText(programFile, QStringLiteral("yyyy.MM.dd"), &text))
    return QString::fromLatin1(_Unknown);
  return text;
}

void TLoginForm::PrepareAbout() {
  setWindowTitle(QString::fromLatin1(_About));
  // The reply to the serial-number request is stored by the receive thread
  // in the report header's instrument number; the form waits a moment for
  // it and shows whatever the header holds then.
  const bool sent =
      instrument_.Link().SendOnly([](LinkCommands& c) { return c.ReadSerialNumber(kSerialTimeByte); }).Done();
  if (!sent) {
    MsgLabel->setText(FormatResourceText(kSerialCaption, {QString::fromLatin1(_Unknown)}));
  } else {
    Delay(kSerialPauseMs);
    MsgLabel->setText(method_.ReportInfo.GetInstNum());
  }
  CloseBtn->show();
  setFixedSize(kClientWidth, kAboutHeight);
  IconImage->setPixmap(QApplication::windowIcon().pixmap(32, 32));
  if (IconImage->pixmap().isNull())
    IconImage->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
  IconImage->show();
}

void TLoginForm::ShowAbout() {
  PrepareAbout();
  ShowModal(*this);
}
