// The owner-drawn look: colour functions, the drop arrow and the combo
// frames on images, the menu shadow's pattern and the picture button's
// states.
#include <QLatin1Char>
#include <QLatin1String>
#include <QMargins>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QStringLiteral>
#include <QTest>

#include "documents/CComboBoxXP.h"
#include "documents/CDrawButton.h"
#include "documents/ColourFunctions.h"
#include "documents/MenuLook.h"
#include "documents/SkinButton.h"

namespace {
// Paints the owner-drawn parts into small images and compares single pixels, which At turns into
// ColorRef so that they can be held against Rgb and SysColour values. Magenta or a plain grey
// fills an image first, so a pixel that still has that colour was not painted. Most of the
// painting is checked from tables with one case per state. The menu and button slots use shown
// widgets instead, and wait with QTRY or qWait where windows or timers need the event loop.
ColorRef At(const QImage& image, int x, int y) { return FromQColor(image.pixelColor(x, y)); }

// Answers the question of where the cursor is from a plain member, so the hover slot does not
// depend on the real pointer of the machine. Setting inside to false plays a cursor that has left,
// without a mouse event.
class FakeCursorButton : public SkinButton {
 public:
  FakeCursorButton() : SkinButton(QStringLiteral("b")) {}
  bool CursorInside() const override { return inside; }
  bool inside = true;
};
}  // namespace

class TestOwnerDrawn : public QObject {
  Q_OBJECT

 private slots:
  void colourFunctions() {
    // {function, input, expected}
    struct Case {
      const char* what;
      // Computed while the table is built; the loop below just compares, and names the failing
      // case by its text.
      ColorRef got;
      ColorRef expected;
    };
    // HLS values are packed as 0xSSLLHH, each part scaled to 0..255 and truncated. Green has hue
    // 120, so 120 x 255 / 360 = 85 = 0x55, and lightness 127.5, cut to 0x7F. The cut lightness is
    // why the way back gives 254 and not 255. For the highlight, hue 210 gives 148.75, cut to
    // 0x94, and lightness 153 is 0x99. Darkening truncates too: 51 x 93 / 100 = 47.43 becomes 47.
    const Case cases[] = {
        {"hls black", RgbToHls(Rgb(0, 0, 0)), 0x000000},
        {"hls white", RgbToHls(Rgb(255, 255, 255)), 0x00FF00},
        {"hls grey 128", RgbToHls(Rgb(128, 128, 128)), 0x008000},
        // Pure red: 360 degrees stays 360 (only above it is reduced).
        {"hls red", RgbToHls(Rgb(255, 0, 0)), 0xFF7FFF},
        {"hls green", RgbToHls(Rgb(0, 255, 0)), 0xFF7F55},
        {"hls blue", RgbToHls(Rgb(0, 0, 255)), 0xFF7FAA},
        {"hls highlight", RgbToHls(Rgb(51, 153, 255)), 0xFF9994},
        {"rgb grey", HlsToRgb(0x008000), Rgb(128, 128, 128)},
        {"rgb red", HlsToRgb(0xFF7FFF), Rgb(254, 0, 0)},
        {"rgb green", HlsToRgb(0xFF7F55), Rgb(0, 254, 0)},
        {"rgb blue", HlsToRgb(0xFF7FAA), Rgb(0, 0, 254)},
        // 100 + 155 x 50 / 100 = 177.5, truncated.
        {"tint grey", TintColour(Rgb(100, 100, 100), 50, 100), Rgb(177, 177, 177)},
        {"darken", DarkenColour(Rgb(200, 100, 51), 93), Rgb(186, 93, 47)},
        {"darken 78", DarkenColour(Rgb(255, 1, 99), 78), Rgb(198, 0, 77)},
        {"hot fill", HotFillColour(), Rgb(210, 224, 237)},
        {"dropped fill", DroppedFillColour(), Rgb(178, 204, 229)},
        {"menu inner frame", MenuInnerFrameColour(), Rgb(251, 251, 251)},
    };
    for (const Case& c : cases)
      QVERIFY2(c.got == c.expected, qPrintable(QStringLiteral("%1: got %2, expected %3")
                                                  .arg(QLatin1String(c.what))
                                                  .arg(c.got, 6, 16, QLatin1Char('0'))
                                                  .arg(c.expected, 6, 16, QLatin1Char('0'))));
  }

