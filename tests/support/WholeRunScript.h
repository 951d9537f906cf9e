#pragma once
// The whole measurement that tst_ScriptedRun and tst_WrittenRun work in the
// real program against the simulator: the standards on rack 1 (the zero
// standard is the carrier liquid) at vials 1 to 3, the sample blank at
// vial 4 and the unknowns from vial 5; the settings beside the logical port
// with the standards' rows, the simulator's solutions, and the script's
// lines from the start-up to the end of the run.
#include <QByteArray>
#include <QString>

namespace wholerun {

inline constexpr double kStandards[4][3] = {{0, 0, 0}, {1, 0.2, 0.5}, {2, 0.4, 1}, {4, 0.8, 2}};
inline constexpr int kSampleBlankVial = 4;
inline constexpr int kFirstUnknownVial = 5;
inline constexpr int kMostUnknowns = 4;
inline constexpr double kUnknowns[kMostUnknowns][3] = {
    {3.1, 0.55, 1.7}, {1.2, 0.35, 0.6}, {2.5, 0.65, 1.2}, {1.6, 0.3, 0.9}};

// The start-up (the instrument initialisation as the analyst starts it),
// the method opened and sent, rack 1's tray with `unknowns` samples from
// vial 5, and the sample blank at vial 4.
inline QByteArray SetUp(int unknowns) {
  return QByteArray(
             "wait-window ASCInitForm\n"
             "click ASCInitForm/btnStart\n"
             "wait-startup\n"
             "answer-file method.met\n"
             "trigger OpenMethodItem\n"
             "trigger SetupBtn\n"
             "click SetupForm/MeasureButton\n"
             "set SetupForm/PageControl Sample settings\n"
             "set SetupForm/ComboBox1 32 Tubes\n"
             "wait-window SampleInfoForm\n"
             "set SampleInfoForm/SampleNumberEdit ") +
         QByteArray::number(unknowns) +
         "\n"
         "click SampleInfoForm/DetailedButton\n"
         "set SampleInfoForm/StartPosEdit 5\n"
         "click SampleInfoForm/Button1\n"
         "click SetupForm/SetBlankButton\n"
         "wait-window SampleBlankForm\n"
         "set SampleBlankForm/CheckList_add S.Blank1\n"
         "set SampleBlankForm/Blank1PosEdit 4\n"
         "click SampleBlankForm/ApplyBtn\n";
}

// Auto from the sample page, to the run's end.
inline constexpr char kAutoRun[] = "trigger SampleBtn\ntrigger AutoStartBtn\nwait-run-end\n";

// The simulator's solutions: the standards, the blank and the first
// `unknowns` unknowns.
inline QByteArray Solutions(int unknowns) {
  QByteArray s = "# rack tray vial  A B C\n";
  const auto row = [&s](int vial, const double (&conc)[3]) {
    s += QStringLiteral("1 1 %1  %2 %3 %4\n").arg(vial).arg(conc[0]).arg(conc[1]).arg(conc[2]).toLatin1();
  };
  for (int i = 1; i < 4; ++i) row(i, kStandards[i]);
  s += QStringLiteral("1 1 %1  0 0 0\n").arg(kSampleBlankVial).toLatin1();
  for (int i = 0; i < unknowns && i < kMostUnknowns; ++i) row(kFirstUnknownVial + i, kUnknowns[i]);
  return s;
}

// The settings beside the logical port: the standards' rows (the zero
// standard without a vial).
inline QByteArray StandardsSettings() {
  QByteArray s = "[Conc]\r\nCount=4\r\n";
  for (int i = 0; i < 4; ++i) {
    s += QStringLiteral("Area_%1=1\r\nDisk_%1=1\r\nCup_%1=%1\r\n").arg(i).toLatin1();
    for (int c = 0; c < 3; ++c) s += QStringLiteral("Conc_%1_%2=%3\r\n").arg(i).arg(c).arg(kStandards[i][c]).toLatin1();
  }
  return s;
}

}  // namespace wholerun
