/*
 * Builds the main window. It creates the services in dependency order (files, file dialogs,
 * thumbnails, jobs, then the scope that bundles them), puts a navigator in as its only child and
 * pushes the first screen. Language changes install Qt's own translations and ask every screen to
 * refresh. Escape, Alt+Left and the mouse's back button go to the navigator, and a close is
 * deferred to the screens through mayClose.
 */
#include "ui/vitrelle_app.h"

#include <QApplication>
#include <QCloseEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMouseEvent>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>

#include "app/app_state.h"
#include "ui/file_dialogs.h"
#include "ui/screens/home/home_screen.h"
#include "ui/screens/splash_screen.h"
#include "ui/shell/navigator.h"
#include "ui/theme/vt_theme.h"
#include "ui/widgets/accessibility.h"

namespace vt {

VitrelleApp::VitrelleApp(AppState& state, AppOptions options, QWidget* parent) : QWidget(parent), state_(state)
{
    setWindowTitle(QStringLiteral("Vitrelle"));
    setAccessibleName(QStringLiteral("Vitrelle"));
    installAccessibility();
    // The window's own fill is the theme's background, never white.
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor::fromRgba(color::background));
    setPalette(p);
    setAutoFillBackground(true);
    resize(kWindowSize);

    // An empty documents folder uses Files' default constructor.
    files_ = options.documentsFolder.isEmpty() ? std::make_unique<Files>() : std::make_unique<Files>(options.documentsFolder);
    if (options.fileDialogs) {
        fileDialogs_ = options.fileDialogs;
    } else {
        // The dialogs are owned here only when none were injected. The lambda reads state_ at each
        // call, so the dialogs follow language changes.
        ownDialogs_ = std::make_unique<QtFileDialogs>(this, [this] { return state_.tr(); });
        fileDialogs_ = ownDialogs_.get();
    }
    thumbnails_ = std::make_unique<Thumbnails>(*files_);
    jobs_ = std::make_unique<JobRunner>();
    // The scope holds references to everything created above, so all of it must outlive the scope
    // and every screen.
    scope_ = std::make_unique<AppScope>(state_, *files_, *fileDialogs_, *jobs_, *thumbnails_);
    if (options.removeUnsavedPhotoCopies) {
        // The sweep job starts only when photoSweep returns work, and its outcome is ignored.
        if (auto sweep = state_.photoSweep(files_->photoFolder()))
            jobs_->run(std::move(*sweep), AppState::removeUnownedPhotoCopies, nullptr,
                       [](JobOutcome<QStringList>) {}, JobOptions{{}, true});
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    navigator_ = new Navigator(this);
    layout->addWidget(navigator_);

    // The language is applied before the first screen is pushed, so that screen is built under the
    // current language.
    applyLanguage();
    connect(&state_, &AppState::stateChanged, this, &VitrelleApp::stateChanged);

    // Guarded back from the keyboard; the mouse's back button is caught in eventFilter.
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_Left)}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        // With the window context the keys act anywhere in this window, and Navigator::back lets
        // the top screen refuse or ask first.
        connect(shortcut, &QShortcut::activated, navigator_, &Navigator::back);
    }
    // A filter on the whole application sees mouse presses on any child widget before that widget
    // handles them.
    qApp->installEventFilter(this);

    if (options.skipSplash)
        navigator_->push(new HomeScreen(*scope_));
    else
        navigator_->push(new SplashScreen(*scope_));
}

VitrelleApp::~VitrelleApp()
{
    // Waiting previews are dropped at once; exports and saves under way finish.
    jobs_->shutDown();
    qApp->removeEventFilter(this);
    // Screens go before the services they use.
    delete navigator_;
    navigator_ = nullptr;
    if (toolkit_)
        QCoreApplication::removeTranslator(toolkit_.get());
}

void VitrelleApp::stateChanged()
{
    applyLanguage();
    navigator_->showStateOnEveryScreen();
}

void VitrelleApp::applyLanguage()
{
    const std::string& language = state_.language();
    // An unchanged language returns early, so a state change for another reason does not reload
    // translations.
    if (language == language_)
        return;
    language_ = language;
    const QLocale locale(QString::fromStdString(language));
    QLocale::setDefault(locale);
    setLocale(locale);
    if (toolkit_) {
        // The old translator is removed from the application before it is freed.
        QCoreApplication::removeTranslator(toolkit_.get());
        toolkit_.reset();
    }
    // Qt's own texts (from the qt6-translations-l10n package); English needs none.
    if (language != "en") {
        auto translator = std::make_unique<QTranslator>();
        // Looks for a file named like qtbase_de.qm in Qt's translations folder. If none fits the
        // locale, no toolkit translator is installed.
        if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(translator.get());
            toolkit_ = std::move(translator);
        }
    }
}

bool VitrelleApp::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        // Only presses inside this window count, and returning true keeps the press from reaching
        // the widget.
        if (mouse->button() == Qt::BackButton && widget && widget->window() == window()) {
            navigator_->back();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void VitrelleApp::closeEvent(QCloseEvent* event)
{
    QPointer<VitrelleApp> self(this);
    // `settled` goes to any screen that must ask first. Once that screen lets go, close() runs
    // again with closeSettled_ set, so the second closeEvent accepts without asking.
    const auto settled = [self] {
        // Queued: never a close from inside the close being answered, which
        // Qt would take for the same one and drop.
        if (!self)
            return;
        QMetaObject::invokeMethod(self.data(), [self] {
            self->closeSettled_ = true;
            self->close();
            // The flag is cleared after close(), so a later close asks the screens again.
            self->closeSettled_ = false;
        }, Qt::QueuedConnection);
    };
    if (closeSettled_ || navigator_->mayClose(settled))
        event->accept();
    else
        event->ignore();
}

void VitrelleApp::setThemePalette(const QPalette& palette)
{
    // The lambda captures `palette` by reference, so it is valid only while this call lasts.
    navigator_->crossFade(
        [&] {
            QApplication::setPalette(palette);
            setPalette(palette);
        },
        kThemeFadeMilliseconds);
}

void VitrelleApp::prepareFirstFrame()
{
    // Polish and layout come first, so the off-screen render sees the final geometry.
    ensurePolished();
    if (layout())
        layout()->activate();
    // One frame drawn off screen loads the fonts and pictures it needs, so
    // the first frame on screen is drawn at once.
    QImage frame(size(), QImage::Format_ARGB32_Premultiplied);
    render(&frame);
}

} // namespace vt
