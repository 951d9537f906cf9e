/*
 * Turns a numeric message code into a text and a box style and hands both to the presenter. The
 * text comes from a table indexed by code, the style from a second table of the same length that
 * is worked out at compile time, so a code selects the same row in both. Code lookups pass a range
 * check first, and a code outside the table still yields a readable text and an error style.
 * Helpers for free text skip the tables and fix caption and style themselves. A deferred variant
 * keeps a set of pending boxes, so repeated requests collapse into one until it comes up.
 */
#include "foundation/MessageTable.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QtGlobal>
#include <utility>
#include <initializer_list>

#include "foundation/ApplicationTitle.h"
#include "foundation/Constants.h"
#include "foundation/Presenter.h"

// Codes that no window shows carry a neutral text of their own.
const std::array<const char*, MessageCount> MessageTable{
    /*   0 */ "Error: Invalid data. Please re-enter!",
    /*   1 */ "Error: Perform wrong command!",
    /*   2 */ "Error: The operation cannot be completed. (Message 2)",
    /*   3 */ "Error: The operation cannot be completed. (Message 3)",
    /*   4 */ "Error: The operation cannot be completed. (Message 4)",
    /*   5 */ "Error: The operation cannot be completed. (Message 5)",
    /*   6 */ "Error: The operation cannot be completed. (Message 6)",
    /*   7 */ "Error: The operation cannot be completed. (Message 7)",
    /*   8 */ "Error: The operation cannot be completed. (Message 8)",
    /*   9 */ "Error: The operation cannot be completed. (Message 9)",
    /*  10 */ "Error: The operation cannot be completed. (Message 10)",
    /*  11 */ "Warning: %s port cannot be used. Please check if the port is being used by other program. ",
    /*  12 */ "Warning: Cannot connect with the instrument. Please check the communication cable!",
    /*  13 */ "Error: The operation cannot be completed. (Message 13)",
    /*  14 */ "Error: The operation cannot be completed. (Message 14)",
    /*  15 */ "Error: The operation cannot be completed. (Message 15)",
    /*  16 */ "Error: The operation cannot be completed. (Message 16)",
    /*  17 */ "Error: The operation cannot be completed. (Message 17)",
    /*  18 */ "Error: The operation cannot be completed. (Message 18)",
    /*  19 */ "Error: The operation cannot be completed. (Message 19)",
    /*  20 */ "Error: The operation cannot be completed. (Message 20)",
    /*  21 */ "Error: The operation cannot be completed. (Message 21)",
    /*  22 */ "Error: The operation cannot be completed. (Message 22)",
    /*  23 */ "Error: The operation cannot be completed. (Message 23)",
    /*  24 */ "Error: The operation cannot be completed. (Message 24)",
    /*  25 */ "Error: The operation cannot be completed. (Message 25)",
    /*  26 */ "Warning: The account is invalid. If you want to use it, please contact the system administrator. ",
    /*  27 */ "Exit Corvane system or not?",
    /*  28 */ "Warning: The file is not saved. Save it or not?",
    /*  29 */ "Error: Word-processor file cannot be created. Please check if the word-processor file can be written.",
    /*  30 */ "Error: Spreadsheet file cannot be created. Please check if the spreadsheet file can be written.",
    /*  31 */ "Error: The exported file goes wrong. The file cannot be created. ",
    /*  32 */ "Error: The printer is not installed correctly and the system cannot print! The following method is recommended:\r\n\r\n* Check in the system's printer settings that the printer is set up, and print a test page.\r\n* Confirm that the printer is switched on and online.\r\n* Remove the printer from the printer settings and add it again with its driver.",
    /*  33 */ "Error: The operation cannot be completed. (Message 33)",
    /*  34 */ "Error: The operation cannot be completed. (Message 34)",
    /*  35 */ "Error: The operation cannot be completed. (Message 35)",
    /*  36 */ "Error: The printing range does not meet the requirements, please re-enter. ",
    /*  37 */ "Warning: All test results will be cleared. Continue or not?",
    /*  38 */ "Error: The operation cannot be completed. (Message 38)",
    /*  39 */ "Error: The operation cannot be completed. (Message 39)",
    /*  40 */ "Warning: You do not have the right to use this function. If you want to know more information, please contact system administrator. ",
    /*  41 */ "Error: The operation cannot be completed. (Message 41)",
    /*  42 */ "Error: The operation cannot be completed. (Message 42)",
    /*  43 */ "Error: The file format is not recognizable. Please confirm again. ",
    /*  44 */ "Error: The operation cannot be completed. (Message 44)",
    /*  45 */ "Error: The operation cannot be completed. (Message 45)",
    /*  46 */ "Error: The operation cannot be completed. (Message 46)",
    /*  47 */ "Error: The operation cannot be completed. (Message 47)",
    /*  48 */ "Error: The operation cannot be completed. (Message 48)",
    /*  49 */ "Error: The operation cannot be completed. (Message 49)",
    /*  50 */ "Error: The operation cannot be completed. (Message 50)",
    /*  51 */ "Error: The operation cannot be completed. (Message 51)",
    /*  52 */ "Error: The operation cannot be completed. (Message 52)",
    /*  53 */ "Error: The operation cannot be completed. (Message 53)",
    /*  54 */ "Error: The operation cannot be completed. (Message 54)",
    /*  55 */ "The system finds lost data file. Restore the lost data now?\r\n\r\n\"Yes\", restore now.\r\n\"No\", lost data.",
    /*  56 */ "Delete the lost data?",
    /*  57 */ "Warning: the instrument has been off or stops the communication.Recreate communication? \r\n\r\n- \"Yes\", Reconnect.\r\n- \"No\", Exit system.\r\n- \"Cancel\", Hide the message.",
    /*  58 */ "Error: The operation cannot be completed. (Message 58)",
    /*  59 */ "Error: The operation cannot be completed. (Message 59)",
    /*  60 */ "Error: The operation cannot be completed. (Message 60)",
    /*  61 */ "Error: The operation cannot be completed. (Message 61)",
    /*  62 */ "Error: The operation cannot be completed. (Message 62)",
    /*  63 */ "Error: The operation cannot be completed. (Message 63)",
    /*  64 */ "Error: The operation cannot be completed. (Message 64)",
    /*  65 */ "The concentration of main solution for auto dilution can not be zero. Please try again!",
    /*  66 */ "Error: The operation cannot be completed. (Message 66)",
    /*  67 */ "Error: The operation cannot be completed. (Message 67)",
    /*  68 */ "Error: The operation cannot be completed. (Message 68)",
    /*  69 */ "Error: The operation cannot be completed. (Message 69)",
    /*  70 */ "Error: The operation cannot be completed. (Message 70)",
    /*  71 */ "Error: The operation cannot be completed. (Message 71)",
    /*  72 */ "Error: The operation cannot be completed. (Message 72)",
    /*  73 */ "Error: The operation cannot be completed. (Message 73)",
    /*  74 */ "Error: The operation cannot be completed. (Message 74)",
    /*  75 */ "Error: The operation cannot be completed. (Message 75)",
    /*  76 */ "Error: The operation cannot be completed. (Message 76)",
    /*  77 */ "Error: The operation cannot be completed. (Message 77)",
    /*  78 */ "Error: The operation cannot be completed. (Message 78)",
    /*  79 */ "Error: The operation cannot be completed. (Message 79)",
    /*  80 */ "Error: The operation cannot be completed. (Message 80)",
    /*  81 */ "Error: The operation cannot be completed. (Message 81)",
    /*  82 */ "Error: The operation cannot be completed. (Message 82)",
    /*  83 */ "Error: The operation cannot be completed. (Message 83)",
    /*  84 */ "Error: The operation cannot be completed. (Message 84)",
    /*  85 */ "Error: The operation cannot be completed. (Message 85)",
    /*  86 */ "Error: The operation cannot be completed. (Message 86)",
    /*  87 */ "Error: The operation cannot be completed. (Message 87)",
    /*  88 */ "Error: The operation cannot be completed. (Message 88)",
    /*  89 */ "Error: The operation cannot be completed. (Message 89)",
    /*  90 */ "Error: The operation cannot be completed. (Message 90)",
    /*  91 */ "Error: The operation cannot be completed. (Message 91)",
    /*  92 */ "Read the SN. failed. And the Default SN. will be used!",
    /*  93 */ "The data format of temperature or humidity is wrong. Please try again!",
    /*  94 */ "Press the stop button by mistake during manually changing samples!",
    /*  95 */ "Offline operation failed!",
    /*  96 */ "Command sending failed!",
    /*  97 */ "Press the stop button by mistake during setting vial position!",
    /*  98 */ "The command of setting vial position is error!",
    /*  99 */ "Error: The operation cannot be completed. (Message 99)",
    /* 100 */ "Error: The operation cannot be completed. (Message 100)",
    /* 101 */ "The difference of two carrier blanks exceed D-value of blank. Please continue the measurement of carrier blank!",
    /* 102 */ "The difference of two carrier blanks less than D-value of blank. Please continue the measurement of standard sample!",
    /* 103 */ "The detection of carrier blanks pass. Please measure sample blank!",
    /* 104 */ "The washing of carrier bland finished. Please measure sample!",
    /* 105 */ "The measurement of standard sample is finished!",
    /* 106 */ "Error: The operation cannot be completed. (Message 106)",
    /* 107 */ "The blank measurement of sample is finished. Please measure the sample!",
    /* 108 */ "Error: The operation cannot be completed. (Message 108)",
    /* 109 */ "Error: The operation cannot be completed. (Message 109)",
    /* 110 */ "No standard sample is set. Please try again!",
    /* 111 */ "Error: The operation cannot be completed. (Message 111)",
    /* 112 */ "Error: The operation cannot be completed. (Message 112)",
    /* 113 */ "Error: The operation cannot be completed. (Message 113)",
    /* 114 */ "The command  of sampling vial position shows error!",
    /* 115 */ "Error: The operation cannot be completed. (Message 115)",
    /* 116 */ "Error: The operation cannot be completed. (Message 116)",
    /* 117 */ "The setting command of carrier liq. solution shows error!",
    /* 118 */ "The stop button is pressed by mistake during sending the command of the first sampling carrier liq.!",
    /* 119 */ "The command of sending the first sampling carrier liq. shows error!",
    /* 120 */ "The stop button is pressed by mistake during waiting for the command returning of the first sampling carrier liq.!",
    /* 121 */ "The waiting for the command returning of the first sampling carrier liq. shows error!",
    /* 122 */ "The stop button is pressed by mistake during sending the command of sampling!",
    /* 123 */ "The command sending of sampling shows error!",
    /* 124 */ "The stop button is pressed by mistake during waiting for the command returning of sampling!",
    /* 125 */ "The waiting for the command of sampling shows error!",
    /* 126 */ "The stop button is pressed by mistake during sending the command of the second sampling carrier liq.!",
    /* 127 */ "The command of sending the second sampling carrier liq. shows error!",
    /* 128 */ "The stop button is pressed by mistake during waiting for the command returning of the second sampling carrier liq.!",
    /* 129 */ "The waiting for the command returning of the second sampling carrier liq. shows error!",
    /* 130 */ "Error: The operation cannot be completed. (Message 130)",
    /* 131 */ "Error: The operation cannot be completed. (Message 131)",
    /* 132 */ "The stop button is pressed by mistake during sending the command of sampling!",
    /* 133 */ "The sending of the command of sampling shows error!",
    /* 134 */ "The stop button is pressed by mistake during waiting for delay time!",
    /* 135 */ "The waiting for the delaying the time shows error!",
    /* 136 */ "The stop button is pressed by mistake during collecting data!",
    /* 137 */ "The collecting of data show error!",
    /* 138 */ "The stop button is pressed by mistake during waiting for the command returning of sampling!",
    /* 139 */ "The waiting for the returning of the command of sampling shows error!",
    /* 140 */ "None of the samples is chosen!",
    /* 141 */ "Error: The operation cannot be completed. (Message 141)",
    /* 142 */ "Error: The operation cannot be completed. (Message 142)",
    /* 143 */ "Error: The operation cannot be completed. (Message 143)",
    /* 144 */ "Error: The operation cannot be completed. (Message 144)",
    /* 145 */ "Error: The operation cannot be completed. (Message 145)",
    /* 146 */ "Error: The operation cannot be completed. (Message 146)",
    /* 147 */ "Error: The operation cannot be completed. (Message 147)",
    /* 148 */ "Error: The operation cannot be completed. (Message 148)",
    /* 149 */ "Error: The operation cannot be completed. (Message 149)",
    /* 150 */ "Error: The operation cannot be completed. (Message 150)",
    /* 151 */ "Error: The operation cannot be completed. (Message 151)",
    /* 152 */ "Error: The operation cannot be completed. (Message 152)",
    /* 153 */ "Error: The operation cannot be completed. (Message 153)",
    /* 154 */ "Error: The operation cannot be completed. (Message 154)",
    /* 155 */ "Error: The operation cannot be completed. (Message 155)",
    /* 156 */ "Error: The operation cannot be completed. (Message 156)",
    /* 157 */ "Error: The operation cannot be completed. (Message 157)",
    /* 158 */ "Error: The operation cannot be completed. (Message 158)",
    /* 159 */ "Error: The operation cannot be completed. (Message 159)",
    /* 160 */ "Error: The operation cannot be completed. (Message 160)",
    /* 161 */ "Error: The operation cannot be completed. (Message 161)",
    /* 162 */ "Error: The operation cannot be completed. (Message 162)",
    /* 163 */ "Error: The operation cannot be completed. (Message 163)",
    /* 164 */ "Error: The operation cannot be completed. (Message 164)",
    /* 165 */ "Error: The operation cannot be completed. (Message 165)",
    /* 166 */ "Error: The operation cannot be completed. (Message 166)",
    /* 167 */ "Error: The operation cannot be completed. (Message 167)",
    /* 168 */ "Error: The operation cannot be completed. (Message 168)",
    /* 169 */ "Error: The operation cannot be completed. (Message 169)",
    /* 170 */ "Error: The operation cannot be completed. (Message 170)",
    /* 171 */ "The range of carrier liq. is 0-4ml. Please try again!",
    /* 172 */ "Error: The operation cannot be completed. (Message 172)",
    /* 173 */ "The number of carrier liq. is error. Please try again!",
    /* 174 */ "Error: The operation cannot be completed. (Message 174)",
    /* 175 */ "Error: The operation cannot be completed. (Message 175)",
    /* 176 */ "Error: The operation cannot be completed. (Message 176)",
    /* 177 */ "Error: The operation cannot be completed. (Message 177)",
    /* 178 */ "Error: The operation cannot be completed. (Message 178)",
    /* 179 */ "The command  of washing sampling needle shows error!",
    /* 180 */ "Error: The operation cannot be completed. (Message 180)",
    /* 181 */ "The repeating times of measurement for standard sample are 1-20times!",
    /* 182 */ "The setting of repeating times for standard sample measurement shows error! Please try again!",
    /* 183 */ "The repeating times of sample measurement are1-20times!",
    /* 184 */ "The setting of repeating times of sample measurement shows error!",
    /* 185 */ "The repeating times of Standard #0 sample measurement are 1-20times!",
    /* 186 */ "The setting of repeating times of Standard #0 sample measurement shows error!",
    /* 187 */ "Error: The operation cannot be completed. (Message 187)",
    /* 188 */ "Error: The operation cannot be completed. (Message 188)",
    /* 189 */ "Error: The operation cannot be completed. (Message 189)",
    /* 190 */ "Error: The operation cannot be completed. (Message 190)",
    /* 191 */ "Error: The operation cannot be completed. (Message 191)",
    /* 192 */ "The time range of sample manually changing  is 1-20seconds. Please try again!",
    /* 193 */ "The time setting of sample  manually changing shows error. Please try again!",
    /* 194 */ "Error: The operation cannot be completed. (Message 194)",
    /* 195 */ "Error: The operation cannot be completed. (Message 195)",
    /* 196 */ "Error: The operation cannot be completed. (Message 196)",
    /* 197 */ "The reading time range is 1-20seconds. Please try again!",
    /* 198 */ "The setting of reading time shows error. Please try again!",
    /* 199 */ "Error: The operation cannot be completed. (Message 199)",
    /* 200 */ "The setting of delay time shows error. Please try again!",
    /* 201 */ "The setting of reading mode shows error!",
    /* 202 */ "The setting of measurement mode shows error!",
    /* 203 */ "The setting of blank D-value shows error. Please try again!",
    /* 204 */ "The interval number should not be zero or negative. Please try again!",
    /* 205 */ "The setting of interval numbers shows error. Please try again!",
    /* 206 */ "The total volume of carrier liq. solution and sample should not exceed 7ml! Please re-set up!",
    /* 207 */ "Without any sample, cannot insert!",
    /* 208 */ "Error: The operation cannot be completed. (Message 208)",
    /* 209 */ "Error: The operation cannot be completed. (Message 209)",
    /* 210 */ "Without any sample, cannot cleanup!",
    /* 211 */ "Error: The operation cannot be completed. (Message 211)",
    /* 212 */ "The setting of filtering coefficient shows error. Please try again!",
    /* 213 */ "The setting of correction coefficient shows error. Please try again!",
    /* 214 */ "Error: The operation cannot be completed. (Message 214)",
    /* 215 */ "The concentration of the sample is so high that the pipes are easily be polluted. Please measure the blank of carrier and wash!",
    /* 216 */ "The interval of blank correction is got. Please measure the blank of the carrier and sample!",
    /* 217 */ "Error: The operation cannot be completed. (Message 217)",
    /* 218 */ "Please first measure the blank of sample and then re-measure the sample!",
    /* 219 */ "Error: The operation cannot be completed. (Message 219)",
    /* 220 */ "Dilution time ranges from 1-20! Please input it again!",
    /* 221 */ "Error: The operation cannot be completed. (Message 221)",
    /* 222 */ "Error: The operation cannot be completed. (Message 222)",
    /* 223 */ "This Sample has been measured ,do you want to delete?",
    /* 224 */ "Cannot insert sample before the measured sample!",
    /* 225 */ "The concentration of standard solution for auto dilute cannot higher than main solution. Please try again!",
    /* 226 */ "Error: The operation cannot be completed. (Message 226)",
    /* 227 */ "Error: The operation cannot be completed. (Message 227)",
    /* 228 */ "Sending lamp current error!",
    /* 229 */ "Flame has not been ignited, continue measuring or not!",
    /* 230 */ "All the sample have been measured completely, change the test tube rack?",
    /* 231 */ "Error: The operation cannot be completed. (Message 231)",
    /* 232 */ "Error: The operation cannot be completed. (Message 232)",
    /* 233 */ "The time of gathering data has been changed, can‘t replace the original data!,",
    /* 234 */ "Save the std. sample curve?",
    /* 235 */ "Error: The operation cannot be completed. (Message 235)",
    /* 236 */ "Error: The operation cannot be completed. (Message 236)",
    /* 237 */ "Please put the sample in and press OK!",
    /* 238 */ "Error: The operation cannot be completed. (Message 238)",
    /* 239 */ "Error: The operation cannot be completed. (Message 239)",
    /* 240 */ "Error: The operation cannot be completed. (Message 240)",
    /* 241 */ "The stop button is pressed by mistake during waiting for the returning of command of push waste!",
    /* 242 */ "The command of sending push waste shows error!",
    /* 243 */ "Error: The operation cannot be completed. (Message 243)",
    /* 244 */ "The setting of scan time shows error. Please try again!",
    /* 245 */ "The scan interval should above 0 times. Please try again!",
    /* 246 */ "The setting of interval range shows error. Please try again!",
    /* 247 */ "Error: The operation cannot be completed. (Message 247)",
};

