#pragma once
// Sending the carrier and shield gas flows typed on the setup page.
//
// The setup page's apply reads its two edit texts on the GUI thread and
// hands them to ApplyGasFlowTexts.  A worker thread (the keep-alive thread
// restoring the gas after idle saving) uses ApplyGasFlowsFromAnyThread: the
// texts are read on the GUI thread, the exchange runs on the worker.  No
// widget is touched off the GUI thread; messages go through the presenter.
#include <QString>
#include <functional>
#include <utility>

class Instrument;
class Method;

// Highest flow accepted, mL/min.
inline constexpr int MaxGasFlow = 1000;

// Checks both texts (whole numbers from 0 to 1000 mL/min, tested before they are
// narrowed to 16 bits), stores them as
// GasAmt and PBGasAmt of SamplingParams and sends them (one more try after
// 500 ms when the first fails).  Shows its error box and returns false on a
// bad text or when the instrument did not confirm; true on success.  Any
// thread.
bool ApplyGasFlowTexts(Instrument& instrument, Method& method, const QString& carrierText, const QString& shieldText);

// `readTexts` runs on the GUI thread and returns the carrier and the shield
// text; the apply then runs on the calling thread.  The GUI thread must not
// be waiting for the calling thread meanwhile.
bool ApplyGasFlowsFromAnyThread(Instrument& instrument, Method& method,
                                const std::function<std::pair<QString, QString>()>& readTexts);

