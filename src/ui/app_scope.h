#pragma once
// What every screen reaches from the root of the window: the application
// state, the photo and export files, the platform's file choosers, the build
// job runner and the thumbnail cache. It is created once by VitrelleApp and
// handed to each screen when the screen is made; there is no global.
#include "app/app_state.h"
#include "ui/string_conversion.h"

namespace vt {

class Files;
class FileDialogs;
class JobRunner;
class Thumbnails;

class AppScope {
public:
    AppScope(AppState& state, Files& files, FileDialogs& fileDialogs, JobRunner& jobs, Thumbnails& thumbnails)
        : state_(state), files_(files), fileDialogs_(fileDialogs), jobs_(jobs), thumbnails_(thumbnails)
    {
    }
    AppScope(const AppScope&) = delete;
    AppScope& operator=(const AppScope&) = delete;

    AppState& state() const { return state_; }
    Files& files() const { return files_; }
    FileDialogs& fileDialogs() const { return fileDialogs_; }
    JobRunner& jobs() const { return jobs_; }
    Thumbnails& thumbnails() const { return thumbnails_; }
    // A translator for the language in force now; take a fresh one per build.
    Tr tr() const { return state_.tr(); }
    // Deletes photo file `name` and forgets its thumbnail, so that no screen
    // shows a picture of a file that is gone; failures are ignored.
    void deletePhoto(const QString& name) const;

private:
    AppState& state_;
    Files& files_;
    FileDialogs& fileDialogs_;
    JobRunner& jobs_;
    Thumbnails& thumbnails_;
};

} // namespace vt
