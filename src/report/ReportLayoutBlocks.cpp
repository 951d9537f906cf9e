// The blocks of the side-by-side report: measurement information, working
// parameters, calibration curves and the table of results.
#include <QPainter>
#include <QTreeWidget>
#include <cmath>
#include <cstring>
#include <iterator>

#include "controls/TMyPlot.h"
#include "core/Calibration.h"
#include "core/FormatFloat.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/WindowRoutines.h"
#include "foundation/Constants.h"
#include "report/PrintRange.h"
#include "report/ReportLayout.h"
#include "report/ReportPrintRun.h"
#include "report/ReportTexts.h"
#include "report/ResultCellTexts.h"

namespace {

QString RpText(const char* text) { return QString::fromUtf8(text); }

QString RpWithArg(const char* pattern, const QString& value) {
  return RpText(pattern).replace(QLatin1String("%s"), value);
}

QString RpWithTwoArgs(const char* pattern, int first, int second) {
  QString text = RpText(pattern);
  const int at = text.indexOf(QLatin1String("%s"));
  if (at >= 0) text.replace(at, 2, QString::number(first));
  const int next = text.indexOf(QLatin1String("%s"), at >= 0 ? at + QString::number(first).size() : 0);
  if (next >= 0) text.replace(next, 2, QString::number(second));
  return text;
}

constexpr int kRpMercury = 8;
constexpr int kRpLastElement = 10;

bool RpChannelSelected(Method& method, int channel) {
  switch (channel) {
    case 0: return method.PrintParams.AData_Print != 0;
    case 1: return method.PrintParams.BData_Print != 0;
    case 2: return method.PrintParams.CData_Print != 0;
    default: return false;
  }
}

bool RpChannelHasElement(Method& method, int channel) {
  return method.ChannelParams.Element[channel] <= kRpLastElement;
}

QString RpElementList(Method& method) {
  static const char* const prefixes[3] = {_rpChannelA, _rpChannelB, _rpChannelC};
  QString text;
  for (int ch = 0; ch < 3; ++ch)
    if (RpChannelSelected(method, ch) && RpChannelHasElement(method, ch))
      text += RpText(prefixes[ch]) + ElementSymbolText(method.ChannelParams.Element[ch]);
  return text;
}

QString RpLampCurrentList(Method& method) {
  static const char* const captions[3] = {_rpALampCaption, _rpBLampCaption, _rpCLampCaption};
  QString text;
  for (int ch = 0; ch < 3; ++ch) {
    if (!RpChannelSelected(method, ch)) continue;
    const int aux = method.ChannelParams.Element[ch] == kRpMercury ? 0 : method.LampParams.AuxCurrent[ch];
    text += RpWithTwoArgs(captions[ch], method.LampParams.MainCurrent[ch], aux);
  }
  return text;
}

QString RpStockList(Method& method) {
  static const char* const prefixes[3] = {_rpChannelA1, _rpChannelB1, _rpChannelC1};
  QString text;
  for (int ch = 0; ch < 3; ++ch)
    if (RpChannelSelected(method, ch) && RpChannelHasElement(method, ch))
      text += RpText(prefixes[ch]) + FormatFloat("0.0000", method.StockParams.OrigConc[ch]);
  return text;
}

// Clears, in the method's selections, the channels that channel
// configuration `config` lacks.
void RpClearMissingChannels(Method& method, int config) {
  PRINT_PARAMS& print = method.PrintParams;
  uint8_t* selections[3] = {&print.AData_Print, &print.BData_Print, &print.CData_Print};
  bool keep[3] = {true, true, true};
  switch (config) {
    case 0: keep[1] = keep[2] = false; break;
    case 1: keep[0] = keep[2] = false; break;
    case 2: keep[0] = keep[1] = false; break;
    case 3: keep[2] = false; break;
    case 4: keep[1] = false; break;
    case 5: keep[0] = false; break;
    default: break;
  }
  for (int ch = 0; ch < 3; ++ch)
    if (!keep[ch]) *selections[ch] = 0;
}

// Single-channel layout: the channel's prefix and element symbol (empty
// without an element), and its main and auxiliary lamp currents as stored.
QString RpChannelElement(Method& method, int channel) {
  static const char* const prefixes[3] = {_rpChannelA1, _rpChannelB1, _rpChannelC1};
  return RpChannelHasElement(method, channel)
             ? RpText(prefixes[channel]) + ElementSymbolText(method.ChannelParams.Element[channel])
             : QString();
}

QString RpChannelLampCurrents(Method& method, int channel) {
  static const char* const captions[3] = {_rpALampCaption1, _rpBLampCaption1, _rpCLampCaption1};
  const LAMP_PARAMS& lamp = method.LampParams;
  return RpWithTwoArgs(captions[channel], lamp.MainCurrent[channel], lamp.AuxCurrent[channel]);
}

bool RpStandardInFit(Measurement& measurement, int index) {
  const SAMPLE_DOFIT* flag = measurement.StdDeleteList.GetItems(index);
  return flag && flag->Value == 0;
}

}  // namespace

