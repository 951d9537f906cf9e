#pragma once
// A sample page for the measurement run without widgets or instrument: its
// row measurer chooses the row as the measurement procedure does, takes the
// readings a test gives for each row, completes the row and goes on while
// the sequence says so.  Every finished row is written to a log line
// "<list type> <number text> <key> <message codes or ->".
#include <QStringList>
#include <functional>

#include "core/Measurement.h"
#include "foundation/MessageTable.h"
#include "measure/MeasurementRun.h"
#include "support/ScriptedPresenter.h"

class FakeRunPage : public IRunPage, public IRunLink, public IRunWindows {
 public:
  FakeRunPage(Measurement& measurement, ScriptedPresenter& presenter)
      : measurement_(measurement), state_(measurement.Run), presenter_(presenter) {}

  MeasurementRun* Run = nullptr;
  // Signals (A, B, C) of the next reading of a row.
  std::function<DOUBLE_CHANNEL_DATA_STRUCT(int listType, const SAMPLE_PARAMS& row)> Reading;
  bool LinkUp = true;
  bool LampChange = false;
  bool ContinueAnswer = true;
  int ContinuePrompts = 0;
  int StandardsPages = 0;
  int MeasureCalls = 0;
  QStringList Log;
  // Called after every finished row (checks that hold after every step).
  std::function<void()> AfterRow;

  void MeasureSample(int listType) override {
    ++MeasureCalls;
    measurement_.StopRequested = 0;
    state_.StopRequest = 0;
    for (;;) {
      SAMPLE_PARAMS* row = Run->ChooseRow(listType);
      if (!row) return;
      const int planned = Run->PlannedReadings(listType, row);
      const SAMPLE_PARAMS& source = state_.RemeasureMode ? state_.RemeasureBuffer : *row;
      int done = source.DataList ? source.DataList->Count() : 0;
      while (done < planned) {
        const DOUBLE_CHANNEL_DATA_STRUCT point = Reading(listType, *row);
        double values[3] = {point.Get(0), point.Get(1), point.Get(2)};
        TDoubleChannelDataList capture;
        capture.Add(point);
        Run->StoreReading(listType, row, values, capture);
        ++done;
        if (!Run->AutoRun()) break;
      }
      if (done < planned) return;
      const int before = presenter_.Messages().size();
      const QString head = QStringLiteral("%1 %2 %3").arg(listType).arg(row->GetNo()).arg(row->SeqNo);
      const bool more = Run->CompleteRow(listType, row, planned);
      QStringList codes;
      const auto shown = presenter_.Messages();
      for (int i = before; i < shown.size(); ++i) codes << CodeOf(shown[i].text);
      Log << head + QLatin1Char(' ') + (codes.isEmpty() ? QStringLiteral("-") : codes.join(QLatin1Char(',')));
      if (AfterRow) AfterRow();
      if (!more) return;
      listType = state_.CurrentListType;
    }
  }
  void TakeRemeasuredResults(int) override {
    SAMPLE_PARAMS* row = state_.CurrentSample;
    const SAMPLE_PARAMS& from = state_.RemeasureBuffer;
    for (uint8_t& c : state_.ChannelReplace) c = 1;
    for (int c = 0; c < 3; ++c)
      for (int r = 0; r < SAMPLE_PARAMS::kMaxReadings; ++r) row->Reading[c][r] = from.Reading[c][r];
    row->DataList->Clear();
    for (int i = 0; i < from.DataList->Count(); ++i) row->DataList->Add(*from.DataList->GetItems(i));
  }
  bool Connected() const override { return LinkUp; }
  bool LampChangeActive() const override { return LampChange; }
  void ShowStandardsPage() override { ++StandardsPages; }
  bool AskContinue() override {
    ++ContinuePrompts;
    return ContinueAnswer;
  }

  static QString CodeOf(const QString& text) {
    for (int code = 0; code < MessageCount; ++code)
      if (MessageText(code) == text) return QString::number(code);
    return text;
  }

 private:
  Measurement& measurement_;
  RunState& state_;
  ScriptedPresenter& presenter_;
};
