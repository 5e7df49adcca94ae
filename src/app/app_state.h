#pragma once
// The one application-wide state: the library of saved designs, the interface
// language, the filament and the user's choices for exported files. It is
// loaded once before the first screen, notifies its listeners on every change
// (stateChanged) and writes itself back after every change.
//
// The store is a settings file (INI) holding the whole state as one JSON text
// under kStateKey. Qt writes that file through QSaveFile: a temporary file in the
// same folder, fdatasync, then rename over the old one, so a crash or power loss
// leaves either the old or the new file, never a torn one.
//
// Another writer may share the store (a second copy of the program, started
// before the first could stop it). No write drops what it stored: every write
// merges with the library stored at that moment, by design id (see save).
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "app/job_runner.h"
#include "core/build/build_job.h"
#include "core/build/design.h"
#include "core/params/json.h"
#include "core/photo/filament.h"
#include "core/photo/tone_model.h"
#include "l10n/strings.h"

namespace vt {

inline constexpr char kStateKey[] = "vitrelle_state_v1";
// The stored state's key for the filament's light through 1 mm (a fraction).
inline constexpr char kLightPerMmKey[] = "lightPerMm";
// The stored state's key for a colour lithophane's filaments (their JSON list).
inline constexpr char kFilamentsKey[] = "filaments";

// A stored value that could not be read as a library (not JSON, or JSON of
// another shape) is kept aside before any save replaces it, in a settings file
// of its own beside the store, holding the value under kStateKey: the store's
// name, this infix, the time it was found and a digest of the value
// ("Vitrelle.ini.unreadable_20260315T101500123_3f9a0c1e55d2b7a8"). Kept in
// the store itself, a large value would double the store past
// kMaxStoreBytes and make it unreadable for good. Those files are never
// written again.
inline constexpr char kUnreadableFileInfix[] = ".unreadable_";
// Earlier versions kept such values in the store, under keys with this
// prefix; they stay there untouched.
inline constexpr char kUnreadableStatePrefix[] = "vitrelle_state_v1_unreadable_";

// The photo copies this library made that no saved design owns yet: a JSON
// list of photo names, kept while it is not empty (a library without any
// leaves its store as earlier versions wrote it). A copy is named here before
// it is made; a save drops the names its designs use in the same write, and
// the editor drops those it deletes. What is still named at a later start
// was chosen for a design that was never saved (the program killed, the
// machine off) and is removed then, unless anything stored refers to it.
inline constexpr char kUnsavedPhotosKey[] = "vitrelle_unsaved_photos_v1";
// At most this many are named; an older name beyond it is forgotten (and its
// copy kept for good) rather than letting the store grow.
inline constexpr qsizetype kMaxUnsavedPhotos = 500;

// A store larger than this is not read (nor written over): a library of
// thousands of designs takes a few MB.
inline constexpr qint64 kMaxStoreBytes = qint64(64) * 1024 * 1024;

class AppState : public QObject {
    Q_OBJECT

public:
    // The settings file used in normal runs: "Vitrelle/Vitrelle.ini" under the
    // user's configuration folder ($XDG_CONFIG_HOME, else ~/.config).
    static QString defaultStorePath();

    // The system locale's language code ("de", "it", …).
    static std::string systemLanguage();

    // Opens the store (the default one when `storePath` is empty), reads the
    // stored state and returns the ready state. Never fails: a store that cannot
    // be opened gives an empty library and storageFailed(); a stored value that
    // is not a library gives an empty library (and is kept aside). When nothing
    // usable is stored the language is `systemLanguage` if it is one of
    // appLanguages, else "en".
    static std::unique_ptr<AppState> load(const QString& storePath = {},
                                          const std::string& systemLanguage = AppState::systemLanguage());
    // The same state for a reader that must never touch the store (the
    // command-line program): nothing is kept aside and no change is saved.
    static std::unique_ptr<AppState> loadReadOnly(const QString& storePath = {});