void ReportLayout::InfoBlock() {
  if (!Skips(kInfoBlock, kHeading)) Heading(kInfoBlock, _MeasureInfo, 0);
  const REPORT_INFO& info = method_.ReportInfo;
  constexpr int kRows = 7;
  for (int row = 0; row < kRows; ++row) {
    if (Skips(kInfoBlock, row)) continue;
    BreakIfRowDoesNotFit(kInfoBlock, row);
    Line(left_, y_, right_, y_);
    switch (row) {
      case 0:
        FourCells(RpText(_rpReportNum), info.GetReportNum(), RpText(_rpInstNum), info.GetInstNum());
        break;
      case 1:
        FourCells(RpText(_rpTemperature), RpWithArg(_HJTemp, FormatFloat("0.0", info.Temperature)),
                  RpText(_rpHumidity), FormatFloat("0.0", info.Humidity) + QStringLiteral(" %"));
        break;
      case 2: TwoCells(RpText(_rpSampleType), info.GetSampleType()); break;
      case 3: TwoCells(RpText(_rpSampleSource), info.GetSampleSource()); break;
      case 4: TwoCells(RpText(_rpSamplePretreatment), info.GetSamplePretreatment()); break;
      case 5: TwoCells(RpText(_rpConsignorSection), info.GetConsignorSection()); break;
      default: TwoCells(RpText(_rpMeasureSection), info.GetMeasureSection()); break;
    }
    Line(right_, y_, right_, y_ + step_);
    y_ += step_;
  }
  if (Skips(kInfoBlock, kRows)) return;
  Line(left_, y_, right_, y_);
  y_ += step_;
}

void ReportLayout::ParamBlock() {
  if (!Skips(kParamBlock, kHeading)) Heading(kParamBlock, _rpWorkingParam, 0);
  const SAMPLING_PARAMS& sampling = method_.SamplingParams;
  const MEASURE_PARAMS& measure = method_.MeasureParams;
  const bool autoStd = method_.StockParams.IsAutoStd != 0;
  constexpr int kRows = 11;
  for (int row = 0; row < kRows; ++row) {
    if (Skips(kParamBlock, row)) continue;
    BreakIfRowDoesNotFit(kParamBlock, row);
    Line(left_, y_, right_, y_);
    switch (row) {
      case 0:
        FourCells(RpText(_rpAtomTemp), QString::number(sampling.Temperature), RpText(_rpNegVoltage),
                  FormatFloat("0.00", method_.LampParams.HV));
        break;
      case 1:
        TwoCells(RpText(_rpElement), channel_ >= 0 ? RpChannelElement(method_, channel_) : RpElementList(method_));
        break;
      case 2:
        TwoCells(RpText(_rpLampCurrent),
                 channel_ >= 0 ? RpChannelLampCurrents(method_, channel_) : RpLampCurrentList(method_));
        break;
      case 3:
        FourCells(RpText(_rpGas), QString::number(sampling.GasAmt), RpText(_rpPBGas),
                  QString::number(sampling.PBGasAmt));
        break;
      case 4:
        FourCells(RpText(_rpFirstHCl), FormatFloat("0.0", sampling.HClFirsAmt), RpText(_rpSecondHCl),
                  FormatFloat("0.0", sampling.HClSecondAmt));
        break;
      case 5:
        if (channel_ >= 0)
          FourCells(RpText(_rpSampling), FormatFloat("0.0", sampling.SampleAmt), RpText(_rpWashHCl),
                    sampling.IsClena ? FormatFloat("0.0", sampling.HClCleanAmt) : RpText(_rpCleanProce));
        else
          FourCells(RpText(_rpSampling), FormatFloat("0.0", sampling.SampleAmt), QString(), QString());
        break;
      case 6:
        FourCells(RpText(_rpSamplingMethod), RpText(measure.IsASC == 1 ? _rpAutoSampling : _rpManualSampling),
                  RpText(_rpMeasureMode), RpText(_rpCurve));
        break;
      case 7:
        // The read mode the method really uses (peak height or area).
        FourCells(RpText(_rpReadMode), RpText(measure.ReadType == 1 ? SignalKindNames[1] : _rpArea),
                  channel_ >= 0 ? RpText(_rpSamplingTime) : QString(),
                  channel_ >= 0 ? QString::number(measure.PushTime) : QString());
        break;
      case 8:
        FourCells(RpText(_rpDelayTime), FormatFloat("0.0", measure.DelayTime), RpText(_rpReadTime),
                  QString::number(measure.ReadTime));
        break;
      case 9:
        FourCells(RpText(_rpBlank), FormatFloat("0.0", measure.BlankLimit), RpText(_rpAutoMade),
                  RpText(method_.StockParams.IsAutoStd == 1 ? _rpYes : _rpNo));
        break;
      default:
        FourCells(RpText(_Measurementmode), RpText(autoStd ? _Autodilution : _Singlepointmeasurement), RpText(_OrigConc),
                  autoStd ? RpStockList(method_) : RpText(_None));
        break;
    }
    Line(right_, y_, right_, y_ + step_);
    y_ += step_;
    Line(left_, y_, right_, y_);
  }
  if (Skips(kParamBlock, kRows)) return;
  y_ += step_;
}

