#include "host/single_instance.h"

#include <algorithm>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>
#include <QWidget>

namespace vt::host {
namespace {

// What a later start sends, and the first copy's answer.
constexpr char kActivate[] = "activate\n";
constexpr char kShown[] = "shown\n";

// A local socket's path must fit sockaddr_un (108 bytes with its final zero).
constexpr qsizetype kMaxSocketPath = 100;

} // namespace

InstancePlace instancePlace(const QString& storePath, const QString& runtimeDir)
{
    const QString store = QFileInfo(storePath).absoluteFilePath();
    const QString name = QStringLiteral("vitrelle-")
        + QString::fromLatin1(QCryptographicHash::hash(QFile::encodeName(store), QCryptographicHash::Sha256)
                                  .toHex()
                                  .left(16));
    QString socket;
    if (!runtimeDir.isEmpty() && QFileInfo(runtimeDir).isDir())
        socket = QDir(runtimeDir).absoluteFilePath(name);
    if (socket.isEmpty() || QFile::encodeName(socket).size() > kMaxSocketPath)
        socket = QDir(QDir::tempPath()).absoluteFilePath(name);
    return {store + QStringLiteral(".running"), socket};
}

SingleInstance::SingleInstance(InstancePlace place, QObject* parent)
    : QObject(parent)
    , place_(std::move(place))
    , lock_(place_.lockFile)
{
    // A running copy's lock never goes stale however long it runs; only a
    // lock whose process is gone does.
    lock_.setStaleLockTime(0);
    QDir().mkpath(QFileInfo(place_.lockFile).absolutePath());
    if (lock_.tryLock(0)) {
        role_ = Role::first;
        // A socket file left by a killed copy would refuse the listen.
        QLocalServer::removeServer(place_.socket);
        server_.setSocketOptions(QLocalServer::UserAccessOption);
        server_.listen(place_.socket);
        connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::answer);
    } else if (lock_.error() == QLockFile::LockFailedError) {
        role_ = Role::second;
    }
}

SingleInstance::~SingleInstance()
{
    server_.close();
}

void SingleInstance::answer()
{
    while (QLocalSocket* peer = server_.nextPendingConnection()) {
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
            if (!peer->canReadLine())
                return;
            if (peer->readLine() == kActivate) {
                Q_EMIT activationRequested();
                peer->write(kShown);
                peer->flush();
            }
            peer->disconnectFromServer();
        });
    }
}

bool SingleInstance::activateFirst(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(place_.socket);
        if (socket.waitForConnected(int(std::max<qint64>(1, deadline.remainingTime())))) {
            socket.write(kActivate);
            // The first copy answers from its event loop, which may still be
            // busy starting: wait for the answer, not only for the write.
            if (socket.waitForBytesWritten(int(std::max<qint64>(1, deadline.remainingTime())))) {
                while (!socket.canReadLine() && socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())))) {
                }
                if (socket.canReadLine() && socket.readLine() == kShown)
                    return true;
            }
        }
        // Not listening yet: the first copy took its lock a moment ago.
        QThread::msleep(50);
    }
    return false;
}

void bringToFront(QWidget& window)
{
    window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace vt::host