namespace {

// The one row whose text has a placeholder to fill. MessageText tests for this code rather than
// searching every text for "%s", so a placeholder added to another row would be shown literally.
// If the port message moves to another row, this constant must move with it, and so must its entry
// in the style groups.
constexpr int kPortMessage = 11;

// One style shared by a list of codes, used just while BuildStyles runs. The initializer_list does
// not own its elements: they live as long as the groups array they were written in, so a
// StyleGroup must not be kept beyond that function.
struct StyleGroup {
  // Exactly one button constant and one icon constant, joined with |. These are values within a
  // field, not independent flags: MB_ICONSTOP | MB_ICONQUESTION is 0x10 | 0x20 = 0x30, which reads
  // as MB_ICONWARNING, and MB_OK adds nothing because it is 0.
  unsigned style;
  // Row numbers of MessageTable. Each must lie in 0..247, because BuildStyles uses them directly
  // as indexes into the style array.
  std::initializer_list<int> codes;
};

// Builds the style table in two passes: first every row gets the error style, then the groups
// overwrite the rows they name. A new message therefore needs an entry here just when it is
// something other than a plain error with an OK button. Because the result initializes a constexpr
// table, the whole function has to stay usable in constant evaluation: no QString, no logging, no
// run-time calls.
constexpr std::array<unsigned, MessageCount> BuildStyles() {
  // Every code not named below: OK with the error icon.
  std::array<unsigned, MessageCount> styles{};
  // This pass must come before the groups are applied, or it would wipe their styles. Without it
  // an unnamed row would stay 0, which is a valid style too: an OK box with no icon, easily
  // mistaken for a deliberate choice.
  for (auto& s : styles) s = MB_OK | MB_ICONSTOP;
  // Exceptions to the default, gathered by style. The button set decides which answers a caller
  // can receive, so moving a code to another group can change the answers its callers must handle.
  // For example code 28 gets 0x3 | 0x20 = 0x23 and can answer Yes, No or Cancel, while code 27
  // gets 0x1 | 0x20 = 0x21 and can answer OK or Cancel. For the step pairs, code 118 gets 0x40,
  // and code 119, named in no group, keeps 0x10.
  const StyleGroup groups[] = {
      {MB_OKCANCEL | MB_ICONSTOP, {11}},
      {MB_OK | MB_ICONSTOP | MB_DEFBUTTON2, {12}},
      {MB_OKCANCEL | MB_ICONQUESTION, {27, 37}},
      {MB_YESNOCANCEL | MB_ICONQUESTION, {28}},
      {MB_YESNO | MB_ICONQUESTION, {230, 234}},
      {MB_OK | MB_ICONWARNING,
       {26, 92, 93, 101, 110, 140, 179, 206, 207, 210, 215, 218, 224}},
      {MB_OKCANCEL | MB_ICONWARNING, {56, 192, 197, 223}},
      {MB_YESNOCANCEL | MB_ICONWARNING, {57}},
      {MB_YESNO | MB_ICONWARNING, {55, 229, 237}},
      // The "stop pressed" halves of the measurement step pairs (118/119 ...)
      // are notes; their "command failed" halves keep the error icon.
      {MB_OK | MB_ICONINFORMATION,
       {94, 97, 102, 103, 104, 105, 107, 118, 120, 122, 124, 126, 128, 132, 134, 136, 138, 216,
        241, 242}},
  };
  // Later groups win: a code listed twice would silently take the style of the last group naming
  // it, so keep each code in a single group. A code outside the table cannot slip through, since
  // an out-of-range index is not allowed in constant evaluation and the build stops here.
  for (const auto& g : groups)
    for (int code : g.codes) styles[static_cast<size_t>(code)] = g.style;
  // Returned by value, so nothing in the result refers back to the local groups.
  return styles;
}

// Declaring the table constexpr forces BuildStyles to run during compilation. The styles are thus
// ready before any static object is constructed, there is no start-up cost, and reading them from
// several threads needs no lock.
constexpr std::array<unsigned, MessageCount> kStyles = BuildStyles();

// The guard for both tables. Callers hold the code as a signed int, so the lower bound matters as
// much as the upper: -1 converted to size_t would become a huge index, and operator[] of
// std::array does not promise a check. 0 and 247 pass, -1 and 248 do not.
bool ValidCode(int code) { return code >= 0 && code < MessageCount; }

}  // namespace