void ReportLayout::CurveBlock() {
  const int plotH = (bottom_ - top_ - 7 * step_) / 3;
  if (!Skips(kCurveBlock, kHeading)) Heading(kCurveBlock, _rpCurve, plotH);
  // Channels the configuration lacks are dropped for good: the result table
  // below and the saved settings see the cleared selections.
  RpClearMissingChannels(method_, method_.ChannelParams.ChannelConfig);
  for (int ch = 0; ch < 3; ++ch)
    if (RpChannelSelected(method_, ch) && !Skips(kCurveBlock, ch)) CurveBand(ch, plotH);
}

// The band's item is its channel in the side-by-side layout, 0 in the
// single-channel one.
void ReportLayout::CurveBand(int channel, int plotH) {
  const int item = channel_ >= 0 ? 0 : channel;
  if (!ResumesAt(kCurveBlock, item) && y_ + step_ + plotH > bottom_) PageBreak(kCurveBlock, item);
  const int w = right_ - left_;
  const QRect band(QPoint(left_, y_), QPoint(right_, y_ + plotH));  // right and bottom exclusive
  const int plotRight = right_ - w / 3;
  SetFontSize(10);
  if (measuring_) {
    y_ = static_cast<int>(std::trunc(y_ + 1.5 * step_ + plotH));
    return;
  }
  const ReportCurveFrame frame = CurveFrames ? CurveFrames(channel) : ReportCurveFrame{};
  QString labelFormat;
  if (frame.Plot) {
    const TFormBorderStyle border = frame.Plot->BorderStyle();
    frame.Plot->SetBorderStyle(bsNone);
    canvas_.save();
    frame.Plot->PrintTo(canvas_, TRect(left_, y_, plotRight, y_ + plotH));
    canvas_.restore();
    frame.Plot->SetBorderStyle(border);
    labelFormat = frame.Plot->LeftAxis()->LabelFormat();
  }
  SetBrushWhite();
  const int x0 = left_ + 2 * TextWidth(labelFormat);
  // Below the plot's top title (two lines of the body font).
  TextOut(x0, y_ + 2 * TextHeight(), RpWithArg(_R2Fmt, FormatFloat("0.00000", method_.CurveCorrelation[channel])));
  TextOut(x0, band.top(),
          RpChannelHasElement(method_, channel) ? ElementSymbolText(method_.ChannelParams.Element[channel])
                                                : QString());
  SetBrushClear();
  SetFontSize(10);
  const QString equation = RpText(_rpEquation) + CurveEquationText(method_, channel);
  TextOut(left_ + (plotRight - left_ - TextWidth(equation)) / 2, y_ + plotH, equation);

  // The standards in the right third; an excluded standard shows its first
  // column only.  No rules and no page break: a long list runs on.
  if (QTreeWidget* list = frame.ListView) {
    const int tableLeft = left_ + 2 * (w / 3);
    const int m = list->columnCount();
    if (m > 0) {
      const int tw = (right_ - tableLeft) / m;
      int top = y_;
      if (const QTreeWidgetItem* header = list->headerItem())
        for (int i = 0; i < m; ++i) TextOut(tableLeft + tw * i, top, header->text(i));
      top += step_;
      for (int j = 0; j < list->topLevelItemCount(); ++j) {
        const QTreeWidgetItem* item = list->topLevelItem(j);
        TextOut(tableLeft, top, item->text(0));
        if (RpStandardInFit(measurement_, j))
          for (int i = 1; i < m; ++i) TextOut(tableLeft + tw * i, top, item->text(i));
        top += step_;
      }
    }
  }
  y_ = static_cast<int>(std::trunc(y_ + 1.5 * step_ + plotH));
}

