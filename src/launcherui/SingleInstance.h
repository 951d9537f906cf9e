#pragma once
// One running launcher at a time.  The claim is a lock file
// "DORVI_EXE_RUNNING" in the user's runtime folder ($XDG_RUNTIME_DIR when it
// is the user's own and closed to others, else the user's private
// "Nerova" folder; never a shared one).  The holder listens on a local
// socket beside it from the claim on: a lock is kept only while a launcher
// of this user answers there or its process still runs; any other (empty,
// garbled, from another machine, from an ended process) is taken over.
// Through the socket a second launcher asks the holder to show its
// launcher window again.
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  SingleInstance();
  ~SingleInstance() override;

  // The lock file's and the socket's paths.
  static QString LockPath();
  static QString SocketPath();

  // True when this process now holds the claim (also when it already did);
  // else Refusal() says why.
  bool Claim();
  QString Refusal() const { return refusal_; }
  // After a refused claim: true when a live launcher holds it (false when
  // the lock could not be made at all).
  bool HeldByAnother() const { return heldByAnother_; }
  bool IsClaimed() const;
  // Starts listening for show requests; false when the socket cannot be made.
  bool Listen();
  bool IsListening() const;
  // Stops listening and gives the claim up.
  void Release();

  // Asks the holder to show its launcher window; true when the request was
  // delivered (a holder without its window yet ignores it).
  static bool AskToShow(int timeoutMs = 2000);

 signals:
  void ShowRequested();

 private:
  void Accept();

  std::unique_ptr<QLockFile> lock_;
  QLocalServer* server_ = nullptr;
  QString refusal_;
  bool heldByAnother_ = false;
};
