#include "host/single_instance.h"

#include <algorithm>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSysInfo>
#include <QThread>
#include <QWidget>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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
{
    QDir().mkpath(QFileInfo(place_.lockFile).absolutePath());
    takeLock();
    if (role_ == Role::first)
        listen();
}

SingleInstance::~SingleInstance()
{
    server_.close();
    if (lock_ >= 0) {
        // Removed while still held: a start that opened this file meanwhile
        // sees it replaced or gone once it gets the lock, and tries again.
        // Only while the path still names this lock, never another copy's.
        const QByteArray path = QFile::encodeName(place_.lockFile);
        struct stat held {};
        struct stat named {};
        if (::fstat(lock_, &held) == 0 && ::stat(path.constData(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino)
            ::unlink(path.constData());
        ::close(lock_);
    }
}

void SingleInstance::takeLock()
{
    const QByteArray path = QFile::encodeName(place_.lockFile);
    // Each round takes the lock, finds it held, or clears one thing out of
    // the way; a round also repeats when another start replaced the file.
    for (int round = 0; round < 8; ++round) {
        // Never through a symlink: it goes, not what it points to.
        int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
        const bool writable = fd >= 0;
        if (fd < 0) {
            struct stat there {};
            if (::lstat(path.constData(), &there) != 0) {
                role_ = Role::unguarded; // nothing there, and nothing can be made
                return;
            }
            // Another user's file (a start as root): a living copy may still hold it.
            if (S_ISREG(there.st_mode))
                fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        }
        struct stat opened {};
        if (fd >= 0 && (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode))) {
            ::close(fd);
            fd = -1;
        }
        if (fd >= 0) {
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                const bool held = errno == EWOULDBLOCK;
                ::close(fd);
                // Held: a living copy. Otherwise the file system keeps no locks.
                role_ = held ? Role::second : Role::unguarded;
                return;
            }
            struct stat named {};
            const bool same = ::stat(path.constData(), &named) == 0 && named.st_dev == opened.st_dev &&
                              named.st_ino == opened.st_ino;
            if (same && writable) {
                lock_ = fd;
                role_ = Role::first;
                return;
            }
            ::close(fd);
            if (!same)
                continue; // a copy that ended removed it, or another start replaced it
        }
        // Nothing living holds what stands there: out of the way with it. A
        // folder goes only when empty; one with files in it is the user's to
        // delete.
        struct stat there {};
        if (::lstat(path.constData(), &there) != 0)
            continue;
        if ((S_ISDIR(there.st_mode) ? ::rmdir(path.constData()) : ::unlink(path.constData())) != 0 && errno != ENOENT) {
            role_ = errno == EROFS ? Role::unguarded : Role::blocked;
            return;
        }
    }
    role_ = Role::unguarded;
}

void SingleInstance::listen()
{
    // Where the socket cannot be made (a read-only runtime folder, something
    // else at its path), the next place; the lock says which one it is.
    const QString name = QFileInfo(place_.socket).fileName();
    const QString temp = QDir(QDir::tempPath()).absoluteFilePath(name);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    for (const QString& socket : {place_.socket, temp, temp + QLatin1Char('-') + QString::number(::getpid())}) {
        // A socket file left by a killed copy would refuse the listen.
        QLocalServer::removeServer(socket);
        if (server_.listen(socket))
            break;
    }
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::answer);
    // The same first lines as a Qt lock file (process, program, host), then the socket.
    const QByteArray content = QByteArray::number(qint64(::getpid())) + "\nvitrelle\n" +
                               QSysInfo::machineHostName().toUtf8() + '\n' +
                               QFile::encodeName(server_.fullServerName()) + '\n';
    if (::ftruncate(lock_, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(lock_, content.constData(), size_t(content.size()), 0);
    }
}

QString SingleInstance::firstCopySocket() const
{
    QFile lock(place_.lockFile);
    if (lock.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = lock.read(4096).split('\n');
        if (lines.size() > 4 && !lines[3].isEmpty())
            return QFile::decodeName(lines[3]);
    }
    // A first copy that has not written it yet, or an older one.
    return place_.socket;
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
        socket.connectToServer(firstCopySocket());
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
        // The first copy may have ended meanwhile (its lock is free again):
        // this one takes its place instead of waiting for nobody.
        takeLock();
        if (role_ != Role::second) {
            if (role_ == Role::first)
                listen();
            return false;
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