void ReportLayout::ResultTitleBox() {
  if (!measuring_) {
    canvas_.drawRect(QRect(left_, y_, right_ - left_ - 1, step_ - 1));
    const QString title = RpText(_rpInstName);
    TextOut(left_ + (right_ - left_ - TextWidth(title)) / 2, y_ + (step_ - TextHeight()) / 2, title);
  }
  y_ += step_;
}

// The columns of the side-by-side result table.  No. is as wide as its
// widest number, Name as wide as its longest name (never narrower than a
// whole 10-character code) as long as the value columns keep room for a
// 4-decimal value at the smallest size; the value columns share the rest.
// A name wider than its column wraps at its spaces, and a word longer than
// a code within itself.
ReportLayout::ResultColumns ReportLayout::ResultColumnsFor(int n, int unknowns) {
  ResultColumns t;
  t.n = n;
  const int w = right_ - left_;
  const int ww = TextWidth(QStringLiteral("w"));
  int widestNo = TextWidth(RpText(_UnkNo));
  int widestName = TextWidth(RpText(_SampleName));
  // The page notes keep them while their key holds (it holds every number
  // and name).
  const size_t count = static_cast<size_t>(unknowns);
  if (recording_ && PageStarts->noWidths.size() == count && PageStarts->nameWidths.size() == count) {
    t.noWidths = PageStarts->noWidths;
    t.nameWidths = PageStarts->nameWidths;
  } else {
    t.noWidths.assign(count, 0);
    t.nameWidths.assign(count, 0);
    for (int u = 0; u < unknowns; ++u) {
      const SAMPLE_PARAMS* sample = measurement_.UnkList.GetItems(u);
      if (!sample) continue;
      t.noWidths[static_cast<size_t>(u)] = TextWidth(sample->GetNo());
      t.nameWidths[static_cast<size_t>(u)] = TextWidth(sample->GetName());
    }
    if (recording_) {
      PageStarts->noWidths = t.noWidths;
      PageStarts->nameWidths = t.nameWidths;
    }
  }
  for (size_t u = 0; u < count; ++u) {
    widestNo = std::max(widestNo, t.noWidths[u]);
    widestName = std::max(widestName, t.nameWidths[u]);
  }
  const int values = n - 2;
  const int noW = std::min(widestNo + ww / 2 + 1, w / 4);
  int nameW = w - noW;
  int valueW = 0;
  const QFontMetrics smallest(SmallestCellFont(), canvas_.device());
  if (values > 0) {
    const int valueMin = smallest.horizontalAdvance(QStringLiteral("0000.0000")) + ww / 2 + 1;
    const int want = widestName + ww + 1;
    // The name may take room from the values for a whole code or a word up
    // to a code's width; a longer word breaks within itself.
    const int need = std::min(want, TextWidth(QStringLiteral("MM00000000")) + ww + 1);
    const int most = std::max(need, w - noW - values * valueMin);
    nameW = std::max(1, std::min({want, most, w - noW - values * ww}));
    valueW = (w - noW - nameW) / values;
    nameW = w - noW - values * valueW;  // with what the division leaves
  }
  t.edges.reserve(static_cast<size_t>(n) + 1);
  t.edges.push_back(left_);
  t.edges.push_back(left_ + noW);
  for (int c = 1; c <= values + 1; ++c) t.edges.push_back(left_ + noW + nameW + (c - 1) * valueW);
  t.noRoom = noW - ww / 2;
  t.nameRoom = nameW - ww;
  t.valueRoom = valueW - ww / 2;

  // A value below below[d] in magnitude, with d decimals, is at most as wide
  // as the value room at the smallest size (a pixel spare): it takes one
  // line.
  int digit = 1;
  for (const QChar ch : QStringLiteral("0123456789")) digit = std::max(digit, smallest.horizontalAdvance(ch));
  const int point = smallest.horizontalAdvance(u'.');
  const int minus = smallest.horizontalAdvance(u'-');
  for (int d = 0; d < static_cast<int>(std::size(t.below)); ++d) {
    const int decimals = d > 0 ? point + d * digit : 0;
    const auto limit = [&](int sign) {
      const int digits = (t.valueRoom - 1 - sign - decimals) / digit;
      return digits >= 1 ? std::pow(10.0, std::min(digits, 15)) - 1 : 0.0;
    };
    t.below[d] = limit(0);
    t.belowNegative[d] = limit(minus);
  }
  t.unitsFit = true;
  const auto unitsFit = [&](const auto& names) {
    for (const char* name : names) t.unitsFit = t.unitsFit && smallest.horizontalAdvance(RpText(name)) <= t.valueRoom;
  };
  unitsFit(ConcUnits);
  unitsFit(LiquidUnits);
  unitsFit(SolidUnits);
  return t;
}

