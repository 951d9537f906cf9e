#pragma once
// The receive thread: reads every byte from the instrument, reassembles the
// frames and hands each good one to the dispatcher; it runs the link
// watchdog beside it.
//
// It runs from the workstation's start-up to its shutdown.  Until the link is
// connected it only idles.  Stop() ends it and its watchdog and joins both;
// the thread never deletes itself, and the link object it reads from must
// outlive it.
#include <QThread>
#include <atomic>
#include <functional>

#include "core/Status.h"
#include "link/FrameAssembler.h"
#include "link/FrameDispatcher.h"
#include "link/LinkFrame.h"

class LiveWriter;
class Measurement;
class Method;
class Session;
class TVtComm32;

class TCommThread : public QThread {
 public:
  // Wall-clock milliseconds Stop waits (pumping events) for the loop to end
  // on its own: how soon it ends depends on the threads being run, not on
  // program time, which a shrunk time scale or the skipping program clock
  // moves on faster (at 0.05, 2 s of program time are 100 ms, which a loaded
  // machine outlasts at every stop).  The fallback after that: Stop asks the
  // thread to end (interruption), aborts the link's running wait (the
  // watchdog's link check) and marks the link down so no read starts again;
  // nothing else can hold the loop, and Stop keeps serving the GUI thread for
  // it, so it then ends at once and is joined (a warning goes to the link
  // log).
  static constexpr int64_t kStopWaitMs = 2000;

  // Starts at once unless `createSuspended` (then Start() starts it).  The
  // replies' data goes into `status` (the Instrument's) and the method's
  // ReportInfo, the live points into `measurement`; the watchdog's question
  // answers into the session.
  TCommThread(Method& method, Measurement& measurement, Session& session, TVtComm32& link, Status& status,
              bool createSuspended = false);
  ~TCommThread() override;  // stops and joins when still running

  void Start();
  // Ends the receive loop and the watchdog and joins both, keeping the
  // event loop of the calling (GUI) thread running meanwhile; then empties
  // the four live capture lists.
  void Stop();

  // The watchdog leaves the line alone until a link check is answered on
  // it again (a connection is being made).
  void SuspendLinkWatch() { linkMonitoring_ = false; }

  // The dispatcher of the frames (register parsers before Start).
  FrameDispatcher& Dispatcher() { return dispatcher_; }
  // Called on the receive thread when the link's connected flag is found
  // changed at the start of a round (first: when found connected).  Set
  // before Start.
  void SetConnectionObserver(std::function<void(bool connected)> observer) {
    connectionObserver_ = std::move(observer);
  }
  // Called on the watchdog's thread when the analyst answered its lost-link
  // question with Yes or No.  Set before Start.
  void SetReconnectRequest(std::function<void()> request) { reconnectRequest_ = std::move(request); }
  void DispatchFrame(const LinkFrame& frame);

  uint64_t FramesReceived() const { return framesReceived_.load(); }
  uint64_t ChecksumErrors() const { return checksumErrors_.load(); }
  // Bytes read and handed to the frame assembler so far, and turns of the
  // receive loop: a wait on them tells that the thread has dealt with what
  // came, or has looked again, without a guess at how long that takes.
  uint64_t BytesRead() const { return bytesRead_.load(); }
  uint64_t Rounds() const { return rounds_.load(); }
  // Rests between reads begun so far (see TCommThread.cpp): while a reply
  // is awaited, only a tenth of how long it has been awaited
  // (TVtComm32::ReaderRestProgramMs).
  uint64_t Rests() const { return rests_.load(); }
  // The longest rest between reads, in wall-clock and in program
  // milliseconds (tests lengthen it).  On the laboratory's clock the
  // wall-clock bound is the one that holds; the two meet at time scale 0.1,
  // so a faster program clock wakes the thread no more often than a real one.
  static constexpr int kRestRealMs = 25;
  static constexpr int64_t kRestProgramMs = 250;
  void SetRest(int realMs, int64_t programMs);

 protected:
  void run() override;

 private:
  friend struct LinkTestAccess;

  void Execute();
  // How long the next rest may last (wall-clock ms; 0: none), and in
  // program ms (what the link is asked whether it may rest that long).
  int RestMs(int64_t& restProgramMs) const;

  // False while the receive loop runs.
  std::atomic<bool> executeDone_{true};
  // Ends the receive loop and the watchdog (Stop sets it, Start clears it).
  std::atomic<bool> receiveStop_{false};
  // The watchdog watches the link: off when the loop starts and while a
  // connection is made, on once a link check was answered, off again when
  // the watchdog found the link silent.
  std::atomic<bool> linkMonitoring_{false};
  Measurement& measurement_;
  // The measurement's live writer, handed to this thread when it is made.
  LiveWriter& writer_;
  Session& session_;
  TVtComm32& link_;
  Status& status_;
  FrameDispatcher dispatcher_;
  std::function<void(bool connected)> connectionObserver_;
  std::function<void()> reconnectRequest_;
  std::atomic<uint64_t> framesReceived_{0};
  std::atomic<uint64_t> checksumErrors_{0};
  std::atomic<uint64_t> bytesRead_{0};
  std::atomic<uint64_t> rounds_{0};
  std::atomic<uint64_t> rests_{0};
  std::atomic<int> restRealMs_{kRestRealMs};
  std::atomic<int64_t> restProgramMs_{kRestProgramMs};
};