  void dropArrowRowsAndColoursByState() {
    struct Case {
      int state;
      ColorRef frame, fill, arrow;
    };
    // The bits shared by the four cases; each case adds its state bits to them.
    const int base = CDrawButton::kFlat | CDrawButton::kBordered | CDrawButton::kDownArrow;
    // Pressed keeps the highlighted frame but changes the fill and turns the arrow light. Disabled
    // wins over highlighted: frame and fill go back to those of the plain state, and the arrow
    // turns grey.
    const Case cases[] = {
        {base, SysColour(COLOR_BTNSHADOW), SysColour(COLOR_BTNFACE), SysColour(COLOR_BTNTEXT)},
        {base | CDrawButton::kHighlighted, SysColour(COLOR_HIGHLIGHT), HotFillColour(), Rgb(0, 0, 0)},
        {base | CDrawButton::kHighlighted | CDrawButton::kPressed, SysColour(COLOR_HIGHLIGHT),
         DroppedFillColour(), Rgb(240, 240, 240)},
        {base | CDrawButton::kHighlighted | CDrawButton::kDisabled, SysColour(COLOR_BTNSHADOW),
         SysColour(COLOR_BTNFACE), SysColour(COLOR_GRAYTEXT)},
    };
    for (const Case& c : cases) {
      QImage image(40, 22, QImage::Format_RGB32);
      image.fill(Qt::magenta);
      {
        // The painter lives in its own block so that it has finished with the image before the
        // pixels are read.
        QPainter painter(&image);
        // The rectangle covers columns 10 to 26 and rows 0 to 21, which leaves magenta on both
        // sides to show painting that strays out of it.
        CDrawButton(c.state, QRect(10, 0, 17, 22)).Draw(painter);
      }
      // left 10, right 27, top 0, bottom 22: x = 18, y0 = 13.
      for (int i = 0; i < 4; ++i) {
        // Rows are counted upwards from the apex. For i = 0 the arrow is the single pixel x = 18
        // at y = 13; for i = 3 it is the seven pixels 15 to 21 at y = 10.
        const int y = 13 - i;
        // Goes over the whole inside between the frame columns 10 and 26, so a row that is too
        // wide fails as well as one that is too narrow.
        for (int x = 11; x < 26; ++x) {
          const bool onArrow = x >= 18 - i && x <= 18 + i;
          QCOMPARE(At(image, x, y), onArrow ? c.arrow : c.fill);
        }
      }
      QCOMPARE(At(image, 18, 14), c.fill);  // below the apex
      QCOMPARE(At(image, 18, 9), c.fill);   // above the widest row
      QCOMPARE(At(image, 10, 5), c.frame);
      QCOMPARE(At(image, 26, 5), c.frame);
      QCOMPARE(At(image, 15, 0), c.frame);
      QCOMPARE(At(image, 15, 21), c.frame);
      QCOMPARE(At(image, 9, 5), FromQColor(Qt::magenta));
      QCOMPARE(At(image, 27, 5), FromQColor(Qt::magenta));
    }
  }

  void comboFramesHotDroppedDisabled() {
    struct Case {
      bool enabled, hot, dropped;
      ColorRef outer, inner, dropFill;
    };
    // Hot or dropped alone is enough for the highlighted outer frame; the two differ in the drop
    // button's fill. The inner frame takes the window colour while the box is enabled and the
    // button face colour when it is disabled.
    const Case cases[] = {
        {true, false, false, SysColour(COLOR_BTNSHADOW), SysColour(COLOR_WINDOW), SysColour(COLOR_BTNFACE)},
        {true, true, false, SysColour(COLOR_HIGHLIGHT), SysColour(COLOR_WINDOW), HotFillColour()},
        {true, false, true, SysColour(COLOR_HIGHLIGHT), SysColour(COLOR_WINDOW), DroppedFillColour()},
        {false, false, false, SysColour(COLOR_BTNSHADOW), SysColour(COLOR_BTNFACE), SysColour(COLOR_BTNFACE)},
    };
    const int w = 120, h = 22;
    // To the right of this column remain kDropWidth columns for the drop button and one for the
    // outer frame.
    const int innerRight = w - 2 - CComboBoxXP::kDropWidth;  // the inner frame's last column
    for (const Case& c : cases) {
      QImage image(w, h, QImage::Format_RGB32);
      image.fill(Qt::magenta);
      {
        QPainter painter(&image);
        CComboBoxXP::PaintFrame(painter, image.rect(), c.enabled, c.hot, c.dropped);
      }
      // One point or more on each of the four sides, as the sides could be drawn by separate
      // calls.
      for (const QPoint& p : {QPoint(0, 0), QPoint(50, 0), QPoint(0, 10), QPoint(50, h - 1), QPoint(w - 1, 10)})
        QCOMPARE(At(image, p.x(), p.y()), c.outer);
      for (const QPoint& p : {QPoint(1, 1), QPoint(50, 1), QPoint(1, 10), QPoint(50, h - 2), QPoint(innerRight, 10)})
        QCOMPARE(At(image, p.x(), p.y()), c.inner);
      // The selected text's area is left to the default painting.
      QCOMPARE(At(image, 50, 10), FromQColor(Qt::magenta));
      // Row 3 lies inside the button but above its arrow, which takes rows 10 to 13 in a button of
      // this height.
      QCOMPARE(At(image, w - CComboBoxXP::kDropWidth + 2, 3), c.dropFill);
    }
  }

