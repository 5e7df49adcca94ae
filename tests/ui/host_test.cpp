// The `vitrelle` program itself: UTF-8 arguments, the clean refusal without
// a display, one running copy per library, nothing printed that the user did
// not ask for, and a real start under Xvfb — a window of the right size and
// place appears with something drawn in it, and closing it through the
// window manager protocol (WM_DELETE_WINDOW) ends the program with status 0.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <latch>
#include <memory>
#include <vector>

#include "host/host.h"
#include "host/single_instance.h"
#include "support/as_a_user.h"

namespace {

const QString kProgram = QStringLiteral(VITRELLE_BINARY_DIR "/src/host/vitrelle");

// A clean environment for the program: a temporary home and settings folder.
QProcessEnvironment programEnvironment(const QTemporaryDir& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), home.filePath(QStringLiteral("Documents")));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

// The same on Qt's offscreen platform, with a runtime folder of its own (for
// the socket of the one running copy).
QProcessEnvironment offscreenEnvironment(const QTemporaryDir& home)
{
    QProcessEnvironment env = programEnvironment(home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.remove(QStringLiteral("VITRELLE_REPORT_FIRST_FRAME"));
    env.remove(QStringLiteral("VITRELLE_QUIT_AFTER_FIRST_FRAME"));
    return env;
}

struct Run {
    int status = -1; // -1: did not end in time, or crashed
    QByteArray out;
    QByteArray err;
};

// Starts the program and waits for it to end by itself.
Run runToEnd(const QProcessEnvironment& env, int timeoutMs = 30000)
{
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(kProgram, {});
    if (!program.waitForFinished(timeoutMs)) {
        program.kill();
        program.waitForFinished();
        return {};
    }
    return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
            program.readAllStandardOutput(), program.readAllStandardError()};
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return a;
}

QString windowName(xcb_connection_t* c, xcb_window_t w)
{
    auto* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
    QString name;
    if (reply && xcb_get_property_value_length(reply) > 0)
        name = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply)),
                                 xcb_get_property_value_length(reply));
    free(reply);
    return name;
}

// The mapped top-level window named "Vitrelle", or none.
xcb_window_t findWindow(xcb_connection_t* c, xcb_window_t root)
{
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    xcb_window_t found = XCB_WINDOW_NONE;
    if (tree) {
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
            auto* attributes = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
            const bool mapped = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            free(attributes);
            if (mapped && windowName(c, children[i]) == QStringLiteral("Vitrelle"))
                found = children[i];
        }
    }
    free(tree);
    return found;
}

// Asks the window to close, as the window manager's close button does.
void closeWindow(xcb_connection_t* c, xcb_window_t window)
{
    xcb_client_message_event_t close{};
    close.response_type = XCB_CLIENT_MESSAGE;
    close.format = 32;
    close.window = window;
    close.type = atom(c, "WM_PROTOCOLS");
    close.data.data32[0] = atom(c, "WM_DELETE_WINDOW");
    close.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&close));
    xcb_flush(c);
}

struct Sample {
    int colours = 0;     // distinct colours
    double white = 0;    // share of near-white pixels
};

// The window's picture, sampled on a grid.
Sample sample(xcb_connection_t* c, xcb_window_t w, int width, int height)
{
    auto* image = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, 0, uint16_t(width), uint16_t(height), ~0u), nullptr);
    if (!image)
        return {};
    const auto* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image));
    const int pixels = xcb_get_image_data_length(image) / 4;
    QSet<uint32_t> colours;
    int seen = 0;
    int white = 0;
    for (int i = 0; i < pixels; i += 97, ++seen) {
        colours.insert(data[i] & 0xF8F8F8);
        white += (data[i] & 0xF0F0F0) == 0xF0F0F0;
    }
    free(image);
    return {int(colours.size()), seen ? double(white) / seen : 0.0};
}

struct Xvfb {
    Xvfb()
    {
        const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (server.isEmpty())
            return;
        // -displayfd lets the server pick a free display and say which.
        process.start(server, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                               QStringLiteral("0"), QStringLiteral("1600x900x24"), QStringLiteral("-nolisten"),
                               QStringLiteral("tcp")});
        if (!process.waitForStarted(5000))
            return;
        QElapsedTimer waited;
        waited.start();
        while (display.isEmpty() && waited.elapsed() < 15000) {
            process.waitForReadyRead(500);
            const QByteArray out = process.readAllStandardOutput().trimmed();
            if (!out.isEmpty())
                display = QStringLiteral(":") + QString::fromLatin1(out);
        }
    }
    ~Xvfb()
    {
        process.terminate();
        process.waitForFinished(5000);
    }
    QProcess process;
    QString display;
};