namespace {

// The decimals of a plain pattern such as "0.0000"; -1 for any other.
int RpDecimals(const char* pattern) {
  const char* dot = std::strchr(pattern, '.');
  for (const char* p = pattern; *p; ++p)
    if (*p != '0' && p != dot) return -1;
  return dot ? static_cast<int>(std::strlen(dot + 1)) : 0;
}

}  // namespace

// Whether every value cell of unknown `u` surely takes one line, told from
// the numbers without building their texts: a finite value of the column's
// pattern whose digits fit (ResultCellTexts.h has the texts).
bool ReportLayout::ValuesTakeOneLine(const ResultColumns& t, int u, const int* channels, int channelCount) const {
  const SAMPLE_PARAMS* sample = measurement_.UnkList.GetItems(u);
  if (!sample) return true;  // every cell empty
  if (!t.unitsFit) return false;
  static const int ifDecimals = RpDecimals(SignalFormat);
  static const int concDecimals = RpDecimals(ConcFormat);
  static const int sdDecimals = RpDecimals(SDFormat);
  static const int rsdDecimals = RpDecimals(RSDFormat);
  const auto fits = [&t](double v, int decimals) {
    return decimals >= 0 && decimals < static_cast<int>(std::size(t.below)) && std::isfinite(v) &&
           (v >= 0 ? v < t.below[decimals] : -v < t.belowNegative[decimals]);
  };
  for (int i = 0; i < channelCount; ++i) {
    const int ch = channels[i];
    if (!fits(sample->IF[ch], ifDecimals)) return false;
    if (run_.ReportPrintSD && !fits(sample->SD[ch], sdDecimals)) return false;
    if (run_.ReportPrintRSD && !fits(sample->RSD[ch], rsdDecimals)) return false;
    // The concentration as reported, or none, or zero.
    double conc = sample->Conc[ch] * SampleConcFactor(method_, measurement_, u, ch);
    if (!std::isfinite(conc)) conc = 0;
    if (!fits(conc, concDecimals)) return false;
  }
  return true;
}

