#pragma once
// The instrument's claim: one workstation per station at a time, from any
// account (one serial line, one emergency file).  The claim is an advisory
// lock (flock) on a file in the station, held while the process lives and
// given up by the system when it ends, however it ends; the file names the
// holder (account, process, machine) for the refusal of a second start.
#include <QString>

class StationLock {
 public:
  StationLock() = default;
  ~StationLock();
  StationLock(const StationLock&) = delete;
  StationLock& operator=(const StationLock&) = delete;

  // Claims the lock file `path` (made 0660 in the station when missing;
  // never through a link).  False with the reason in Refusal(): the holder,
  // or why the file cannot be used.
  bool Claim(const QString& path);
  bool IsClaimed() const { return fd_ >= 0; }
  const QString& Refusal() const { return refusal_; }

 private:
  int fd_ = -1;
  QString refusal_;
};
