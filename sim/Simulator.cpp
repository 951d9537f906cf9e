#include "Simulator.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <poll.h>
#include <sstream>
#include <unistd.h>
#include <utility>

namespace sim {

namespace {
// Time moved on by "advance" (a test whose program time skips).
int64_t advancedNs = 0;
}  // namespace

int64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec + advancedNs;
}

namespace {

// A live point goes out at least this far apart in wall time; when the
// scaled period is shorter, several points go out together so the rate per
// program second stays.
constexpr int64_t kMinStreamTickNs = 2000000;
// Of time moved on by "advance", at most this many points go out at once;
// the rest are left out.
constexpr int kMaxPointsPerTick = 64;
// Points this process is late with by a scheduling hiccup go out together,
// up to this many.
constexpr int64_t kMaxLatePoints = 4096;
// Held up longer than this (wall time), this process takes it that the
// instrument's time stood still with it (see Service).
constexpr int64_t kHeldUpNs = 50000000;

std::vector<uint8_t> GarbageBytes(int n) {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < n; ++i) bytes.push_back(static_cast<uint8_t>(0x10 + (i * 37) % 0xE0));
  return bytes;
}

}  // namespace

Simulator::Simulator(int masterFd, double timeScale) : fd_(masterFd), timeScale_(timeScale) {
  RegisterMainUnitCommands(table_);
  RegisterSamplerArmCommands(table_);
  RegisterAccessoryCommands(table_);
  RegisterQueryReplies(table_);
  RegisterSelfCheckCommands(table_);
  state_.selfCheck.timeScale = timeScale;
}

int64_t Simulator::ProgramMsToNs(int64_t ms) const {
  return static_cast<int64_t>(std::llround(static_cast<double>(ms) * 1e6 * timeScale_));
}

int64_t Simulator::StreamPeriodNs() const {
  return std::max<int64_t>(1, ProgramMsToNs(state_.streamPeriodMs));
}

void Simulator::OnInput(const uint8_t* bytes, size_t n) {
  input_.insert(input_.end(), bytes, bytes + n);
  size_t i = 0;
  while (input_.size() - i >= 12) {
    const uint8_t* p = input_.data() + i;
    const bool addressed = (p[0] == kMainUnit || p[0] == kAccessory) && p[1] == kHostAddress;
    if (!addressed) {
      ++i;
      continue;
    }
    if (Checksum(p) != p[11]) {
      ++state_.badFramesReceived;
      std::printf("RXBAD %s\n", Hex(p, 12).c_str());
      ++i;
      continue;
    }
    Frame f;
    std::copy(p, p + 12, f.begin());
    i += 12;
    HandleFrame(f);
  }
  input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(i));
  // Keep the buffer small whatever arrives.
  if (input_.size() > 64) input_.erase(input_.begin(), input_.end() - 11);
  std::fflush(stdout);
}