void ReportLayout::ResultBlock() {
  const bool headingSkipped = Skips(kResultBlock, kHeading);
  if (!headingSkipped) Heading(kResultBlock, _rpMeasureResult, 0);
  // The blank pairs are never printed (the options panel always turns them
  // off).  The standards of the fit are left out of the table; with
  // Std_Print off there are none to leave out.
  const bool withStds = method_.PrintParams.Std_Print != 0;
  const int skipped = withStds ? fitted_ : 0;
  const int unknowns = method_.PrintParams.Unk_Print ? measurement_.UnkList.Count() : 0;
  const int rows = 1 + skipped + unknowns;
  int channels[3];
  int channelCount = 0;
  for (int ch = 0; ch < 3; ++ch)
    if (RpChannelSelected(method_, ch)) channels[channelCount++] = ch;
  const int perChannel = 3 + (run_.ReportPrintSD ? 1 : 0) + (run_.ReportPrintRSD ? 1 : 0);
  const int n = 2 + perChannel * channelCount;
  const ResultColumns t = ResultColumnsFor(n, unknowns);

  auto columnText = [&](int c, int r) -> QString {
    if (c == 0) return ResultNoText(measurement_, r, false, withStds, false);
    if (c == 1) return ResultNameText(measurement_, r, false, withStds, false);
    const int ch = channels[(c - 2) / perChannel];
    int kind = (c - 2) % perChannel;  // 0 IF, 1 Conc, 2 Unit, 3 SD or RSD, 4 RSD
    if (kind == 3 && !run_.ReportPrintSD) kind = 4;
    switch (kind) {
      case 0: return ResultIfText(method_, measurement_, ch, r, false, withStds, false);
      case 1: return ResultConcText(method_, measurement_, ch, r, false, withStds, false);
      case 2: return ResultUnitText(method_, measurement_, ch, r, false, withStds, false);
      case 3: return ResultSdText(method_, measurement_, ch, r, false, withStds, false);
      default: return ResultRsdText(method_, measurement_, ch, r, false, withStds, false);
    }
  };
  const auto room = [&t](int c) { return c == 0 ? t.noRoom : c == 1 ? t.nameRoom : t.valueRoom; };
  // The lines of a cell's text fitted to its column.
  const auto lines = [&](int c, const QString& text) {
    return TextWidth(text) <= room(c) ? 1 : static_cast<int>(FitCellText(text, room(c)).lines.size());
  };
  // The row is as many steps high as its tallest cell has lines (a long
  // name wraps, at spaces where it has any).  Only the number and the name
  // are measured where the values surely take one line: counting pages
  // builds no value text.
  const auto rowLines = [&](int r) {
    const int u = r - skipped - 1;
    const SAMPLE_PARAMS* sample = r > skipped ? measurement_.UnkList.GetItems(u) : nullptr;
    if (!sample) {
      int k = 1;
      for (int c = 0; c < n; ++c) k = std::max(k, lines(c, columnText(c, r)));
      return k;
    }
    const size_t i = static_cast<size_t>(u);
    int k = 1;
    if (t.noWidths[i] > t.noRoom) k = lines(0, sample->GetNo());
    if (t.nameWidths[i] > t.nameRoom) k = std::max(k, lines(1, sample->GetName()));
    if (!ValuesTakeOneLine(t, u, channels, channelCount))
      for (int c = 2; c < n; ++c) k = std::max(k, lines(c, columnText(c, r)));
    return k;
  };

  if (!headingSkipped) ResultTitleBox();
  for (int r = 0; r < rows; ++r) {
    if (r >= 1 && r <= skipped) continue;
    if (Skips(kResultBlock, r)) continue;
    const bool inRange = r <= skipped || IsSampleInPrintRange(method_, measurement_, r - skipped - 1, PrintRange);
    const int rowH = (inRange ? rowLines(r) : 1) * step_;
    // The whole row, all its lines, must fit above the footer.
    if (ResumesAt(kResultBlock, r)) {
      ResultTitleBox();
    } else if (y_ + rowH > bottom_) {
      PageBreak(kResultBlock, r);
      ResultTitleBox();
    }
    if (!inRange) continue;
    if (measuring_) {
      y_ += rowH;
      continue;
    }
    for (int c = 0; c < n; ++c) {
      const int cellLeft = t.edges[static_cast<size_t>(c)];
      const int cw = t.edges[static_cast<size_t>(c) + 1] - cellLeft;
      Line(cellLeft, y_, cellLeft, y_ + rowH);
      FittedCellText(cellLeft, cw, y_, rowH, FitCellText(columnText(c, r), room(c)));
    }
    Line(right_ - 1, y_, right_ - 1, y_ + rowH);
    Line(left_, y_ + rowH, right_, y_ + rowH);
    y_ += rowH;
  }
}

