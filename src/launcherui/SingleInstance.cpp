#include "launcherui/SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include "foundation/LockHolder.h"
#include "foundation/PrivateFiles.h"

namespace {
constexpr char kInstanceName[] = "DORVI_EXE_RUNNING";
constexpr char kShowRequest[] = "show\n";
constexpr char kProgramName[] = "Dorvi";

// A live launcher of this user answers on the socket.
bool SocketAnswers() {
  QLocalSocket socket;
  socket.connectToServer(SingleInstance::SocketPath());
  const bool answers = socket.waitForConnected(1000);
  socket.abort();
  return answers;
}
}  // namespace

SingleInstance::SingleInstance() = default;

SingleInstance::~SingleInstance() { Release(); }

QString SingleInstance::LockPath() {
  const QString folder = PrivateFiles::RuntimeFolder();
  return folder.isEmpty() ? QString() : QDir(folder).filePath(QString::fromLatin1(kInstanceName));
}

QString SingleInstance::SocketPath() {
  const QString lock = LockPath();
  return lock.isEmpty() ? QString() : lock + QStringLiteral(".socket");
}

bool SingleInstance::Claim() {
  if (lock_) return true;
  refusal_.clear();
  heldByAnother_ = false;
  const QString path = LockPath();
  if (path.isEmpty()) {
    refusal_ = QStringLiteral("no private folder for the lock %1 (XDG_RUNTIME_DIR, %2/Nerova)")
                   .arg(QString::fromLatin1(kInstanceName), PrivateFiles::DataHome());
    return false;
  }
  auto lock = std::make_unique<QLockFile>(path);
  // A lock is kept only while a launcher of this user holds it: an empty or
  // garbled file, one from another machine or from an ended process is
  // taken over, however old it is.
  if (!LockHolder::TakeOver(*lock, QString::fromLatin1(kProgramName), &SocketAnswers)) {
    qint64 pid = 0;
    QString host, application;
    heldByAnother_ = lock->error() == QLockFile::LockFailedError;
    if (heldByAnother_ && lock->getLockInfo(&pid, &host, &application))
      refusal_ = QStringLiteral("another launcher of this user runs (process %1, lock %2)").arg(pid).arg(path);
    else if (heldByAnother_)
      refusal_ = QStringLiteral("another launcher of this user holds %1").arg(path);
    else
      refusal_ = QStringLiteral("the lock %1 cannot be made").arg(path);
    return false;
  }
  lock_ = std::move(lock);
  // Listening from the claim on lets a later start tell a live launcher
  // from a lock left behind.
  Listen();
  return true;
}

bool SingleInstance::IsClaimed() const { return lock_ != nullptr; }

bool SingleInstance::Listen() {
  if (!lock_) return false;
  if (server_) return true;
  // A socket left by a launcher that ended without removing it: the claim
  // is ours now, so nobody else listens there.
  QLocalServer::removeServer(SocketPath());
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(SocketPath())) {
    delete server_;
    server_ = nullptr;
    return false;
  }
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::Accept);
  return true;
}

bool SingleInstance::IsListening() const { return server_ != nullptr; }

void SingleInstance::Release() {
  if (server_) {
    server_->close();
    delete server_;
    server_ = nullptr;
  }
  if (lock_) {
    lock_->unlock();
    lock_.reset();
  }
}

void SingleInstance::Accept() {
  while (QLocalSocket* socket = server_ ? server_->nextPendingConnection() : nullptr) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    const auto read = [this, socket] {
      while (socket->canReadLine()) {
        if (socket->readLine() == kShowRequest) emit ShowRequested();
      }
    };
    connect(socket, &QLocalSocket::readyRead, this, read);
    read();
  }
}

bool SingleInstance::AskToShow(int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(SocketPath());
  if (!socket.waitForConnected(timeoutMs)) return false;
  socket.write(kShowRequest);
  const bool written = socket.waitForBytesWritten(timeoutMs);
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(timeoutMs);
  return written;
}
