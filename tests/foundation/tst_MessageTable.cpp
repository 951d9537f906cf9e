// The message table: every code's box style, caption and answers through the
// presenter, the port name in message 11, the texts, and the small routines.
#include <QTest>
#include <atomic>
#include <thread>

#include "foundation/ApplicationTitle.h"
#include "foundation/Constants.h"
#include "foundation/MessageTable.h"
#include "support/ScriptedPresenter.h"

using CodeList = QList<int>;

// Each test that shows a box first builds a ScriptedPresenter of its own. The message functions
// are not handed it, yet their boxes are recorded in its Messages() and its queued answers come
// back as their return values. The tests then compare style, caption and text with what was
// recorded.
class MessageTableTest : public QObject {
  Q_OBJECT
 private slots:
  // captionIsTheCurrentApplicationTitle() changes the title for the whole process; without this
  // reset the tests that expect the caption "Corvane" would depend on the order of the tests.
  void cleanup() { SetApplicationTitle(QString::fromUtf8(_AppTitle)); }

  // Each group of codes with the box it must show.  Codes named in no group
  // are checked against OK + error icon.
  void styles_data() {
    // The style is a sum of Windows message box flags: the last hex digit chooses the buttons, the
    // one before it the icon, and 0x100 makes the second button the default. So 0x24 is Yes and No
    // (4) with the question icon (0x20).
    QTest::addColumn<unsigned>("style");
    QTest::addColumn<CodeList>("codes");
    QTest::newRow("OK, error") << 0x10u << CodeList{0, 1, 29, 30, 31, 32, 36, 40, 43, 65, 95, 96, 98, 117,
        171, 173, 181, 182, 183, 184, 185, 186, 193, 198, 200, 201, 202, 203, 204, 205, 212, 213, 220, 225,
        228, 233, 244, 245, 246, 114, 119, 121, 123, 125, 127, 129, 133, 135, 137, 139};
    QTest::newRow("OK Cancel, error") << 0x11u << CodeList{11};
    QTest::newRow("OK, error, second default") << 0x110u << CodeList{12};
    QTest::newRow("OK Cancel, question") << 0x21u << CodeList{27, 37};
    QTest::newRow("Yes No Cancel, question") << 0x23u << CodeList{28};
    QTest::newRow("Yes No, question") << 0x24u << CodeList{234, 230};
    QTest::newRow("OK, warning") << 0x30u
        << CodeList{26, 92, 93, 101, 110, 140, 206, 207, 210, 215, 218, 224, 179};
    QTest::newRow("OK Cancel, warning") << 0x31u << CodeList{56, 192, 197, 223};
    QTest::newRow("Yes No Cancel, warning") << 0x33u << CodeList{57};
    QTest::newRow("Yes No, warning") << 0x34u << CodeList{55, 229, 237};
    QTest::newRow("OK, information") << 0x40u << CodeList{94, 97, 102, 103, 104, 105, 107, 216, 242,
        118, 120, 122, 124, 126, 128, 132, 134, 136, 138, 241};
    QTest::newRow("unnamed codes") << 0x10u << CodeList{2, 10, 13, 58, 99, 100, 106, 130, 131, 247};
  }
  void styles() {
    QFETCH(unsigned, style);
    QFETCH(CodeList, codes);
    ScriptedPresenter presenter;
    for (int code : codes) {
      ShowMessageByCode(code);
      // One presenter serves all codes of the row, so the box just shown is the last one in its
      // list.
      const auto shown = presenter.Messages().last();
      // The row name covers many codes, so the failure text has to say which one was wrong.
      QVERIFY2(shown.style == style, qPrintable(QString("code %1 style 0x%2").arg(code).arg(shown.style, 0, 16)));
      QCOMPARE(shown.caption, QString("Corvane"));
      QCOMPARE(shown.text, MessageText(code));
    }
  }