using vt::host::InstancePlace;
using vt::host::SingleInstance;

// A later start on `place` finds `first`, asks it to show its window, and
// hears that it did.
bool laterStartRaises(SingleInstance& first, const InstancePlace& place)
{
    QSignalSpy asked(&first, &SingleInstance::activationRequested);
    SingleInstance later(place);
    if (later.role() != SingleInstance::Role::second)
        return false;
    // The first answers from its event loop, so the later one asks from a thread.
    auto answered = std::async(std::launch::async, [&later] { return later.activateFirst(10000); });
    while (answered.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        QCoreApplication::processEvents();
    return answered.get() && asked.count() == 1;
}

// The process id of a process that has ended.
qint64 deadProcess()
{
    QProcess gone;
    gone.start(QStringLiteral("true"), {});
    gone.waitForFinished(10000);
    return gone.processId() ? gone.processId() : 999999;
}

// The program twice on one home, the way a user starts it twice: the first
// until its first frame, then the second, which must end by itself.
struct TwoStarts {
    int secondStatus = -1;
    bool firstStillRuns = false;
    QByteArray secondErr;
};

TwoStarts startTwice(const QProcessEnvironment& firstEnv, const QProcessEnvironment& secondEnv)
{
    QProcess first;
    QProcessEnvironment reporting = firstEnv;
    reporting.insert(QStringLiteral("VITRELLE_REPORT_FIRST_FRAME"), QStringLiteral("1"));
    first.setProcessEnvironment(reporting);
    first.start(kProgram, {});
    QByteArray said;
    QElapsedTimer waited;
    waited.start();
    while (first.waitForStarted(10000) && !said.contains("first frame") && waited.elapsed() < 30000) {
        first.waitForReadyRead(500);
        said += first.readAllStandardOutput();
    }
    TwoStarts result;
    if (said.contains("first frame")) {
        const Run second = runToEnd(secondEnv, 20000);
        result.secondStatus = second.status;
        result.secondErr = second.err;
        result.firstStillRuns = first.state() == QProcess::Running;
    }
    first.kill();
    first.waitForFinished(10000);
    return result;
}

} // namespace

class HostTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void argumentsReachTheApplicationAsUtf8()
    {
        const struct {
            const char* name;
            const char* argument;
            const char* expected;
        } cases[] = {
            {"ascii", "--verbose", "--verbose"},
            {"accents and a snowman", "Ñandú ☃", "Ñandú ☃"},
            {"four-byte character", "\xF0\x9F\x8F\xA0 casa", "\xF0\x9F\x8F\xA0 casa"},
            {"latin-1 byte", "caf\xE9", ""},
            {"overlong slash", "\xC0\xAF", ""},
            {"surrogate half", "\xED\xA0\x80", ""},
            {"cut-off sequence", "\xE2\x82", ""},
            {"above U+10FFFF", "\xF4\x90\x80\x80", ""},
            {"empty", "", ""},
        };
        for (const auto& c : cases) {
            const char* argv[] = {"vitrelle", c.argument, "next"};
            const std::vector<std::string> args = vt::host::utf8Arguments(3, argv);
            QVERIFY2(args.size() == 2, c.name);
            QVERIFY2(args[0] == c.expected, c.name);
            QVERIFY2(args[1] == "next", c.name);
        }
    }

    void missingDisplayIsToldBeforeTheToolkitStarts()
    {
        const struct {
            const char* name;
            const char* platform;
            const char* display;
            const char* wayland;
            bool refused;
        } cases[] = {
            {"nothing set", "", "", "", true},
            {"X display", "", ":0", "", false},
            {"Wayland display", "", "", "wayland-0", false},
            {"xcb asked, only Wayland there", "xcb", "", "wayland-0", true},
            {"wayland asked, only X there", "wayland", ":0", "", true},
            {"offscreen needs no display", "offscreen", "", "", false},
        };
        for (const auto& c : cases) {
            const auto problem = vt::host::missingDisplay(c.platform, c.display, c.wayland);
            QVERIFY2(problem.has_value() == c.refused, c.name);
        }
    }

    void withoutADisplayOneLineAndStatusOne()
    {
        for (const char* display : {"", ":987"}) {
            QTemporaryDir home;
            QProcess program;
            QProcessEnvironment env = programEnvironment(home);
            if (*display)
                env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
            else
                env.remove(QStringLiteral("DISPLAY"));
            program.setProcessEnvironment(env);
            program.start(kProgram, {});
            QVERIFY(program.waitForFinished(30000));
            QCOMPARE(program.exitStatus(), QProcess::NormalExit); // no crash, no core dump
            QCOMPARE(program.exitCode(), 1);
            const QStringList lines =
                QString::fromLocal8Bit(program.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            QCOMPARE(lines.size(), 1);
            QVERIFY2(lines.front().startsWith(QStringLiteral("vitrelle: cannot open a window")), qPrintable(lines.front()));
        }
    }

    void instancePlaceIsDrawnFromTheSettingsFile()
    {
        QTemporaryDir dir;
        const QString store = dir.filePath(QStringLiteral("config/Vitrelle/Vitrelle.ini"));
        const vt::host::InstancePlace place = vt::host::instancePlace(store, dir.path());
        QCOMPARE(QFileInfo(place.lockFile).absolutePath(), QFileInfo(store).absolutePath());
        QCOMPARE(QFileInfo(place.socket).absolutePath(), dir.path());
        QCOMPARE(vt::host::instancePlace(store, dir.path()).socket, place.socket);
        // Another settings file (another user's home): another socket.
        QVERIFY(vt::host::instancePlace(dir.filePath(QStringLiteral("other/Vitrelle.ini")), dir.path()).socket !=
                place.socket);
        // No runtime folder, or one too deep for a socket's path: the temporary folder.
        const QString deep = dir.filePath(QString(120, QLatin1Char('d')));
        QVERIFY(QDir().mkpath(deep));
        for (const QString& runtime : {QString(), dir.filePath(QStringLiteral("missing")), deep})
            QCOMPARE(QFileInfo(vt::host::instancePlace(store, runtime).socket).absolutePath(),
                     QFileInfo(QDir::tempPath()).absoluteFilePath());
    }

    // Two guards on one settings file, as two starts would make them: the
    // second finds the first, and the first hears that it should show itself.
    void secondInstanceFindsTheFirstAndAsksItToShowItself()
    {
        QTemporaryDir dir;
        const auto place = vt::host::instancePlace(dir.filePath(QStringLiteral("Vitrelle/Vitrelle.ini")), dir.path());
        vt::host::SingleInstance first(place);
        QCOMPARE(first.role(), vt::host::SingleInstance::Role::first);
        QSignalSpy asked(&first, &vt::host::SingleInstance::activationRequested);

        vt::host::SingleInstance second(place);
        QCOMPARE(second.role(), vt::host::SingleInstance::Role::second);
        // The first answers from its event loop, so the second asks from a thread.
        auto answered = std::async(std::launch::async, [&second] { return second.activateFirst(10000); });
        QTRY_COMPARE_WITH_TIMEOUT(asked.count(), 1, 10000);
        QVERIFY(answered.get());

        // Another settings file is another library: no conflict.
        vt::host::SingleInstance elsewhere(
            vt::host::instancePlace(dir.filePath(QStringLiteral("Other/Vitrelle.ini")), dir.path()));
        QCOMPARE(elsewhere.role(), vt::host::SingleInstance::Role::first);
    }

    // A copy that was killed leaves its lock file and its socket file: the
    // next start takes both over instead of waiting for a dead copy.
    void leftoversOfAKilledCopyDoNotBlockTheNext()
    {
        QTemporaryDir dir;
        const auto place = vt::host::instancePlace(dir.filePath(QStringLiteral("Vitrelle/Vitrelle.ini")), dir.path());
        QProcess killed;
        killed.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        QVERIFY(killed.waitForStarted(10000));
        const qint64 pid = killed.processId();
        killed.kill();
        QVERIFY(killed.waitForFinished(10000));
        QVERIFY(QDir().mkpath(QFileInfo(place.lockFile).absolutePath()));
        QFile lock(place.lockFile);
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(QByteArray::number(pid) + "\nvitrelle\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        lock.close();
        QFile socket(place.socket);
        QVERIFY(socket.open(QIODevice::WriteOnly));
        socket.close();

        vt::host::SingleInstance next(place);
        QCOMPARE(next.role(), vt::host::SingleInstance::Role::first);
        QSignalSpy asked(&next, &vt::host::SingleInstance::activationRequested);
        vt::host::SingleInstance later(place);
        auto answered = std::async(std::launch::async, [&later] { return later.activateFirst(10000); });
        QTRY_COMPARE_WITH_TIMEOUT(asked.count(), 1, 10000);
        QVERIFY(answered.get());
    }

    // Whatever a start finds at the lock's path, when no living copy holds
    // it, is taken over at once; and the copy that took it is found by the
    // next start as any first copy is. Nothing a symlink points to is touched.
    void aLockNoLivingCopyHoldsIsTakenOver()
    {
        const qint64 dead = deadProcess();
        const struct {
            const char* name;
            std::function<bool(const QString& lock, const QString& notes)> leave;
        } cases[] = {
            {"empty file", [](const QString& lock, const QString&) { return QFile(lock).open(QIODevice::WriteOnly); }},
            {"garbage",
             [](const QString& lock, const QString&) {
                 QFile file(lock);
                 return file.open(QIODevice::WriteOnly) && file.write("\xff\x00not a lock\n\n\n") > 0;
             }},
            {"dead process on another host name",
             [dead](const QString& lock, const QString&) {
                 QFile file(lock);
                 return file.open(QIODevice::WriteOnly) &&
                        file.write(QByteArray::number(dead) + "\nvitrelle\nanother-host.example\n") > 0;
             }},
            {"dangling symlink",
             [](const QString& lock, const QString& notes) {
                 return QFile::link(notes + QStringLiteral(".gone"), lock);
             }},
            {"symlink to the user's file",
             [](const QString& lock, const QString& notes) { return QFile::link(notes, lock); }},
            {"empty folder", [](const QString& lock, const QString&) { return QDir().mkdir(lock); }},
        };
        for (const auto& c : cases) {
            QTemporaryDir dir;
            const auto place =
                vt::host::instancePlace(dir.filePath(QStringLiteral("Vitrelle/Vitrelle.ini")), dir.path());
            QVERIFY(QDir().mkpath(QFileInfo(place.lockFile).absolutePath()));
            const QString notes = dir.filePath(QStringLiteral("notes.txt"));
            QFile note(notes);
            QVERIFY(note.open(QIODevice::WriteOnly) && note.write("mine\n") == 5);
            note.close();
            QVERIFY2(c.leave(place.lockFile, notes), c.name);

            SingleInstance next(place);
            QVERIFY2(next.role() == SingleInstance::Role::first, c.name);
            QVERIFY2(laterStartRaises(next, place), c.name);
            QVERIFY2(note.open(QIODevice::ReadOnly) && note.readAll() == "mine\n", c.name);
            note.close();
        }
    }

    // What cannot be removed is named for the user to delete, rather than
    // taken for a copy that does not answer.
    void aLockThatCannotBeRemovedIsNamed()
    {
        QTemporaryDir dir;
        const auto place = vt::host::instancePlace(dir.filePath(QStringLiteral("Vitrelle/Vitrelle.ini")), dir.path());
        QVERIFY(QDir().mkpath(place.lockFile));
        QFile inside(place.lockFile + QStringLiteral("/kept"));
        QVERIFY(inside.open(QIODevice::WriteOnly));
        inside.close();
        SingleInstance blocked(place);
        QCOMPARE(blocked.role(), SingleInstance::Role::blocked);
        QCOMPARE(blocked.lockFile(), place.lockFile);
        QVERIFY(inside.exists());
    }

    // Where the socket cannot be made where it should, or a later start looks
    // for it through another path to the same settings file, the later start
    // still finds the first copy.
    void theFirstCopyIsFoundWhereverItsSocketLies()
    {
        const struct {
            const char* name;
            bool readOnlyRuntime;
            bool folderAtSocket;
            bool secondThroughSymlink;
        } cases[] = {
            {"read-only runtime folder", true, false, false},
            {"a folder at the socket's path", false, true, false},
            {"a home reached through a symlink", false, false, true},
        };
        for (const auto& c : cases) {
            QTemporaryDir dir;
            const QString runtime = dir.filePath(QStringLiteral("runtime"));
            QVERIFY(QDir().mkpath(runtime));
            QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("home"))));
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("home")), dir.filePath(QStringLiteral("link"))));
            const QString store = QStringLiteral("/config/Vitrelle/Vitrelle.ini");
            const auto place = vt::host::instancePlace(dir.filePath(QStringLiteral("link")) + store, runtime);
            const auto laterPlace = c.secondThroughSymlink
                ? vt::host::instancePlace(dir.filePath(QStringLiteral("home")) + store, runtime)
                : place;
            if (c.readOnlyRuntime)
                QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::ExeOwner));
            if (c.folderAtSocket)
                QVERIFY(QDir().mkpath(place.socket + QStringLiteral("/inside")));

            std::unique_ptr<SingleInstance> first;
            {
                const vt::test::WithoutFolderOverride asAUser;
                first = std::make_unique<SingleInstance>(place);
            }
            QVERIFY2(first->role() == SingleInstance::Role::first, c.name);
            QVERIFY2(laterStartRaises(*first, laterPlace), c.name);
        }
    }

    // Starts at once, all finding a garbled lock: exactly one becomes the
    // first copy.
    void startsAtOnceMakeOneFirstCopy()
    {
        QTemporaryDir dir;
        const auto place = vt::host::instancePlace(dir.filePath(QStringLiteral("Vitrelle/Vitrelle.ini")), dir.path());
        QVERIFY(QDir().mkpath(QFileInfo(place.lockFile).absolutePath()));
        QFile garbage(place.lockFile);
        QVERIFY(garbage.open(QIODevice::WriteOnly) && garbage.write("?\n") == 2);
        garbage.close();
        constexpr int kStarts = 6;
        std::latch made(kStarts);
        std::latch counted(1);
        std::atomic<int> firsts = 0;
        std::vector<std::unique_ptr<QThread>> starts;
        for (int i = 0; i < kStarts; ++i) {
            starts.emplace_back(QThread::create([&] {
                SingleInstance instance(place);
                firsts += instance.role() == SingleInstance::Role::first;
                made.count_down();
                // All alive at once until counted.
                counted.wait();
            }));
            starts.back()->start();
        }
        made.wait();
        const int found = firsts;
        counted.count_down();
        for (const auto& start : starts)
            start->wait();
        QCOMPARE(found, 1);
    }

    // The real program: a start from the desktop that finds the lock's path
    // blocked shows why in a window of its own (and on the terminal, naming
    // what to delete), and ends with status 1 once that window is closed.
    void aBlockedStartSaysWhatToDeleteInAWindow()
    {
        Xvfb server;
        QVERIFY2(!server.display.isEmpty(), "Xvfb did not start (scripts/install-deps.sh installs it)");
        QTemporaryDir home;
        QProcessEnvironment env = programEnvironment(home);
        env.insert(QStringLiteral("DISPLAY"), server.display);
        env.insert(QStringLiteral("LANG"), QStringLiteral("fr_FR.UTF-8"));
        const QString lock = home.filePath(QStringLiteral("config/Vitrelle/Vitrelle.ini.running"));
        QVERIFY(QDir().mkpath(lock + QStringLiteral("/kept")));
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(kProgram, {});
        QVERIFY(program.waitForStarted(10000));

        std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> c(
            xcb_connect(server.display.toLatin1().constData(), nullptr), xcb_disconnect);
        QVERIFY(!xcb_connection_has_error(c.get()));
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c.get())).data->root;
        xcb_window_t window = XCB_WINDOW_NONE;
        QTRY_VERIFY_WITH_TIMEOUT((window = findWindow(c.get(), root)) != XCB_WINDOW_NONE, 20000);
        QCOMPARE(program.state(), QProcess::Running);
        closeWindow(c.get(), window);
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        const QString said = QString::fromLocal8Bit(program.readAllStandardError());
        QVERIFY2(said.contains(lock), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("Supprimez")), qPrintable(said));
        QVERIFY(QFileInfo::exists(lock + QStringLiteral("/kept")));
    }

    // The real program started a second time through another path to the
    // same home: the second start still raises the first and ends with
    // status 0.
    void secondStartThroughAnotherPathToTheHomeRaisesTheFirst()
    {
        QTemporaryDir home;
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("real"))));
        QVERIFY(QFile::link(home.filePath(QStringLiteral("real")), home.filePath(QStringLiteral("link"))));
        QProcessEnvironment env = offscreenEnvironment(home);
        QProcessEnvironment throughLink = env;
        throughLink.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("link/config")));
        QProcessEnvironment direct = env;
        direct.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("real/config")));
        const TwoStarts started = startTwice(throughLink, direct);
        QVERIFY2(started.secondStatus == 0, started.secondErr.constData());
        QVERIFY(started.firstStillRuns);
    }

    void bringToFrontShowsAMinimisedWindow()
    {
        QWidget window;
        window.resize(200, 100);
        window.showMinimized();
        QVERIFY(window.isMinimized());
        vt::host::bringToFront(window);
        QVERIFY(!window.isMinimized());
        QVERIFY(window.isVisible());
    }

    // The real program twice on one home: the second start ends at once with
    // status 0 and leaves the first running; once the first is killed, its
    // leftovers do not stop the next start.
    void secondStartOfTheProgramLeavesTheFirstRunning()
    {
        QTemporaryDir home;
        QProcessEnvironment env = offscreenEnvironment(home);
        QProcess first;
        QProcessEnvironment reporting = env;
        reporting.insert(QStringLiteral("VITRELLE_REPORT_FIRST_FRAME"), QStringLiteral("1"));
        first.setProcessEnvironment(reporting);
        first.start(kProgram, {});
        QVERIFY(first.waitForStarted(10000));
        QByteArray said;
        QElapsedTimer waited;
        waited.start();
        while (!said.contains("first frame") && waited.elapsed() < 30000) {
            first.waitForReadyRead(500);
            said += first.readAllStandardOutput();
        }
        QVERIFY2(said.contains("first frame"), said.constData());

        const Run second = runToEnd(env, 20000);
        QCOMPARE(second.status, 0);
        QCOMPARE(second.out, QByteArray());
        QCOMPARE(first.state(), QProcess::Running);

        first.kill();
        QVERIFY(first.waitForFinished(10000));
        QProcessEnvironment quitting = env;
        quitting.insert(QStringLiteral("VITRELLE_QUIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));
        const Run next = runToEnd(quitting);
        QCOMPARE(next.status, 0);
    }

    // A user's start prints nothing; the start-up benchmark asks for its line.
    void firstFrameIsReportedOnlyWhenAsked()
    {
        QTemporaryDir home;
        QProcessEnvironment env = offscreenEnvironment(home);
        env.insert(QStringLiteral("VITRELLE_QUIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));
        const Run quiet = runToEnd(env);
        QCOMPARE(quiet.status, 0);
        QCOMPARE(quiet.out, QByteArray());

        env.insert(QStringLiteral("VITRELLE_REPORT_FIRST_FRAME"), QStringLiteral("1"));
        const Run reported = runToEnd(env);
        QCOMPARE(reported.status, 0);
        QCOMPARE(reported.out, QByteArray("vitrelle: first frame\n"));
    }

    void startsUnderXvfbAndClosesCleanly()
    {
        Xvfb server;
        QVERIFY2(!server.display.isEmpty(), "Xvfb did not start (scripts/install-deps.sh installs it)");
        QTemporaryDir home;
        QProcess program;
        QProcessEnvironment env = programEnvironment(home);
        env.insert(QStringLiteral("DISPLAY"), server.display);
        env.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(kProgram, {QStringLiteral("Ñandú")});
        QVERIFY(program.waitForStarted(10000));

        std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> c(
            xcb_connect(server.display.toLatin1().constData(), nullptr), xcb_disconnect);
        QVERIFY(!xcb_connection_has_error(c.get()));
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c.get())).data->root;
        xcb_window_t window = XCB_WINDOW_NONE;
        QTRY_VERIFY_WITH_TIMEOUT((window = findWindow(c.get(), root)) != XCB_WINDOW_NONE, 20000);

        auto* geometry = xcb_get_geometry_reply(c.get(), xcb_get_geometry(c.get(), window), nullptr);
        QVERIFY(geometry);
        const QRect rect(geometry->x, geometry->y, geometry->width, geometry->height);
        free(geometry);
        QCOMPARE(rect, QRect(10, 10, 1280, 720));
        // From the moment it is mapped, never a white window.
        QVERIFY(sample(c.get(), window, rect.width(), rect.height()).white < 0.01);
        // Drawn, not blank: the splash's glow, logo and text.
        QTRY_VERIFY_WITH_TIMEOUT(sample(c.get(), window, rect.width(), rect.height()).colours > 20, 10000);
        QVERIFY(sample(c.get(), window, rect.width(), rect.height()).white < 0.01);

        closeWindow(c.get(), window);
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }
};

QTEST_MAIN(HostTest)
#include "host_test.moc"
