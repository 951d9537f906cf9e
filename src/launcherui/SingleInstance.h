#pragma once
// One running launcher at a time.  The claim is a lock file
// "DORVI_EXE_RUNNING" in the user's runtime folder (a lock left by a
// process that no longer runs is taken over).  Once the launcher window
// exists the holder listens on a local socket beside it, through which a
// second launcher asks it to show the window again.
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

  // True when this process now holds the claim (also when it already did).
  bool Claim();
  bool IsClaimed() const;
  // Starts listening for show requests; false when the socket cannot be made.
  bool Listen();
  bool IsListening() const;
  // Stops listening and gives the claim up.
  void Release();

  // Asks the holder to show its launcher window; true when the request was
  // delivered (false also when the holder does not listen yet).
  static bool AskToShow(int timeoutMs = 2000);

 signals:
  void ShowRequested();

 private:
  void Accept();

  std::unique_ptr<QLockFile> lock_;
  QLocalServer* server_ = nullptr;
};