void Simulator::HandleFrame(const Frame& f) {
  ++state_.framesReceived;
  std::printf("RX %s\n", Hex(f.data(), 12).c_str());
  Reply reply;
  std::string key;
  if (f[0] == kMainUnit) {
    reply.frame = {kHostAddress, kMainUnit, f[2], 0, 0, 0, 0, 0, 0, 0, 0, 0};
    key = MainKey(f[2]);
    if (state_.readbackBeforeCommand == f[2]) SendReadbacks();
    // A rule for the command with this first data byte ("34.2": lamp
    // information of channel 2) comes before the command's own rule, and
    // one with the first two data bytes ("8.2.0": item 0 of channel 2)
    // before that.
    const std::string narrow = key + "." + std::to_string(f[3]);
    const std::string narrower = narrow + "." + std::to_string(f[4]);
    const FaultRule* const anyRule = rules_.Find(std::string());
    if (FaultRule* r = rules_.Find(narrower); r && r != anyRule)
      key = narrower;
    else if (FaultRule* r2 = rules_.Find(narrow); r2 && r2 != anyRule)
      key = narrow;
    if (const Handler* h = table_.Main(f[2])) (*h)(state_, f, reply);
    if (f[2] == 0) StopSteps();
    if (f[2] == 119) {
      // The push starts now; its reply comes when it ends.
      bool pushed = false;
      double amount[3] = {0, 0, 0};
      Print(liquid_.Apply(f, state_.unit, &pushed, amount));
      if (pushed) signal_.StartPeak(amount, PointIndexDue(MonotonicNs()));
    }
    if (const int64_t ms = timing_.DurationMs(f, state_.unit); ms > 0) {
      std::printf("STEP %d %lld\n", f[2], static_cast<long long>(ms));
      Step step{MonotonicNs() + ProgramMsToNs(ms), f, reply, key};
      auto it = std::upper_bound(steps_.begin(), steps_.end(), step.dueNs,
                                 [](int64_t d, const Step& s) { return d < s.dueNs; });
      steps_.insert(it, std::move(step));
      return;
    }
    FinishStep(f, reply, key);
    return;
  } else {
    reply.frame = {kHostAddress, kAccessory, f[2], f[3], 0, 0, 0, 0, 0, 0, 0, 0};
    key = AccessoryKey(f[2], f[3]);
    // "40/3.3": the accessory command with this first data byte (valve 3)
    // comes before the command's own rule.
    const std::string narrow = key + "." + std::to_string(f[4]);
    if (FaultRule* r = rules_.Find(narrow); r && r != rules_.Find(std::string())) key = narrow;
    if (const Handler* h = table_.Accessory(f[2], f[3])) (*h)(state_, f, reply);
  }
  if (reply.send) SendReply(reply.frame, key);
}

void Simulator::FinishStep(const Frame& request, const Reply& reply, const std::string& key) {
  if (request[2] != 119) {
    bool pushed = false;
    double amount[3] = {0, 0, 0};
    Print(liquid_.Apply(request, state_.unit, &pushed, amount));
  }
  if (reply.send) SendReply(reply.frame, key);
}

void Simulator::StopSteps() {
  const size_t steps = steps_.size();
  steps_.clear();
  const bool peak = signal_.CancelPeak();
  if (steps > 0 || peak) std::printf("STOPPED steps=%zu peak=%d\n", steps, peak ? 1 : 0);
}

void Simulator::Print(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
}