void ReportLayout::ChannelParts() {
  // Whatever the curve option says, the channels the configuration lacks
  // are dropped for good before any block.
  RpClearMissingChannels(method_, method_.ChannelParams.ChannelConfig);
  bool first = true;
  for (int ch = 0; ch < 3; ++ch) {
    if (!RpChannelSelected(method_, ch)) continue;
    channel_ = ch;
    // Each channel's blocks begin on a page of their own.
    if (!first && !Skips(kChannelStart, 0) && !ResumesAt(kChannelStart, 0)) PageBreak(kChannelStart, 0);
    first = false;
    if (method_.PrintParams.Info_Print) InfoBlock();
    if (method_.PrintParams.Param_Print) ParamBlock();
    if (method_.PrintParams.Curve_Print) {
      const int plotH = (bottom_ - top_ - 7 * step_) / 3;
      if (!Skips(kCurveBlock, kHeading)) Heading(kCurveBlock, _rpCurve, plotH);
      if (!Skips(kCurveBlock, 0)) CurveBand(ch, plotH);
    }
    SingleChannelResultBlock();
  }
  channel_ = -1;
}

// The result table of one channel: number, name, IF, concentration, unit
// and the SD and RSD columns that are asked for, all of one width; every
// cell one centred text, a name wider than its cell wrapped (within a word
// when it has no space) on as many steps as it needs.
void ReportLayout::SingleChannelResultBlock() {
  const bool headingSkipped = Skips(kResultBlock, kHeading);
  if (!headingSkipped) Heading(kResultBlock, _rpMeasureResult, 0);
  const int ch = channel_;
  const bool withStds = method_.PrintParams.Std_Print != 0;
  const int skipped = withStds ? fitted_ : 0;
  const int unknowns = method_.PrintParams.Unk_Print ? measurement_.UnkList.Count() : 0;
  const int rows = 1 + skipped + unknowns;
  const int n = 5 + (run_.ReportPrintSD ? 1 : 0) + (run_.ReportPrintRSD ? 1 : 0);
  const int cw = (right_ - left_) / n;

  auto columnText = [&](int c, int r) -> QString {
    switch (c) {
      case 0: return ResultNoText(measurement_, r, false, withStds, false);
      case 1: return ResultNameText(measurement_, r, false, withStds, false);
      case 2: return ResultIfText(method_, measurement_, ch, r, false, withStds, false);
      case 3: return ResultConcText(method_, measurement_, ch, r, false, withStds, false);
      case 4: return ResultUnitText(method_, measurement_, ch, r, false, withStds, false);
      case 5: return run_.ReportPrintSD ? ResultSdText(method_, measurement_, ch, r, false, withStds, false)
                                   : ResultRsdText(method_, measurement_, ch, r, false, withStds, false);
      default: return ResultRsdText(method_, measurement_, ch, r, false, withStds, false);
    }
  };

  const int nameRoom = cw - TextWidth(QStringLiteral("w"));
  const auto nameLines = [&](int r) {
    const QString name = columnText(1, r);
    return TextWidth(name) <= nameRoom ? 1 : static_cast<int>(FitCellText(name, nameRoom).lines.size());
  };

  if (!headingSkipped) ResultTitleBox();
  for (int r = 0; r < rows; ++r) {
    if (r >= 1 && r <= skipped) continue;
    if (Skips(kResultBlock, r)) continue;
    const bool inRange = r <= skipped || IsSampleInPrintRange(method_, measurement_, r - skipped - 1, PrintRange);
    const int rowH = (inRange ? nameLines(r) : 1) * step_;
    if (ResumesAt(kResultBlock, r)) {
      ResultTitleBox();
    } else if (y_ + rowH > bottom_) {
      PageBreak(kResultBlock, r);
      ResultTitleBox();
    }
    if (!inRange) continue;
    if (measuring_) {
      y_ += rowH;
      continue;
    }
    for (int c = 0; c < n; ++c) {
      const int cellLeft = left_ + cw * c;
      Line(cellLeft, y_, cellLeft, y_ + rowH);
      const QString text = columnText(c, r);
      FittedCellText(cellLeft, cw, y_, rowH, c == 1 ? FitCellText(text, nameRoom) : FittedText{font_, {text}, 0, 0, {}, {}});
    }
    Line(right_ - 1, y_, right_ - 1, y_ + rowH);
    Line(left_, y_ + rowH, right_, y_ + rowH);
    y_ += rowH;
  }
}