// Looks the style up without needing the text, so a caller can combine a code's style with wording
// of its own through ShowMessageText.
unsigned MessageStyle(int code) {
  // The range test has to come before the cast. The fallback is the same 0x10 that BuildStyles
  // gives unnamed rows, so an unknown code looks like an ordinary error. Code 57 gives 0x3 | 0x30
  // = 0x33; code 248 gives 0x10.
  return ValidCode(code) ? kStyles[static_cast<size_t>(code)] : unsigned{MB_OK | MB_ICONSTOP};
}

// Builds a fresh string on each call, so filling in the argument never touches the shared table.
// An argument given with a code other than the port message is ignored without notice, which lets
// ShowMessageByCode pass its argument on unconditionally.
QString MessageText(int code, const QString& argument) {
  // Code 300 comes back as "Error: Unknown message code 300." and the argument is dropped.
  // Returning a text instead of an empty string means the box built from it still tells the user
  // which number was asked for.
  if (!ValidCode(code))
    return QStringLiteral("Error: Unknown message code %1.").arg(code);
  // The decoding has to match the encoding of the table: code 233 contains a typographic quotation
  // mark outside ASCII, which would come out as several wrong characters if the bytes were read as
  // Latin-1.
  QString text = QString::fromUtf8(MessageTable[static_cast<size_t>(code)]);
  // With "COM3" as the argument the text begins "Warning: COM3 port cannot be used." With the
  // default empty argument the marker simply disappears, leaving two spaces between "Warning:" and
  // "port".
  if (code == kPortMessage) {
    // Finds the first marker, at index 9 in the present text, right after "Warning: ". A single
    // replacement of its two characters follows and the result is not scanned again, so an
    // argument that itself contains "%s" or "%1" shows up unchanged. If the text is ever reworded
    // without a marker, indexOf gives -1 and the message is shown without the port name.
    const qsizetype at = text.indexOf(QLatin1String("%s"));
    if (at >= 0) text.replace(at, 2, argument);
  }
  // Line breaks stored in the table, such as the "\r\n" in codes 32, 55 and 57, are passed on as
  // they are.
  return text;
}

