#pragma once
// The root of the window: it holds the scope every screen reaches (the
// loaded application state, files, file choosers, build jobs, thumbnails),
// the screen stack starting with the splash, and follows the state: every
// change re-renders every screen at once, and a new language also switches
// Qt's own texts (standard dialogs, text-field menus) and the locale.
#include <QSize>
#include <QTranslator>
#include <QWidget>

#include <memory>
#include <string>

#include "app/files.h"
#include "app/job_runner.h"
#include "ui/app_scope.h"
#include "ui/thumbnails.h"

namespace vt {

class Navigator;

struct AppOptions {
    // Holds the data folder "Vitrelle"; the platform's documents folder when empty.
    QString documentsFolder;
    // The file choosers; Qt's own when null (tests give their own).
    FileDialogs* fileDialogs = nullptr;
    // Start with the home screen instead of the splash.
    bool skipSplash = false;
    // Remove the photo copies no saved design came to own in earlier runs
    // (AppState::removeUnownedPhotoCopies), off the interface thread. Only
    // for the one copy of the program holding its library: another one
    // running on it may still be editing with such a copy.
    bool removeUnsavedPhotoCopies = false;
};

class VitrelleApp : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kWindowSize{1280, 720};
    static constexpr QPoint kWindowOrigin{10, 10};

    explicit VitrelleApp(AppState& state, AppOptions options = {}, QWidget* parent = nullptr);
    ~VitrelleApp() override;

    AppScope& scope() const { return *scope_; }
    Navigator* navigator() const { return navigator_; }

    // The language whose texts are in force (Qt's own included).
    const std::string& language() const { return language_; }
    // Whether Qt's own texts are loaded for the language in force (none are
    // needed for English).
    bool hasToolkitTranslation() const { return toolkit_ != nullptr; }

    // Gives the window a new palette (the theme's colour scheme), fading from
    // the old look to the new over kThemeFadeMilliseconds.
    static constexpr int kThemeFadeMilliseconds = 200;
    void setThemePalette(const QPalette& palette);

    // Lays the window out and draws one frame off screen, so that showing it
    // paints at once.
    void prepareFirstFrame();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A request to close the window asks the screens first: one with
    // something to lose (an editor with unsaved changes) asks the user, and
    // the window closes once the answer lets it.
    void closeEvent(QCloseEvent* event) override;

private:
    void applyLanguage();
    void stateChanged();

    AppState& state_;
    std::unique_ptr<Files> files_;
    std::unique_ptr<FileDialogs> ownDialogs_;
    FileDialogs* fileDialogs_;
    std::unique_ptr<Thumbnails> thumbnails_;
    std::unique_ptr<AppScope> scope_;
    Navigator* navigator_;
    std::unique_ptr<QTranslator> toolkit_;
    std::string language_;
    // The screens let the window go: the close under way is not asked again.
    bool closeSettled_ = false;
    // Build jobs; destroyed first, so that no answer reaches a screen being torn down.
    std::unique_ptr<JobRunner> jobs_;
};

} // namespace vt