    // Waits for the writes still under way.
    ~AppState() override;

    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    // Always one of appLanguages.
    const std::string& language() const { return language_; }
    // Exports write a compact mesh (within the default tolerance) instead of
    // the full grid. Off unless the user turned it on.
    bool smallerFiles() const { return smallerFiles_; }
    // The format exports are written in; STL unless the user chose another.
    FileFormat fileFormat() const { return fileFormat_; }
    // Both as the export takes them; the tolerance is always the default.
    FileOptions fileOptions() const;
    // Most recently saved first.
    const std::vector<Design>& designs() const { return designs_; }
    // True when the store could not be opened at load (also when it is not a
    // regular file or larger than kMaxStoreBytes); nothing is written then.
    bool storageFailed() const { return storageFailed_; }
    // True when a library was stored but could not be read, so the state
    // started without it: the store could not be opened (storageFailed), or
    // its text is not JSON, or not an object with "designs" as a list (then
    // the text was kept aside, unless the state is read-only).
    bool libraryUnreadable() const { return storageFailed_ || unreadableText_; }
    // The settings file this state reads and writes.
    const QString& storePath() const { return storePath_; }
    // The files beside the store `storePath` holding values kept aside.
    static QStringList asideFiles(const QString& storePath);

    // Where the photo copies this state makes are to be named (see
    // recordPhotoCopy): the store, or empty when nothing may be written to it.
    QString photoCopyRecord() const { return storageFailed_ || readOnly_ ? QString() : storePath_; }
    // Names `name`, a photo copy about to be made, in the store `record`
    // (photoCopyRecord), so that the copy is never left unnamed however the
    // program ends. Nothing for an empty `record`. Safe on any thread; it
    // waits for the store's file, so never on the interface thread.
    static void recordPhotoCopy(const QString& record, const QString& name);
    // Takes photos just deleted off the names of unsaved copies; written in
    // order with the saves, on the writer thread.
    void forgetPhotoCopies(const QStringList& names);
    // The names of unsaved copies the store held at load.
    const QStringList& unsavedPhotosAtLoad() const { return unsavedAtLoad_; }

    // What a start-up cleaning of unsaved photo copies works on, as values
    // that any thread may hold.
    struct PhotoSweep {
        QString storePath;
        QStringList candidates; // named at load and shaped like the program's own copies
        QString photoFolder;
    };
    // The cleaning for photos in `photoFolder`; none when it must not run:
    // the library could not be read, the state is read-only, or nothing was
    // named at load.
    std::optional<PhotoSweep> photoSweep(const QString& photoFolder) const;
    // Deletes each candidate photo that is still named in the store and that
    // nothing stored refers to: not the library, nor any other value of the
    // store, nor any value kept aside. A name that appears anywhere there is
    // kept. Deleted (or already missing) photos are taken off the names.
    // Nothing is deleted when the store or any of those values cannot be
    // read, or while another writer holds the store. Returns the names
    // deleted. Safe on any thread; blocks on the files.
    static QStringList removeUnownedPhotoCopies(const PhotoSweep& sweep);

    // Replaces the language (when `value` holds a valid one), the light per mm,
    // the file choices and the whole design list from a decoded stored state;
    // anything that is not an object reads as an empty object, and designs
    // whose id reads empty are skipped. "lightPerMm" is rounded and clamped,
    // "filaments" is taken whole or not at all (then the defaults),
    // "smallerFiles" is on only for the boolean true and "fileFormat" is read
    // by name; a missing or other value reads as the default. Keys this
    // version does not read, of the state and of each design, and designs of
    // a kind it does not make are kept and written back as they were: byte
    // for byte when `text` is the text `value` was decoded from.
    void loadJson(const Json& value, std::string_view text = {});
    // {"language": …, "lightPerMm": 0.42, "filaments": […], "smallerFiles": true, "fileFormat":
    // "3mf", "designs": [design JSON, …]} in list order. A setting is written
    // only when it differs from its default, so the stored text of a user who
    // never changed them is the one earlier versions wrote. Kept keys go
    // after the known key they followed when stored.
    Json toJson() const;

    // Starts writing the whole current state without waiting for it. Writes are
    // done one at a time in the order they were started; a write overtaken by a
    // newer one before it began is skipped, so the newest state always ends up
    // stored. Each write that runs ends in saveFinished. Nothing is written
    // after a failed load; such a save ends as a failed one. Whatever the
    // outcome, the state in memory and the store's earlier contents are kept.
    //
    // A write reads the library stored at that moment and keeps each stored
    // design whose id this state neither holds nor deleted during this run:
    // a design held here wins over a stored one with its id, a design deleted
    // here does not come back. The kept designs go in by their save time, so
    // the library still runs from the most recently saved; after the write
    // they join the list in memory too (stateChanged, no further save). A
    // stored value that is not a library is never merged from; it is kept
    // aside in the same write.
    void save();
    // Saves are numbered from 1 in the order they were started; the number of
    // the latest one (0 before the first). A save's outcome is that of the
    // first write that ends carrying it (saveFinished's `upTo` at least its number).
    quint64 savesStarted() const { return savesStarted_; }
    // Blocks until every write started so far has finished (or failed). Their
    // saveFinished signals arrive through the event loop afterwards.
    void waitForSaves();
    // True when the latest write that ended failed (or the store could not be
    // opened at load and a save was asked for); the next write that succeeds
    // clears it.
    bool lastSaveFailed() const { return lastSaveFailed_; }