// Fetches text and style for the same code and shows them together. The set of possible answers
// follows from the style, not from this function: code 55 (0x34) is answered with IDYES or IDNO,
// so comparing its result with IDOK would never match. Look the code up in the style groups before
// testing the result.
int ShowMessageByCode(int code, const QString& argument) {
  // Handled apart from the normal path because the answer must be replaced, not just the text. The
  // warning in the log keeps a trace of the bad number even after the user has closed the box.
  if (!ValidCode(code)) {
    qWarning("ShowMessageByCode: unknown message code %d", code);
    ShowMessageText(MessageText(code), MessageStyle(code));
    // The box above has only an OK button, so its own answer could be IDOK, which a caller would
    // read as consent. With code 248, for instance, the user presses OK (1) and the caller still
    // receives IDCANCEL (2). A caller that waits for IDYES or IDOK then does not go ahead.
    return IDCANCEL;
  }
  // The pressed button is returned untouched, so the caller sees exactly what the presenter
  // answered.
  return ShowMessageText(MessageText(code, argument), MessageStyle(code));
}

// The common path for numbered messages and for free text that needs a question or another button
// set. No range check applies here: the style goes to the presenter as given, so the caller must
// supply a valid combination.
int ShowMessageText(const QString& text, unsigned style) {
  // The title is fetched on the calling thread, before PresentMessage switches to the GUI thread,
  // so ApplicationTitle() can run on a worker when the message comes from one.
  return PresentMessage(text, ApplicationTitle(), style);
}