  void answers_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("answer");
    // The column was declared as int and Qt Test insists on that very type, hence the braces
    // around the constants.
    QTest::newRow("27 OK") << 27 << int{IDOK};
    QTest::newRow("27 Cancel") << 27 << int{IDCANCEL};
    QTest::newRow("28 Yes") << 28 << int{IDYES};
    QTest::newRow("28 No") << 28 << int{IDNO};
    QTest::newRow("28 Cancel") << 28 << int{IDCANCEL};
    QTest::newRow("57 No") << 57 << int{IDNO};
    QTest::newRow("55 Yes") << 55 << int{IDYES};
    QTest::newRow("230 No") << 230 << int{IDNO};
    QTest::newRow("0 OK") << 0 << int{IDOK};
  }
  void answers() {
    QFETCH(int, code);
    QFETCH(int, answer);
    ScriptedPresenter presenter;
    // The answer must be queued first, because ShowMessageByCode() returns only once the box is
    // answered.
    presenter.QueueAnswer(answer);
    QCOMPARE(ShowMessageByCode(code), answer);
  }

  void exitQuestion() {
    ScriptedPresenter presenter;
    presenter.QueueAnswer(IDCANCEL);
    QCOMPARE(ShowMessageByCode(27), IDCANCEL);
    const auto shown = presenter.Messages().constFirst();
    QCOMPARE(shown.text, QString("Exit Corvane system or not?"));
    QCOMPARE(shown.style, unsigned{MB_OKCANCEL | MB_ICONQUESTION});
    QCOMPARE(shown.caption, QString("Corvane"));
  }

  void portNameGoesIntoMessage11_data() {
    QTest::addColumn<QString>("argument");
    QTest::newRow("port") << "COM3";
    // The argument is put in as plain text; if it were used as a format, "%s" or "%n" would read
    // or write through arguments that do not exist.
    QTest::newRow("format characters stay literal") << "%s%d%n%%";
    // With no argument the gap stays empty and the message is still shown, with two blanks after
    // "Warning:".
    QTest::newRow("none") << QString();
  }
  void portNameGoesIntoMessage11() {
    QFETCH(QString, argument);
    ScriptedPresenter presenter;
    ShowMessageByCode(11, argument);
    const auto shown = presenter.Messages().constFirst();
    QCOMPARE(shown.text, "Warning: " + argument +
                             " port cannot be used. Please check if the port is being used by other program. ");
    QCOMPARE(shown.style, unsigned{MB_OKCANCEL | MB_ICONSTOP});
  }

  void otherCodesIgnoreTheArgument() {
    ScriptedPresenter presenter;
    // Message 0 has no place for an argument, so neither the port name nor the "%s" may show up in
    // its text.
    ShowMessageByCode(0, "COM3 %s");
    QCOMPARE(presenter.Texts(), QStringList{"Error: Invalid data. Please re-enter!"});
  }

  // Only message 11 takes an argument; no other text may look like a format.
  void onlyMessage11HasAPlaceholder() {
    // Walks the whole table, so a new message that is empty or holds a percent sign fails here. A
    // percentage in a text would need this rule changed first.
    for (int code = 0; code < MessageCount; ++code) {
      const QString text = QString::fromUtf8(MessageTable[static_cast<size_t>(code)]);
      QVERIFY2(!text.isEmpty(), qPrintable(QString::number(code)));
      QCOMPARE(text.count('%'), code == 11 ? 1 : 0);
    }
  }

  void textsAsShipped() {
    // The texts are compared character by character, with their doubled blanks, the missing blank
    // before "Recreate" and the comma that ends message 233. Tidying a message therefore means
    // changing it here too.
    QCOMPARE(MessageText(55), QString("The system finds lost data file. Restore the lost data now?\r\n\r\n"
                                      "\"Yes\", restore now.\r\n\"No\", lost data."));
    QCOMPARE(MessageText(57), QString("Warning: the instrument has been off or stops the communication."
                                      "Recreate communication? \r\n\r\n- \"Yes\", Reconnect.\r\n"
                                      "- \"No\", Exit system.\r\n- \"Cancel\", Hide the message."));
    QCOMPARE(MessageText(233), QString::fromUtf8("The time of gathering data has been changed, can\u2018t "
                                                 "replace the original data!,"));
    QCOMPARE(MessageText(31), QString("Error: The exported file goes wrong. The file cannot be created. "));
    QCOMPARE(MessageText(114), QString("The command  of sampling vial position shows error!"));
    QCOMPARE(MessageText(246), QString("The setting of interval range shows error. Please try again!"));
  }

  void codeOutsideTheTableIsNeverAConfirmation() {
    ScriptedPresenter presenter;
    // OK is queued on purpose: the result must be IDCANCEL whatever the user presses, so a caller
    // that tests for IDOK does not go ahead on an unknown code.
    presenter.QueueAnswer(IDOK);
    QCOMPARE(ShowMessageByCode(248), IDCANCEL);
    QCOMPARE(ShowMessageByCode(-1), IDCANCEL);
    // Both bad codes still show a box, so the user sees that something went wrong; for 248 the
    // number is in the text.
    QCOMPARE(presenter.Messages().size(), 2);
    QCOMPARE(presenter.Messages().constFirst().style, unsigned{MB_OK | MB_ICONSTOP});
    QVERIFY(presenter.Messages().constFirst().text.contains("248"));
  }

  void errorAndInfoBoxes() {
    ScriptedPresenter presenter;
    ShowError("Injector valve open fail!");
    ShowInfo("Done");
    const auto shown = presenter.Messages();
    QCOMPARE(shown.size(), 2);
    // ShowError() and ShowInfo() have fixed captions and do not use the application title, unlike
    // the boxes shown by code.
    QCOMPARE(shown[0].caption, QString("Error"));
    // The box captioned "Error" has the warning icon (0x30), not the error icon (0x10) of the
    // coded messages.
    QCOMPARE(shown[0].style, 0x30u);
    QCOMPARE(shown[0].text, QString("Injector valve open fail!"));
    QCOMPARE(shown[1].caption, QString("Information"));
    QCOMPARE(shown[1].style, 0x40u);
  }

  void captionIsTheCurrentApplicationTitle() {
    ScriptedPresenter presenter;
    // Set after the presenter exists and before any box is shown: the caption is taken from the
    // title at the time of the call.
    SetApplicationTitle("Corvane - run1.afd");
    presenter.QueueAnswer(IDYES);
    QCOMPARE(ShowMessageText("Text", MB_YESNO | MB_ICONQUESTION), IDYES);
    ShowMessageByCode(0);
    QCOMPARE(presenter.Messages()[0].caption, QString("Corvane - run1.afd"));
    QCOMPARE(presenter.Messages()[0].style, unsigned{MB_YESNO | MB_ICONQUESTION});
    QCOMPARE(presenter.Messages()[1].caption, QString("Corvane - run1.afd"));
  }

  // The link watchdog asks message 57 from its own thread.
  void askedFromAWorkerThread() {
    ScriptedPresenter presenter;
    presenter.QueueAnswer(IDNO);
    // Starts at 0, which no button returns, so the wait below can tell "not answered yet" from any
    // answer.
    std::atomic<int> answer{0};
    std::thread worker([&] { answer = ShowMessageByCode(57); });
    // The wait handles events on this thread, which a plain join() would not do; a box handed over
    // by the worker can then be served here. After ten seconds without the answer the test fails.
    QTRY_COMPARE_WITH_TIMEOUT(answer.load(), IDNO, 10000);
    worker.join();
    // Read after join(), when the worker can no longer be adding to the list.
    QCOMPARE(presenter.Messages().constFirst().style, unsigned{MB_YESNOCANCEL | MB_ICONWARNING});
  }
};

QTEST_MAIN(MessageTableTest)
#include "tst_MessageTable.moc"
