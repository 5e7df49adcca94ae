// The `vitrelle` program: loads the application state, then opens the one
// window ("Vitrelle", 1280 × 720 logical pixels at (10, 10), scaled by Qt's
// high-DPI handling) with the application inside, shows it once its first
// frame is drawn, and runs until the window is closed. A start while another
// copy runs on the same library brings that copy's window to the front and
// ends with status 0.
#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/log_filter.h"
#include "host/host.h"
#include "host/single_instance.h"
#include "l10n/strings.h"
#include "ui/shell/dialogs.h"
#include "ui/theme/vt_theme.h"
#include "ui/vitrelle_app.h"
#include "ui/widgets/accessibility.h"

namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// While the toolkit starts, its messages are not shown; a fatal one (no
// display can be reached, no platform plugin loads) ends the program with one
// clear line and status 1 instead of an abort and a core dump.
void startupMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtFatalMsg)
        return;
    const QString firstLine = message.section(QLatin1Char('\n'), 0, 0).trimmed();
    std::fprintf(stderr, "vitrelle: cannot open a window: %s\n", firstLine.toLocal8Bit().constData());
    std::fflush(stderr);
    std::_Exit(1);
}

// Reports the first frame drawn on screen and, when asked to, ends the
// program right after it: the start-up benchmark sets both variables
// (VITRELLE_REPORT_FIRST_FRAME, VITRELLE_QUIT_AFTER_FIRST_FRAME); a user's
// start prints nothing.
class FirstFrameWatch : public QObject {
public:
    FirstFrameWatch(QWidget* window, bool report, bool quit) : window_(window), report_(report), quit_(quit)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::Paint) {
            window_->removeEventFilter(this);
            // Queued: the frame is on screen once this paint has been flushed.
            QTimer::singleShot(0, this, [this] {
                if (report_) {
                    std::printf("vitrelle: first frame\n");
                    std::fflush(stdout);
                }
                if (quit_)
                    QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    QWidget* window_;
    bool report_;
    bool quit_;
};

// Why this start cannot go on, told on the terminal and in a window of its
// own, since a start from the desktop has no terminal; the program ends with
// status 1 once the user has read it.
int startupProblem(QApplication& app, std::string_view key, std::initializer_list<vt::TrArg> args)
{
    // The language the user chose, from a library this copy only reads.
    const vt::Tr tr(vt::AppState::loadReadOnly()->language());
    const QString text = QString::fromStdString(tr(key, args));
    std::fprintf(stderr, "vitrelle: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    vt::VtTheme::apply(app);
    app.setWindowIcon(QIcon(QStringLiteral(":/assets/icons/vitrelle.svg")));
    auto* dialog =
        new vt::VtDialog(nullptr, QStringLiteral("Vitrelle"), text, {{QString::fromStdString(tr("ok")), 0, true}});
    QObject::connect(dialog, &QDialog::finished, &app, &QCoreApplication::quit);
    dialog->open();
    app.exec();
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    // The arguments are taken as UTF-8 (one that does not convert becomes
    // empty); the application reads none of them.
    [[maybe_unused]] const std::vector<std::string> arguments = vt::host::utf8Arguments(argc, argv);
    if (const auto problem = vt::host::missingDisplay(environment("QT_QPA_PLATFORM"), environment("DISPLAY"),
                                                      environment("WAYLAND_DISPLAY"))) {
        std::fprintf(stderr, "%s\n", problem->c_str());
        return 1;
    }

    vt::quietImageReaderMessages();
    QApplication::setApplicationName(QStringLiteral("Vitrelle"));
    QApplication::setDesktopFileName(QStringLiteral("vitrelle"));
    const QtMessageHandler previous = qInstallMessageHandler(startupMessages);
    QApplication app(argc, argv);
    qInstallMessageHandler(previous);

    // Before the state: a second copy must not even read the library.
    vt::host::SingleInstance instance(vt::host::instancePlace(
        vt::AppState::defaultStorePath(), QString::fromLocal8Bit(environment("XDG_RUNTIME_DIR").c_str())));
    if (instance.role() == vt::host::SingleInstance::Role::second && instance.activateFirst())
        return 0;
    if (instance.role() == vt::host::SingleInstance::Role::second)
        return startupProblem(app, "already_running_silent", {});
    if (instance.role() == vt::host::SingleInstance::Role::blocked)
        return startupProblem(app, "lock_in_the_way", {{"path", instance.lockFile().toStdString()}});

    // The state first: no window exists before it is loaded.
    const std::unique_ptr<vt::AppState> state = vt::AppState::load();

    vt::VtTheme::apply(app);
    app.setWindowIcon(QIcon(QStringLiteral(":/assets/icons/vitrelle.svg")));
    // Copies left by an earlier run are cleaned only by the copy that holds
    // the library alone.
    vt::AppOptions options;
    options.removeUnsavedPhotoCopies = instance.role() == vt::host::SingleInstance::Role::first;
    vt::VitrelleApp window(*state, std::move(options));
    window.setWindowTitle(QStringLiteral("Vitrelle"));
    window.resize(vt::VitrelleApp::kWindowSize);
    window.move(vt::VitrelleApp::kWindowOrigin);
    QObject::connect(&instance, &vt::host::SingleInstance::activationRequested, &window,
                     [&window] { vt::host::bringToFront(window); });
    FirstFrameWatch watch(&window, environment("VITRELLE_REPORT_FIRST_FRAME") == "1",
                          environment("VITRELLE_QUIT_AFTER_FIRST_FRAME") == "1");
    window.prepareFirstFrame();
    window.show();
    return app.exec();
}