    // Notifies the listeners, then starts save().
    void changed();

    // Stamps `updated` with the current local time, removes every design with
    // the same id, puts the design first, then changed().
    void saveDesign(Design design);
    // Removes every design with this id, then changed() (also when none was).
    // Photo files are the caller's to delete.
    void deleteDesign(std::string_view id);
    // The stored design itself (first in list order), or nullptr. Edit a copy.
    const Design* designById(std::string_view id) const;

    // The current time in microseconds since the epoch in base 36, followed by
    // this run's id counter in decimal (raised first): unique within the run even
    // for calls within one microsecond.
    std::string newId();

    // Sets the language and calls changed() when `code` is one of appLanguages;
    // any other code is ignored without notification or save.
    void setLanguage(std::string_view code);
    // Set the file choices, then changed() (also when the value is the same,
    // as for the language).
    void setSmallerFiles(bool on);
    void setFileFormat(FileFormat format);

    // A translator for the current language.
    Tr tr() const { return Tr(language_); }

    // The filament's light through 1 mm as a fraction, in whole percentages
    // from kMinLightPerMm to kMaxLightPerMm; kDefaultLightPerMm until set.
    // Stored under kLightPerMmKey only when it differs from the default, so
    // the stored text of a user who keeps it is what it always was.
    double lightPerMm() const { return lightPerMm_; }
    // Rounds to a whole percentage and clamps; calls changed() when that
    // differs from the current value, and does nothing otherwise.
    void setLightPerMm(double fraction);

    // The filaments colour lithophanes are printed in: always a list
    // filamentsFromJson accepts, defaultFilaments() until set. Stored under
    // kFilamentsKey only when it differs from the defaults; a stored list that
    // cannot be read (any bad entry) reads as the defaults.
    const std::vector<Filament>& filaments() const { return filaments_; }
    // Takes `list` when filamentsFromJson accepts it (after rounding every
    // light to the percentage it is shown in) and it differs from the current
    // one, then changed(); returns false, changing nothing, for a list it
    // refuses.
    bool setFilaments(std::vector<Filament> list);

Q_SIGNALS:
    // Emitted by changed(): every listener rebuilds from the state.
    void stateChanged();
    // A write ended (on this object's thread, in the order the writes ran);
    // `ok` is false when the store was not written. The write carried every
    // save numbered up to `upTo` (see savesStarted): a listener waiting for
    // its own save ignores the end of an earlier write. lastSaveFailed()
    // already tells the same when a listener runs.
    void saveFinished(bool ok, quint64 upTo);

private:
    static std::unique_ptr<AppState> loadState(const QString& storePath, const std::string& systemLanguage,
                                               bool readOnly);
    AppState(QString storePath, bool storageFailed);

    // On this object's thread, when a write has ended; `learnt` are the
    // designs the write kept from the store.
    void finishSave(bool ok, std::vector<Design> learnt, quint64 upTo);
    // Adds stored designs this state neither holds nor deleted, by save time.
    void learn(std::vector<Design> stored);

    // Keeps an unreadable stored value aside unless an identical copy is
    // already there.
    void keepAside(const QVariant& stored);

    QString storePath_;
    bool storageFailed_ = false;
    bool unreadableText_ = false;
    bool readOnly_ = false;
    std::string language_ = "en";
    double lightPerMm_ = kDefaultLightPerMm;
    std::vector<Filament> filaments_ = defaultFilaments();
    bool smallerFiles_ = false;
    FileFormat fileFormat_ = FileFormat::stl;
    std::vector<Design> designs_;
    // The stored state's keys this version does not read.
    std::vector<KeptMember> unknownKeys_;
    // Ids deleted during this run: a merge with the store never brings them back.
    std::set<std::string, std::less<>> deleted_;
    std::int64_t idCounter_ = 0;
    bool lastSaveFailed_ = false;
    quint64 savesStarted_ = 0;
    QStringList unsavedAtLoad_;

    // One writer thread: writes never overlap and never complete out of order.
    // Every write shares one slot, so a write still queued is replaced by a
    // newer one; writes must finish, so destroying the runner (first, as the
    // last member) waits for them.
    JobRunner writer_{1};
};

} // namespace vt
