#include "launcherui/SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

namespace {
constexpr char kInstanceName[] = "DORVI_EXE_RUNNING";
constexpr char kShowRequest[] = "show\n";

QString RuntimeFolder() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  return folder;
}
}  // namespace

SingleInstance::SingleInstance() = default;

SingleInstance::~SingleInstance() { Release(); }

QString SingleInstance::LockPath() { return QDir(RuntimeFolder()).filePath(QString::fromLatin1(kInstanceName)); }

QString SingleInstance::SocketPath() { return LockPath() + QStringLiteral(".socket"); }

bool SingleInstance::Claim() {
  if (lock_) return true;
  auto lock = std::make_unique<QLockFile>(LockPath());
  // Only a lock whose process is gone counts as stale, however old it is.
  lock->setStaleLockTime(0);
  if (!lock->tryLock(0)) return false;
  lock_ = std::move(lock);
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