// Returns nothing because OK is the sole button and there is no choice to report. It still blocks
// until the box is answered, so code after the call runs with the box already gone; PostError is
// the variant that does not wait.
void ShowError(const QString& text) {
  PresentMessage(text, QString::fromUtf8(_Error), MB_OK | MB_ICONWARNING);
}

// Differs from ShowError in the icon alone, 0x10 against 0x30, which is also the style that
// unnamed message codes get.
void ShowStopError(const QString& text) {
  PresentMessage(text, QString::fromUtf8(_Error), MB_OK | MB_ICONSTOP);
}

// Takes its caption from a different constant than the two error helpers, so a notice is not
// headed as an error.
void ShowInfo(const QString& text) {
  PresentMessage(text, QString::fromUtf8(_Prompt), MB_OK | MB_ICONINFORMATION);
}

// Records the request, queues a call and returns at once, before any box is visible; the caller
// gets no answer and must not rely on the user having read the text. A null context shows nothing
// at all, since there is no owner whose lifetime could decide about the box. Typing five wrong
// characters before control returns to the event loop, each giving the same text for the same
// editor, produces one box; a different text or a different context gets its own.
void PostError(QObject* context, const QString& text) {
  if (!context) return;
  // Boxes waiting, by the address of their context and their text; only
  // the GUI thread posts and shows them.
  static QSet<std::pair<quintptr, QString>> waiting;
  // The address serves purely as a number for comparison and is never turned back into a pointer,
  // so the key stays usable after the object is destroyed. Whether the object still exists is
  // decided by the guard below.
  const std::pair<quintptr, QString> key{reinterpret_cast<quintptr>(context), text};
  // Leaving here drops the repeat entirely; it does not delay or renew the box already queued.
  if (waiting.contains(key)) return;
  // Entered before the call is queued, so that a second request made before the event loop runs
  // finds it. Each entry needs the matching removal in the queued call, otherwise this text would
  // stay blocked for this context for the rest of the run.
  waiting.insert(key);
  // QPointer turns null by itself when the object is destroyed, which a raw pointer captured by
  // the lambda would not do. Both guard and key are captured by value because these locals are
  // gone by the time the call runs; the static set needs no capture.
  QPointer<QObject> guard(context);
  // Queued on the application, so the entry is removed even when `context`
  // went first.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [guard, key] {
        // Removed before the box opens, not after. ShowError runs a nested event loop until the
        // box is closed, and with the entry still present the same text raised during that time
        // would be lost instead of queued. Removal also comes before the guard test, so a box
        // dropped for a dead context leaves no entry behind.
        waiting.remove(key);
        // The text comes from the lambda's own copy of the key, so it does not depend on the set
        // entry just removed or on the string the poster passed in.
        if (guard) ShowError(key.second);
      },
      Qt::QueuedConnection);
}