  void menuShadowPattern() {
    const int w = 40, h = 30;
    QImage below(w, h, QImage::Format_RGB32);
    below.fill(QColor(200, 200, 200));
    // The menu starts as a copy of what lies below it, so a pixel the shadow leaves alone still
    // reads 200.
    QImage menu = below;
    DrawMenuShadow(below, menu, w, h);
    // Step k leaves 93 - 5k percent of the colour below: 200 becomes 186, 176, 166 and 156 for k =
    // 0 to 3, so a higher k is darker.
    const auto shade = [](int k) { return Rgb(200 * (93 - 5 * k) / 100, 200 * (93 - 5 * k) / 100, 200 * (93 - 5 * k) / 100); };
    const ColorRef untouched = Rgb(200, 200, 200);
    // Bottom strip: column x = i + 4, rows y = h - 1 - j (where the right
    // strip reaches down into it, its k shows).
    const struct {
      int x;
      int ks[4];  // k for j = 0..3, -1: not drawn
    } bottom[] = {{4, {-1, -1, 0, 0}}, {5, {-1, 0, 1, 1}}, {6, {0, 1, 2, 2}}, {9, {0, 1, 2, 3}},
                  {w - 4, {0, 1, 2, 3}}, {w - 3, {0, 1, 2, 2}}, {w - 2, {-1, 1, 1, 1}}};
    // Column 9 stands for the middle of the strip, where k equals j: the shadow is lightest in the
    // window's last row and darkest next to the menu. The columns from 4 to 6 show how it fades
    // out towards the left corner.
    for (const auto& col : bottom)
      for (int j = 0; j < 4; ++j)
        QVERIFY2(At(menu, col.x, h - 1 - j) == (col.ks[j] < 0 ? untouched : shade(col.ks[j])),
                 qPrintable(QStringLiteral("bottom x=%1 j=%2").arg(col.x).arg(j)));
    // Right strip: column x = w - 1 - i, rows y = j + 4.
    QCOMPARE(At(menu, w - 4, 4), shade(0));
    // Going down the right strip, the column next to the menu darkens by one step per row from row
    // 4, and has reached its full k = 3 by row 15. The columns further out start lower and stop at
    // a lighter step.
    QCOMPARE(At(menu, w - 4, 5), shade(1));
    QCOMPARE(At(menu, w - 4, 6), shade(2));
    QCOMPARE(At(menu, w - 4, 15), shade(3));
    QCOMPARE(At(menu, w - 3, 5), shade(1));
    QCOMPARE(At(menu, w - 3, 6), shade(2));
    QCOMPARE(At(menu, w - 2, 5), shade(0));
    QCOMPARE(At(menu, w - 2, 7), shade(1));
    QCOMPARE(At(menu, w - 1, 5), untouched);
    QCOMPARE(At(menu, w - 1, 6), shade(0));
    QCOMPARE(At(menu, w - 1, h - 7), shade(0));
    // The shadow begins four rows below the window's top, which makes it look shifted down.
    QCOMPARE(At(menu, w - 1, 3), untouched);
    QCOMPARE(At(menu, 10, 10), untouched);  // the menu itself
    // The strips stay inside the window.
    for (const ShadowPixel& p : MenuShadowPixels(w, h)) {
      QVERIFY(p.x >= 4 && p.x < w && p.y >= 4 && p.y < h);
      // These last four columns and rows are the space that the flat menus keep free with their
      // contents margins of 0, 0, 4, 4.
      QVERIFY(p.x >= w - 4 || p.y >= h - 4);
    }
    QVERIFY(GetWindowsVersionClass() < 8);
  }

