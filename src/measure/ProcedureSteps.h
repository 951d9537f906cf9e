#pragma once
// The small steps every part of a row's measurement shares: the stop check
// (Stop, the close, the row gone from the tables), one exchange with the
// instrument, the valve to waste, the stop command, the message pairs, the
// busy texts and window, the run log, the end of the run after a failed
// step, the manual wait, and whether the current reading is spoiled.
//
// It reaches the instrument through the Instrument it was handed, the main
// window through its panels and the page host, and the sample page's windows
// through IProcedurePage: it holds no widget.  GUI thread only.
#include <QString>
#include <cstdint>
#include <functional>

#include "core/SampleRecords.h"
#include "link/TVtComm32.h"

class IMainWindowPanels;
class IProcedurePage;
class ISamplePageHost;
class Instrument;
class Method;
class Measurement;
class Session;

class ProcedureSteps {
 public:
  // `onStopCheck` (a test seam, may be empty) is called at every stop check
  // with the name of the step about to run.
  ProcedureSteps(Instrument& instrument, Method& method, Measurement& measurement, Session& session,
                 IMainWindowPanels& panels, ISamplePageHost& host, IProcedurePage& page,
                 const std::function<void(const char* step)>& onStopCheck);

  Instrument& GetInstrument() const { return instrument_; }
  Method& GetMethod() const { return method_; }
  Measurement& GetMeasurement() const { return measurement_; }
  Session& GetSession() const { return session_; }
  IMainWindowPanels& Panels() const { return panels_; }
  ISamplePageHost& Host() const { return host_; }
  IProcedurePage& Page() const { return page_; }

  // ---- The row being measured ----
  // A new call of the procedure: no row yet, nothing lost or logged.
  void BeginRun();
  // The row being measured (checked by address, never owned); null between
  // rows.
  void SetRow(SAMPLE_PARAMS* row) { row_ = row; }
  // The row being measured while it is still in a list, else null (for the
  // log, which must not read a removed row).
  const SAMPLE_PARAMS* ListedRow() const;

  // ---- Stop checks ----
  // The test seam with the name of a check about to be made.
  void NoteCheck(const char* step) const;
  // Stop, the close, or the row being measured gone from the tables.
  bool Stopped(const char* step);
  // The row being measured is no longer in any list (compared by address,
  // never read): the run ends with a message, once.  Checked after every
  // wait before the row is touched again.
  bool RowGone();

  // ---- Instrument steps ----
  ExchangeResult Exchange(const TVtComm32::Sender& send, int seconds, int tries = 1);
  // The command reached the instrument (it may still have timed out).
  static bool Sent(const ExchangeResult& r);
  void ValveToWaste();
  void SendStopCommand();
  // The message of a step that failed: `stopCode` when Stop was pressed,
  // else `errorCode`; none while the program closes.
  void PairMessage(int stopCode, int errorCode);
  // Waits ManualDelayTime seconds; false when the run was stopped meanwhile
  // (the stop command is sent, message 94 unless the program is exiting).
  bool WaitManualDelay();

  // ---- Texts ----
  void ShowWindowText(const QString& text);
  void ShowBusyWindow();
  void CloseBusyWindow();
  void Busy(const QString& text);
  void RunLog(const QString& line);
  void RestoreCursor();
  void ErrorBox(const QString& text, unsigned icon);
  // Ends the run after a failed step; `why` (and `detail`, when given) go
  // to the log with the row.
  void ErrorAndEnd(const char* why, const char* detail = nullptr);

  // ---- The current reading ----
  // Why the current reading is not used, if it is not.
  enum class Spoiled { No, Intake, Reference, Overrun };
  Spoiled ReadingSpoiled() const { return spoiled_; }
  void SpoilReading(Spoiled why) { spoiled_ = why; }

 private:
  Instrument& instrument_;
  Method& method_;
  Measurement& measurement_;
  Session& session_;
  IMainWindowPanels& panels_;
  ISamplePageHost& host_;
  IProcedurePage& page_;
  const std::function<void(const char* step)>& onStopCheck_;
  SAMPLE_PARAMS* row_ = nullptr;
  bool rowLost_ = false;
  // The stop of this call of the procedure was logged.
  bool stopLogged_ = false;
  Spoiled spoiled_ = Spoiled::No;
};
