#pragma once
// One running copy of `vitrelle` per library. Two copies on one settings file
// would each hold their own list of designs; a second start therefore brings
// the running window to the front and ends.
//
// The first copy holds a lock file beside the settings file for as long as
// it runs and listens on a local socket (a file in the user's runtime
// folder; local inter-process messages, no network). A later start finds
// the lock taken, asks the first copy through the socket to show its window
// and ends.
//
// The lock is the kernel's advisory lock on that file, not the file itself:
// it goes with the process that holds it, however that process ended. So
// whatever a start finds at the lock's path — a lock of a killed copy, an
// empty or garbled file, one written on another machine, a symlink, an empty
// folder — is taken over unless a living copy holds it. The first copy writes
// into the lock the socket it could make, so a later start finds it even when
// the socket had to go elsewhere than its usual place.
#include <QLocalServer>
#include <QObject>
#include <QString>

class QWidget;

namespace vt::host {

struct InstancePlace {
    QString lockFile; // beside the settings file
    QString socket;   // full path of the local socket, where it is made first
};

// Where the lock and the socket of the copy using `storePath` lie. The
// socket's name is drawn from the settings file's path, so copies of other
// users or with other settings files never meet. It lies in `runtimeDir`
// ($XDG_RUNTIME_DIR), or in the temporary folder when there is none or the
// path would be too long for a socket.
InstancePlace instancePlace(const QString& storePath, const QString& runtimeDir);

class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Role {
        first,     // no other copy runs: this one runs and answers later starts
        second,    // another copy runs: ask it to show its window, then end
        blocked,   // something at the lock's path cannot be removed: the user must
        unguarded, // the lock cannot be made (no writable folder): run alone
    };

    // Takes the lock, or finds it taken. Needs the application object.
    explicit SingleInstance(InstancePlace place, QObject* parent = nullptr);
    ~SingleInstance() override;

    Role role() const { return role_; }
    const QString& lockFile() const { return place_.lockFile; }

    // For the second copy: asks the first to show its window and waits for it
    // to say it did, retrying while the first is still starting. False when
    // no answer came within `timeoutMs`, or as soon as the first copy has
    // ended without answering: this copy then takes its place (role() tells),
    // which must happen on the thread that made it.
    bool activateFirst(int timeoutMs = 5000);

Q_SIGNALS:
    // The first copy was asked by a later start to show its window.
    void activationRequested();

private:
    void takeLock();
    void listen();
    QString firstCopySocket() const;
    void answer();

    InstancePlace place_;
    int lock_ = -1; // the open, locked lock file of the first copy
    QLocalServer server_;
    Role role_ = Role::unguarded;
};

// Shows the window in front: unminimised, raised and active.
void bringToFront(QWidget& window);

} // namespace vt::host
