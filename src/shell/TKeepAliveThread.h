#pragma once
// The keep-alive thread: while the link is connected and nothing else uses
// the instrument, it polls the bottle pressure and the liquid levels every
// 15 s, and every lamp period (1800 s of connected time, about 30 minutes)
// it books the lamps' burning time into each lamp's memory.  A lamp period
// that ends while the instrument is busy is booked by a catch-up write on
// the first idle pass.  While busy or offline it passes once a second;
// idle and connected, it sleeps until its next poll or the period's end.
//
// The thread never touches a widget: the poll's panel texts go to the GUI
// thread through the connect host.  Its pause between passes wakes at once
// when the thread is asked to stop, so Stop() returns promptly; the owner
// stops it before the link object is freed.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <optional>
#include <mutex>
#include <thread>
#include <vector>

class Instrument;
class Measurement;
class Method;
class Session;

class TKeepAliveThread {
 public:
  static constexpr int64_t kPollIntervalMs = 15000;
  static constexpr int kLampPeriodPasses = 1800;  // passes of kPassPauseMs
  static constexpr int64_t kPassPauseMs = 1000;
  static constexpr int64_t kLampPeriodMs = kLampPeriodPasses * kPassPauseMs;
  static constexpr int kLampUsedTimeItem = 14;

  // What the thread does with the instrument; the defaults talk to the
  // Instrument they were given.  Every member runs on the keep-alive thread.
  struct Operations {
    // The link is connected.
    std::function<bool()> Connected;
    // A measurement, reading, real-time scan, live display or instrument
    // operation is running.
    std::function<bool()> Busy;
    // Bottle pressure and liquid levels; the default asks Busy between its
    // exchanges.
    std::function<void()> Poll;
    // Channels (0 A, 1 B, 2 C) of the channel configuration.
    std::function<std::vector<int>()> Channels;
    // Reads the used time of the lamp of `channel` (0..2) into LampInfo;
    // true when the send and the reply both succeeded.
    std::function<bool(int channel)> ReadUsedTime;
    // Writes `value` as the used time of the lamp of `channel`; true when the
    // send and the reply both succeeded.
    std::function<bool(int channel, uint16_t value)> WriteUsedTime;
    // The used time last read for `channel`.
    std::function<double(int channel)> UsedTime;
    // The main-current read-back of `channel` in 0.1 mA, from a frame
    // received since the last one this gave for the channel; none when no
    // such frame came (read-backs stopped): the lamp's burning in the period
    // is then not known and nothing is booked.
    std::function<std::optional<double>(int channel)> MainCurrentReadback;
    // Ends the thread's running reply wait (called by Stop from the
    // stopping thread).
    std::function<void()> AbortExchange;
  };
  // `liveShown`: set while the sample page draws live points (one of the
  // busy marks); it outlives the thread.
  static Operations DefaultOperations(Instrument& instrument, Method& method, Measurement& measurement,
                                      Session& session, const std::atomic<uint8_t>& liveShown);

  explicit TKeepAliveThread(Operations operations);
  ~TKeepAliveThread();  // Stop()
  TKeepAliveThread(const TKeepAliveThread&) = delete;
  TKeepAliveThread& operator=(const TKeepAliveThread&) = delete;

  // Starts the thread (once).
  void Start();
  // Asks the thread to stop, wakes its pause, ends a reply wait it is in
  // and joins it.  Any thread but the keep-alive thread itself; safe to
  // call more than once.
  void Stop();
  // Returns once the thread is in no pass, ending a reply wait it is in.
  // The caller has made Busy() true first: the thread then sends nothing
  // until Busy() is false again.  Any thread but the keep-alive thread.
  void Quiet();
  bool Running() const { return thread_.joinable(); }

  // The used time booked for `periods` lamp periods on top of `usedTime`,
  // cut to the 16 bits the instrument stores.
  static uint16_t BookedValue(double usedTime, double mainReadback, int periods);

  // ---- State (for the owner's tests and traces) ----
  int LampSeconds() const { return lampSeconds_.load(); }
  int PeriodsDue() const { return periodsDue_.load(); }
  int Polls() const { return polls_.load(); }
  int Passes() const { return passes_.load(); }

 private:
  void Run();
  // One pass; returns the program ms to pause before the next.
  int64_t Pass();
  // False when the round was cut short before anything was written.
  bool BookLampTime(int periods);
  // Pauses `ms` program milliseconds; false when asked to stop meanwhile.
  bool Pause(int64_t ms);

  Operations ops_;
  std::thread thread_;
  std::mutex pauseMutex_;
  std::condition_variable pauseWake_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> exchanging_{false};  // in a pass of a connected link
  std::atomic<bool> finished_{false};

  bool started_ = false;  // the poll reference tick was taken
  int64_t pollReference_ = 0;
  // Connected program time counted towards the running lamp period; the
  // tick it was counted to, and whether the last pass found the link up.
  int64_t lampMs_ = 0;
  int64_t countedAt_ = 0;
  bool counting_ = false;
  std::atomic<int> lampSeconds_{0};
  std::atomic<int> periodsDue_{1};
  std::atomic<int> polls_{0};
  std::atomic<int> passes_{0};
};