  void menusOfTheMarkedWindowGetTheFlatLook() {
    MenuLook::InstallMenuHook();
    // The hook is installed for both rounds, so the property on the parent window is the one thing
    // that can make the difference.
    for (const bool marked : {true, false}) {
      QWidget window;
      if (marked) window.setProperty("XPWndProp_MenuXP", 1);
      window.resize(200, 200);
      window.show();
      window.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&window));
      // The window is passed as the parent, which ties the menu to the marked or unmarked window.
      QMenu menu(&window);
      menu.addAction(QStringLiteral("查看文档     (&V)"));
      menu.popup(window.mapToGlobal(QPoint(10, 10)));
      QTRY_VERIFY(menu.isVisible());
      QCOMPARE(menu.contentsMargins(), marked ? QMargins(0, 0, 4, 4) : QMargins());
      QCOMPARE(menu.testAttribute(Qt::WA_TranslucentBackground), marked);
      // The painted menu: the dark outer frame inside the shadow margins.
      const QImage shot = menu.grab().toImage();
      // The left side has no shadow margin, so the frame already stands in column 0.
      if (marked) QCOMPARE(FromQColor(shot.pixelColor(0, 5)), SysColour(COLOR_3DDKSHADOW));
      menu.close();
    }
    MenuLook::RemoveMenuHook();
    // A count of 0 shows that the install above was matched by its removal, so the hook does not
    // stay on for the slots that follow.
    QCOMPARE(MenuLook::UseCount(), 0);
  }

  // The rows fix the order of precedence. Disabled gives 3 whatever else is set; without focus the
  // result is 0 even under the cursor or when selected; with focus, selected (2) goes before hover
  // (1).
  void skinButtonStates_data() {
    QTest::addColumn<bool>("focus");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("hover");
    QTest::addColumn<bool>("disabled");
    QTest::addColumn<int>("state");
    QTest::newRow("nothing") << false << false << false << false << 0;
    QTest::newRow("hover without focus") << false << false << true << false << 0;
    QTest::newRow("selected without focus") << false << true << false << false << 0;
    QTest::newRow("focus") << true << false << false << false << 0;
    QTest::newRow("focus hover") << true << false << true << false << 1;
    QTest::newRow("focus selected") << true << true << true << false << 2;
    QTest::newRow("disabled") << false << false << false << true << 3;
    QTest::newRow("disabled over focus") << true << true << true << true << 3;
  }
  void skinButtonStates() {
    QFETCH(bool, focus);
    QFETCH(bool, selected);
    QFETCH(bool, hover);
    QFETCH(bool, disabled);
    QFETCH(int, state);
    // Starts as true so that a change can be seen: ChooseState clears it for a disabled button and
    // leaves it alone otherwise.
    bool hoverEnabled = true;
    QCOMPARE(SkinButton::ChooseState(focus, selected, hover, disabled, &hoverEnabled), state);
    QCOMPARE(hoverEnabled, !disabled);
  }

  // Disabling the button turns hovering off for good. Leaving with the cursor is only a pause,
  // after which a move brings the hover picture back, but enabling the button again does not
  // restore HoverEnabled.
  void skinButtonHoverAndNeverAgainAfterDisabled() {
    FakeCursorButton button;
    button.resize(40, 28);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QTest::mouseMove(&button, QPoint(5, 5));
    QCOMPARE(button.CurrentState(), int(SkinButton::kHover));
    // The cursor leaves: the next timer tick brings the normal picture back.
    button.inside = false;
    // No mouse event reports the leaving, so the check has to wait until the button's timer has
    // asked CursorInside again.
    QTRY_COMPARE(button.CurrentState(), int(SkinButton::kNormal));
    QVERIFY(!button.Hover());
    button.inside = true;
    QTest::mouseMove(&button, QPoint(6, 6));
    QCOMPARE(button.CurrentState(), int(SkinButton::kHover));
    button.setEnabled(false);
    QCOMPARE(button.CurrentState(), int(SkinButton::kDisabled));
    button.setEnabled(true);
    QTRY_VERIFY(!button.Hover());
    QCOMPARE(button.CurrentState(), int(SkinButton::kNormal));
    // The cursor still counts as inside here, so what keeps the normal picture is the hover switch
    // that disabling turned off. Two different points make sure that real moves arrive.
    QTest::mouseMove(&button, QPoint(7, 7));
    QTest::mouseMove(&button, QPoint(8, 8));
    QCOMPARE(button.CurrentState(), int(SkinButton::kNormal));
    QVERIFY(!button.HoverEnabled());
  }
};

QTEST_MAIN(TestOwnerDrawn)
#include "tst_OwnerDrawn.moc"