void Simulator::SendReply(Frame reply, const std::string& key) {
  const int statusByte = reply[1] == kAccessory ? 4 : 3;
  FaultRule* rule = rules_.Find(key);
  if (rule) {
    if (rule->silent != 0) {
      if (rule->silent > 0) --rule->silent;
      std::printf("DROP %s\n", key.c_str());
      return;
    }
    if (rule->busy > 0) {
      --rule->busy;
      reply[statusByte] = 1;
      for (int i = statusByte + 1; i < 11; ++i) reply[i] = 0;
    } else if (rule->status >= 0) {
      reply[statusByte] = static_cast<uint8_t>(rule->status);
    }
  }
  Seal(reply);
  if (rule && rule->corrupt != 0) {
    if (rule->corrupt > 0) --rule->corrupt;
    reply[11] ^= 0x5A;
  }
  std::vector<uint8_t> bytes;
  if (rule && rule->garbage > 0) {
    const auto g = GarbageBytes(rule->garbage);
    bytes.insert(bytes.end(), g.begin(), g.end());
  }
  if (rule && rule->decoy) {
    bytes.push_back(0xFF);
    bytes.push_back(0x02);
  }
  if (rule && rule->merge) {
    // A data frame of a kind the workstation ignores, in the same write.
    Frame extra{kHostAddress, kStreamSource, 0x70, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Seal(extra);
    bytes.insert(bytes.end(), extra.begin(), extra.end());
  }
  bytes.insert(bytes.end(), reply.begin(), reply.end());
  ++state_.repliesSent;
  const int64_t now = MonotonicNs();
  const int64_t due = now + (rule ? ProgramMsToNs(rule->delayMs) : 0);
  const int hold = rule ? std::exchange(rule->holdMs, 0) : 0;
  if (rule && rule->splitAt > 0) {
    const size_t cut = bytes.size() - 12 + static_cast<size_t>(rule->splitAt);
    std::vector<uint8_t> head(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    std::vector<uint8_t> tail(bytes.begin() + static_cast<std::ptrdiff_t>(cut), bytes.end());
    Queue(due, std::move(head));
    Queue(due + std::max<int64_t>(ProgramMsToNs(10), 1000000), std::move(tail), hold);
  } else {
    Queue(due, std::move(bytes), hold);
  }
}

void Simulator::Queue(int64_t dueNs, std::vector<uint8_t> bytes, int holdMs) {
  if (dueNs <= MonotonicNs() && pending_.empty()) {
    Write(bytes);
    HoldUp(holdMs);
    return;
  }
  auto it = std::upper_bound(pending_.begin(), pending_.end(), dueNs,
                             [](int64_t d, const Pending& p) { return d < p.dueNs; });
  pending_.insert(it, Pending{dueNs, std::move(bytes), holdMs});
}

void Simulator::HoldUp(int holdMs) {
  if (holdMs <= 0) return;
  std::printf("HOLD %d\n", holdMs);
  std::fflush(stdout);
  timespec left{holdMs / 1000, static_cast<long>(holdMs % 1000) * 1000000L};
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

void Simulator::Write(const std::vector<uint8_t>& bytes) {
  // Nobody reading the other side fills the line's buffer: what does not go
  // out within a short while is dropped, as on a real line.
  size_t done = 0;
  int stalls = 0;
  while (done < bytes.size()) {
    const ssize_t w = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (w > 0) {
      done += static_cast<size_t>(w);
    } else if (w < 0 && errno == EINTR) {
      continue;
    } else if (w < 0 && errno == EAGAIN && ++stalls <= 2) {
      pollfd pfd{fd_, POLLOUT, 0};
      ::poll(&pfd, 1, 10);
    } else {
      return;
    }
  }
}

int64_t Simulator::PointIndexDue(int64_t nowNs) const {
  // The points still due (the push came between two ticks of the stream)
  // come before the push in the stream.  After a hold-up the stream goes on
  // from where it stood (Service): the push comes right after its next
  // point, so its peak starts `onset` after it in the stream, where the
  // workstation's delay, counted from the push, expects it.
  if (!state_.streamOn || nextStreamNs_ == 0 || nextStreamNs_ > nowNs) return pointIndex_;
  if (HeldUp(nowNs)) return pointIndex_ + 1;
  return pointIndex_ + (nowNs - nextStreamNs_) / StreamPeriodNs() + 1;
}

bool Simulator::HeldUp(int64_t nowNs) const { return nowNs - jumpedNs_ - nextStreamNs_ > kHeldUpNs; }

void Simulator::SendLivePoint(int64_t nowNs) {
  Frame f{kHostAddress, kStreamSource, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const MainUnitSettings& u = state_.unit;
  bool lit[3];
  for (int c = 0; c < 3; ++c) lit[c] = u.lampsOn && u.lampCurrent[2 * c] > 0;
  uint16_t raw[3];
  std::string event;
  signal_.Point(pointIndex_++, state_.streamPeriodMs, state_.raw, lit, u.lightPath == 1, u.referenceMotor, raw,
                &event);
  if (!event.empty()) std::printf("%s\n", event.c_str());
  for (int c = 0; c < 3; ++c) {
    f[3 + 2 * c] = static_cast<uint8_t>(raw[c] >> 8);
    f[4 + 2 * c] = static_cast<uint8_t>(raw[c] & 0xFF);
  }
  const uint16_t seq = state_.streamSeq++;
  f[9] = static_cast<uint8_t>(seq >> 8);
  f[10] = static_cast<uint8_t>(seq & 0xFF);
  Seal(f);
  // The instrument does not wait for a reader: on a full line the point is
  // lost, and the stream (and a peak in it) keeps its pace.
  pollfd pfd{fd_, POLLOUT, 0};
  if (::poll(&pfd, 1, 0) == 1 && (pfd.revents & POLLOUT)) Write(std::vector<uint8_t>(f.begin(), f.end()));
  if (traceTx_) std::printf("TXLIVE %u %lld\n", seq, static_cast<long long>(nowNs));
}

void Simulator::SendReadbacks() {
  UpdateSelfCheckReadbacks(state_, MonotonicNs());
  // The instrument sends its read-backs back to back, one burst a second:
  // one write, not one a frame, so the line carries them as one burst too.
  std::vector<uint8_t> burst;
  for (const Frame& f : ReadbackFrames(state_.instrument)) burst.insert(burst.end(), f.begin(), f.end());
  Write(burst);
}

int64_t Simulator::Service(int64_t nowNs) {
  while (!steps_.empty() && steps_.front().dueNs <= nowNs) {
    const Step step = std::move(steps_.front());
    steps_.pop_front();
    FinishStep(step.request, step.reply, step.key);
  }
  while (!pending_.empty() && pending_.front().dueNs <= nowNs) {
    const Pending sent = std::move(pending_.front());
    pending_.pop_front();
    Write(sent.bytes);
    HoldUp(sent.holdMs);
  }
  if (state_.streamOn) {
    const int64_t period = StreamPeriodNs();
    if (nextStreamNs_ == 0) nextStreamNs_ = nowNs;
    const int64_t ownDue = nowNs - jumpedNs_;
    // Held up by a busy machine, this process takes it that the
    // instrument's time stood still with it: the stream goes on from where
    // it stood, no point of a peak is lost, and a push read now has its
    // peak `onset` later in the stream.  (Sending the points of the hold-up
    // late put a push read after it a whole hold-up behind them; a
    // workstation that took those late points as points after its delay
    // then read a window that ended before that peak did.)  Points late by
    // less (a scheduling hiccup) go out now, late but every one.
    if (HeldUp(nowNs)) nextStreamNs_ = ownDue;
    for (int64_t late = 0; nextStreamNs_ <= ownDue && late < kMaxLatePoints; ++late) {
      SendLivePoint(MonotonicNs());
      nextStreamNs_ += period;
    }
    // Of the time an "advance" moved on, one burst goes out and the rest is
    // left out (as after a hold-up longer than kMaxLatePoints); the points
    // left out still count for the time of a peak and in the sequence
    // number.
    int sent = 0;
    while (nextStreamNs_ <= nowNs && sent < kMaxPointsPerTick) {
      SendLivePoint(MonotonicNs());
      nextStreamNs_ += period;
      ++sent;
    }
    if (nextStreamNs_ <= nowNs) {
      const int64_t skipped = (nowNs - nextStreamNs_) / period + 1;
      pointIndex_ += skipped;
      state_.streamSeq = static_cast<uint16_t>(state_.streamSeq + skipped);
      nextStreamNs_ = nowNs + period;
    }
  } else {
    nextStreamNs_ = 0;
  }
  jumpedNs_ = 0;
  if (state_.readbackPeriodMs > 0) {
    const int64_t period = std::max<int64_t>(kMinStreamTickNs, ProgramMsToNs(state_.readbackPeriodMs));
    if (nextReadbackNs_ == 0 || nextReadbackNs_ <= nowNs) {
      SendReadbacks();
      nextReadbackNs_ = nowNs + period;
    }
  } else {
    nextReadbackNs_ = 0;
  }
  std::fflush(stdout);
  int64_t next = nowNs + 100000000;  // look again within 100 ms
  if (!pending_.empty()) next = std::min(next, pending_.front().dueNs);
  if (!steps_.empty()) next = std::min(next, steps_.front().dueNs);
  if (nextReadbackNs_ > 0) next = std::min(next, nextReadbackNs_);
  if (state_.streamOn && nextStreamNs_ > 0)
    next = std::min(next, std::max(nextStreamNs_, nowNs + kMinStreamTickNs));
  return std::max<int64_t>(0, next - nowNs);
}

bool Simulator::ApplyOption(const std::string& name, const std::string& value, std::string* error) {
  if (name == "stream") {
    if (value == "on" || value == "1") state_.streamOn = true;
    else if (value == "off" || value == "0") state_.streamOn = false;
    else { if (error) *error = "bad stream value"; return false; }
    return true;
  }
  if (name == "stream-ms") {
    const int ms = std::atoi(value.c_str());
    if (ms <= 0) { if (error) *error = "bad stream-ms"; return false; }
    state_.streamPeriodMs = ms;
    return true;
  }
  if (name == "raw") {  // raw A,B,C baseline readings
    unsigned a = 0, b = 0, c = 0;
    if (std::sscanf(value.c_str(), "%u,%u,%u", &a, &b, &c) != 3 || a > 0xFFFF || b > 0xFFFF ||
        c > 0xFFFF) {
      if (error) *error = "bad raw values";
      return false;
    }
    state_.raw[0] = static_cast<uint16_t>(a);
    state_.raw[1] = static_cast<uint16_t>(b);
    state_.raw[2] = static_cast<uint16_t>(c);
    return true;
  }
  if (name == "readback-ms") {
    char* end = nullptr;
    const long ms = std::strtol(value.c_str(), &end, 10);
    if (value.empty() || *end != '\0' || ms < 0 || ms > 3600000) {
      if (error) *error = "bad readback-ms";
      return false;
    }
    state_.readbackPeriodMs = static_cast<int>(ms);
    return true;
  }
  if (name == "readback-before") {
    char* end = nullptr;
    const long command = std::strtol(value.c_str(), &end, 10);
    if (value.empty() || *end != '\0' || command < -1 || command > 255) {
      if (error) *error = "bad readback-before";
      return false;
    }
    state_.readbackBeforeCommand = static_cast<int>(command);
    return true;
  }
  if (name == "timing") {
    if (!timing_.Apply(value)) {
      if (error) *error = "timing needs plausible or instant";
      return false;
    }
    return true;
  }
  if (name == "solutions") return liquid_.LoadSolutions(value, error);
  if (name == "solution") return liquid_.AddSolution(value, error);
  if (name == "manual") return liquid_.SetManual(value, error);
  if (name == "baseline") {  // in display units, like the other levels
    double v[3];
    if (ParseNumberList(value, 1, v)) v[1] = v[2] = v[0];
    else if (!ParseNumberList(value, 3, v)) {
      if (error) *error = "baseline needs B or A,B,C";
      return false;
    }
    for (int c = 0; c < 3; ++c) {
      if (!std::isfinite(v[c])) {
        if (error) *error = "baseline needs B or A,B,C";
        return false;
      }
    }
    for (int c = 0; c < 3; ++c) state_.raw[c] = SignalModel::ToRaw(v[c]);
    return true;
  }
  if (const int r = signal_.ApplyOption(name, value, error); r >= 0) {
    // A new profile starts with the channel's motor at position 0.
    if (r == 1 && name == "ref-profile" && value.size() > 2 && value[1] == ':' && value.substr(2) != "off")
      state_.unit.referenceMotor[value[0] - '1'] = 0;
    return r == 1;
  }
  if (name == "trace-tx") {
    traceTx_ = value != "off" && value != "0";
    return true;
  }
  if (const int r = ApplyInstrumentOption(state_.instrument, name, value, error); r >= 0) return r == 1;
  if (const int r = ApplySelfCheckOption(state_, name, value, error); r >= 0) return r == 1;
  return rules_.Apply(name, value, error);
}

bool Simulator::OnControlLine(const std::string& rawLine) {
  std::string line = rawLine;
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' '))
    line.pop_back();
  if (line.empty()) return true;
  std::istringstream in(line);
  std::string word;
  in >> word;
  std::string error;
  bool ok = true;
  if (word == "quit") {
    std::printf("OK quit\n");
    std::fflush(stdout);
    return false;
  } else if (word == "clear") {
    rules_.Clear();
  } else if (word == "state") {
    std::printf("STATE %s %s lightpath=%s timing=%s\n", DescribeState(state_).c_str(),
                liquid_.Describe().c_str(), state_.unit.lightPath == 1 ? "reference" : "sample",
                timing_.Plausible() ? "plausible" : "instant");
  } else if (word == "cmd") {
    // A frame handled as if the workstation had sent it: 3 to 11 bytes
    // (missing data bytes 0, checksum added) or all 12.
    std::vector<uint8_t> bytes;
    std::string h;
    while (ok && in >> h) {
      char* end = nullptr;
      const long v = std::strtol(h.c_str(), &end, 16);
      if (*end != '\0' || v < 0 || v > 255) { ok = false; error = "bad hex " + h; }
      else bytes.push_back(static_cast<uint8_t>(v));
    }
    Frame f{};
    if (ok && (bytes.size() < 3 || bytes.size() > 12)) { ok = false; error = "cmd needs 3 to 12 bytes"; }
    if (ok) {
      std::copy(bytes.begin(), bytes.end(), f.begin());
      if (bytes.size() < 12) Seal(f);
      if ((f[0] != kMainUnit && f[0] != kAccessory) || f[1] != kHostAddress) {
        ok = false;
        error = "cmd needs a frame to 01 or 28 from FF";
      } else if (Checksum(f.data()) != f[11]) {
        ok = false;
        error = "cmd checksum wrong";
      }
    }
    if (ok) {
      std::printf("OK %s\n", line.c_str());
      HandleFrame(f);
      std::fflush(stdout);
      return true;
    }
  } else if (word == "readback") {
    SendReadbacks();
  } else if (word == "advance") {
    // Program time skipped by the workstation under test: timers, models
    // and the stream move on as if that time had passed.
    long long ms = -1;
    in >> ms;
    if (ms < 0) {
      ok = false;
      error = "advance needs MS";
    } else {
      advancedNs += ProgramMsToNs(ms);
      jumpedNs_ += ProgramMsToNs(ms);
    }
  } else if (word == "stats") {
    std::printf("STATS rx=%ld bad=%ld replies=%ld\n", state_.framesReceived,
                state_.badFramesReceived, state_.repliesSent);
  } else if (word == "bytes" || word == "frame") {
    // bytes: sent as given; frame: bytes 1-10 of a frame from the instrument,
    // sent with the start byte and the checksum added.
    std::vector<uint8_t> bytes;
    std::string h;
    while (in >> h) {
      char* end = nullptr;
      const long v = std::strtol(h.c_str(), &end, 16);
      if (*end != '\0' || v < 0 || v > 255) { ok = false; error = "bad hex " + h; break; }
      bytes.push_back(static_cast<uint8_t>(v));
    }
    if (ok && word == "frame") {
      if (bytes.size() != 10) {
        ok = false;
        error = "frame needs 10 bytes";
      } else {
        Frame f{};
        f[0] = kHostAddress;
        std::copy(bytes.begin(), bytes.end(), f.begin() + 1);
        Seal(f);
        bytes.assign(f.begin(), f.end());
      }
    }
    if (ok) Queue(MonotonicNs(), std::move(bytes));
  } else {
    // The rest of the line is the value ("response curved 0.01",
    // "solution 1,1,5 2,0,1").
    std::string spec;
    std::getline(in, spec);
    const size_t first = spec.find_first_not_of(' ');
    spec = first == std::string::npos ? std::string() : spec.substr(first);
    const size_t eq = word.find('=');
    if (eq != std::string::npos) {
      spec = word.substr(eq + 1);
      word = word.substr(0, eq);
    }
    ok = ApplyOption(word, spec, &error);
  }
  if (ok) std::printf("OK %s\n", line.c_str());
  else std::printf("ERR %s\n", error.c_str());
  std::fflush(stdout);
  return true;
}

}  // namespace sim
