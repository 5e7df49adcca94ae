#pragma once
// What the screen tests share: a temporary home for the settings file
// (XDG_CONFIG_HOME) and the documents folder, the real AppState loaded from
// it, real photo files, and the window built on them offscreen.
#include <QAccessible>
#include <QApplication>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/files.h"
#include "core/build/design.h"
#include "ui/shell/navigator.h"
#include "ui/theme/vt_theme.h"
#include "ui/vitrelle_app.h"

namespace vt::test {

// File choosers that answer nothing (these tests never need one).
class NoFileDialogs : public FileDialogs {
public:
    void askOpenFile(const FileFilter&, ChosenPath answer) override { answer(std::nullopt); }
    void askSaveFile(const FileFilter&, const QString&, ChosenPath answer) override { answer(std::nullopt); }
    void askFolder(ChosenPath answer) override { answer(std::nullopt); }
};

// Choosers that answer from queues; an empty queue or an empty text cancels.
class ScriptedDialogs : public FileDialogs {
public:
    void askOpenFile(const FileFilter&, ChosenPath answer) override { answer(next(opens, openCalls)); }
    void askSaveFile(const FileFilter& filter, const QString& suggested, ChosenPath answer) override
    {
        saveFilter = filter;
        suggestedName = suggested;
        answer(next(saves, saveCalls));
    }
    void askFolder(ChosenPath answer) override { answer(next(folders, folderCalls)); }
    void askReplace(const QStringList& existing, std::function<void(bool)> answer) override
    {
        replaceAsked.push_back(existing);
        answer(replace);
    }

    std::deque<QString> opens, saves, folders;
    int openCalls = 0, saveCalls = 0, folderCalls = 0;
    // The files each replace question named, and its answer.
    std::vector<QStringList> replaceAsked;
    bool replace = false;
    FileFilter saveFilter;
    QString suggestedName;

private:
    static std::optional<QString> next(std::deque<QString>& queue, int& calls)
    {
        ++calls;
        if (queue.empty())
            return std::nullopt;
        const QString value = queue.front();
        queue.pop_front();
        if (value.isEmpty())
            return std::nullopt;
        return value;
    }
};

class UiHome {
public:
    UiHome()
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
        QDir().mkpath(documents());
    }
    QString documents() const { return dir.filePath(QStringLiteral("Documents")); }
    QString photos() const { return documents() + QStringLiteral("/Vitrelle/fotos"); }
    // Qt keeps the first user settings path of a process, so every test names
    // its own settings file instead of relying on XDG_CONFIG_HOME alone.
    QString storePath() const { return dir.filePath(QStringLiteral("config/Vitrelle/Vitrelle.ini")); }

    // Writes the stored state as the program would find it at start.
    void store(const Json& state)
    {
        QDir().mkpath(QFileInfo(storePath()).absolutePath());
        QSettings settings(storePath(), QSettings::IniFormat);
        settings.setValue(QString::fromLatin1(kStateKey), QString::fromStdString(state.dump()));
        settings.sync();
    }
    // A real photo file in the photo folder: a w × h picture in two colours.
    QString writePhoto(const QString& name, int w = 320, int h = 200, QColor colour = QColor(200, 120, 60))
    {
        QDir().mkpath(photos());
        QImage picture(w, h, QImage::Format_RGB32);
        picture.fill(colour);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w / 3; ++x)
                picture.setPixel(x, y, qRgb(30, 60, 140));
        const QString path = photos() + QLatin1Char('/') + name;
        picture.save(path);
        return path;
    }

    QTemporaryDir dir;
};

inline Json designJson(const std::string& id, DesignKind kind, const std::string& name, const std::string& image = {},
                       const std::string& image2 = {})
{
    return Design(id, kind, {.name = name, .image = image, .image2 = image2}).toJson();
}

// The application window on a loaded state, laid out at the window's size.
struct UiApp {
    // `fileDialogs` answer the choosers (none: every chooser is cancelled).
    explicit UiApp(UiHome& home, const std::string& systemLanguage = "en", bool skipSplash = true,
                   FileDialogs* fileDialogs = nullptr)
        : state(AppState::load(home.storePath(), systemLanguage))
    {
        AppOptions options;
        options.documentsFolder = home.documents();
        options.fileDialogs = fileDialogs ? fileDialogs : &dialogs;
        options.skipSplash = skipSplash;
        window = std::make_unique<VitrelleApp>(*state, options);
        window->resize(VitrelleApp::kWindowSize);
        window->show();
        window->activateWindow();
        // Keyboard shortcuts (Escape, Alt+Left) reach only the active window.
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("the window did not become active");
    }
    ~UiApp()
    {
        window.reset();
        state->waitForSaves();
    }
    Navigator* nav() const { return window->navigator(); }
    // What the window hands every screen it makes.
    AppScope& scope() const { return window->scope(); }
    template <typename T>
    T* top() const
    {
        return qobject_cast<T*>(nav()->top());
    }

    NoFileDialogs dialogs;
    std::unique_ptr<AppState> state;
    std::unique_ptr<VitrelleApp> window;
};

// The accessibility node of `object`, as a screen reader finds it.
inline QAccessibleInterface* accessible(QObject* object)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    if (!iface)
        qFatal("no accessible interface");
    return iface;
}

// Sets up the toolkit as the program does (fonts, palette, accessibility).
inline void setUpToolkit()
{
    VtTheme::apply(*qApp);
}

} // namespace vt::test
