#include "app/app_state.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <optional>
#include <unordered_set>

#include <sys/stat.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLockFile>
#include <QSettings>

namespace vt {
namespace {

QString stateKey()
{
    return QLatin1String(kStateKey);
}

// The settings object for one read or write. QSettings keeps its default
// atomicSyncRequired, so every sync goes through QSaveFile (temporary file,
// fdatasync, rename) and never leaves a half-written store behind.
std::unique_ptr<QSettings> openStore(const QString& path)
{
    auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    if (settings->status() != QSettings::NoError)
        return nullptr;
    return settings;
}

// Reading a store that is a pipe would wait for a writer, and one of
// gigabytes would fill the memory: both count as a store that cannot be opened.
bool storeTooOddToRead(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false; // missing: a new store
    return !S_ISREG(info.st_mode) || info.st_size > kMaxStoreBytes;
}

// A decoded library has the shape this state writes: an object whose
// "designs", when present, is a list.
bool isLibrary(const Json& value)
{
    if (!value.is_object())
        return false;
    const auto designs = value.find("designs");
    return designs == value.end() || designs->is_array();
}

// The stored value decoded, when it is text that is JSON at all.
std::optional<Json> decodeStored(const QVariant& stored)
{
    if (stored.typeId() != QMetaType::QString)
        return std::nullopt;
    return parseJson(stored.toString().toStdString());
}

// Copies a stored value that could not be read to a key of its own beside the
// state, unless an identical copy is already there (kept at an earlier start
// and still unreplaced). An empty text holds nothing worth keeping. The
// caller syncs.
void keepAsideIn(QSettings& settings, const QVariant& stored)
{
    if (!stored.isValid() || (stored.typeId() == QMetaType::QString && stored.toString().isEmpty()))
        return;
    const QString prefix = QLatin1String(kUnreadableStatePrefix);
    const QStringList keys = settings.childKeys();
    for (const QString& key : keys) {
        if (key.startsWith(prefix) && settings.value(key) == stored)
            return;
    }
    QString key = prefix + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz"));
    for (int n = 2; keys.contains(key); ++n)
        key += QLatin1Char('_') + QString::number(n);
    settings.setValue(key, stored);
}

// The two lists as one, each in its own order, a newcomer going before a held
// design only when it was saved later: merging libraries that each run from
// the most recently saved keeps the result so.
std::vector<Design> mergeByTime(std::vector<Design> held, std::vector<Design> newcomers)
{
    std::vector<Design> out;
    out.reserve(held.size() + newcomers.size());
    std::size_t h = 0;
    std::size_t n = 0;
    while (h < held.size() || n < newcomers.size()) {
        const bool takeNewcomer =
            n < newcomers.size() && (h == held.size() || newcomers[n].updated > held[h].updated);
        out.push_back(std::move(takeNewcomer ? newcomers[n++] : held[h++]));
    }
    return out;
}

// The designs of a stored library that a writer holding `held` must keep:
// each id it neither holds nor deleted during its run, first occurrence only,
// in stored order.
std::vector<Design> othersStored(const Json& library, const std::vector<Design>& held,
                                 const std::vector<std::string>& deleted)
{
    std::unordered_set<std::string> known(deleted.begin(), deleted.end());
    for (const Design& design : held)
        known.insert(design.id);
    std::vector<Design> out;
    const auto designs = library.find("designs");
    if (designs == library.end())
        return out;
    for (const Json& item : *designs) {
        Design design = Design::fromJson(item);
        if (!design.id.empty() && known.insert(design.id).second)
            out.push_back(std::move(design));
    }
    return out;
}

// The filament setting as stored: whole percentages within the range.
double storedLightPerMm(double fraction)
{
    return clampLightPerMm(std::round(fraction * 100) / 100);
}

// What the state holds beside the library.
struct Choices {
    std::string language;
    double lightPerMm = kDefaultLightPerMm;
    std::vector<Filament> filaments;
    bool smallerFiles = false;
    FileFormat fileFormat = FileFormat::stl;
};

Choices choicesOf(const AppState& state)
{
    return {state.language(), state.lightPerMm(), state.filaments(), state.smallerFiles(), state.fileFormat()};
}

// A filament's lights as the settings show and store them: whole percentages.
std::vector<Filament> storedFilaments(std::vector<Filament> list)
{
    for (Filament& f : list)
        for (double& light : f.lightPerMm)
            light = std::round(light * 100) / 100;
    return list;
}

Json stateJson(const Choices& choices, const std::vector<Design>& designs)
{
    Json list = Json::array();
    for (const Design& design : designs)
        list.push_back(design.toJson());
    Json out = Json::object();
    out["language"] = choices.language;
    // Defaults stay unwritten: the text is then byte for byte the one earlier
    // versions wrote, and a later change of default reaches every user who
    // never chose.
    if (choices.lightPerMm != kDefaultLightPerMm)
        out[kLightPerMmKey] = choices.lightPerMm;
    if (choices.filaments != defaultFilaments())
        out[kFilamentsKey] = filamentsToJson(choices.filaments);
    if (choices.smallerFiles)
        out["smallerFiles"] = true;
    if (choices.fileFormat != FileFormat::stl)
        out["fileFormat"] = fileFormatName(choices.fileFormat);
    out["designs"] = std::move(list);
    return out;
}

// One write of the whole state, as it was when the change was made.
struct StateWrite {
    QString path;
    Choices choices;
    std::vector<Design> designs;
    std::vector<std::string> deleted; // ids deleted during this run
};

struct StateWritten {
    bool ok = false;
    std::vector<Design> learnt; // stored by another writer, kept in the store
};

// Reads what is stored now and writes the state over it without dropping what
// another writer (a second copy of the program, an older run) stored since
// this one loaded: its designs are kept, unless this run holds or deleted the
// same id. A stored text that cannot be read is never merged from: it is kept
// aside first, in the same atomic write. A short lock keeps two writers from
// reading the same old library and each dropping the other's design.
StateWritten writeMerged(const StateWrite& write)
{
    QDir().mkpath(QFileInfo(write.path).absolutePath());
    QLockFile writing(write.path + QStringLiteral(".writing"));
    writing.setStaleLockTime(0); // only a dead writer's lock is stale
    writing.tryLock(5000);       // a writer that hangs delays, never blocks, this save

    StateWritten result;
    auto settings = openStore(write.path);
    if (!settings)
        return result;
    const QVariant stored = settings->value(stateKey());
    std::vector<Design> designs = write.designs;
    if (const auto value = decodeStored(stored); value && isLibrary(*value)) {
        result.learnt = othersStored(*value, designs, write.deleted);
        if (!result.learnt.empty())
            designs = mergeByTime(std::move(designs), result.learnt);
    } else {
        keepAsideIn(*settings, stored);
    }
    // Invalid UTF-8 in a name is replaced rather than failing the whole save.
    const Json json = stateJson(write.choices, designs);
    settings->setValue(stateKey(), QString::fromStdString(json.dump(-1, ' ', false, Json::error_handler_t::replace)));
    settings->sync();
    result.ok = settings->status() == QSettings::NoError;
    return result;
}

std::string base36(std::uint64_t value)
{
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string out;
    do {
        out.push_back(digits[value % 36]);
        value /= 36;
    } while (value != 0);
    std::reverse(out.begin(), out.end());
    return out;
}

} // namespace

QString AppState::defaultStorePath()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vitrelle"), QStringLiteral("Vitrelle"))
        .fileName();
}

std::string AppState::systemLanguage()
{
    return QLocale::languageToCode(QLocale::system().language()).toStdString();
}

AppState::AppState(QString storePath, bool storageFailed)
    : storePath_(std::move(storePath))
    , storageFailed_(storageFailed)
{
}

// The writer, destroyed first, lets the queued writes finish.
AppState::~AppState() = default;

std::unique_ptr<AppState> AppState::loadReadOnly(const QString& storePath)
{
    return loadState(storePath, systemLanguage(), true);
}

std::unique_ptr<AppState> AppState::load(const QString& storePath, const std::string& systemLanguage)
{
    return loadState(storePath, systemLanguage, false);
}

std::unique_ptr<AppState> AppState::loadState(const QString& storePath, const std::string& systemLanguage,
                                              bool readOnly)
{
    const QString path = storePath.isEmpty() ? defaultStorePath() : storePath;
    QVariant stored;
    bool failed = true;
    if (storeTooOddToRead(path)) {
        // failed: the store is left as it is
    } else if (auto settings = openStore(path)) {
        failed = false;
        stored = settings->value(stateKey());
    }
    std::unique_ptr<AppState> state(new AppState(path, failed));
    state->readOnly_ = readOnly;

    if (stored.isValid()) {
        bool loaded = false;
        try {
            if (const auto value = decodeStored(stored)) {
                state->loadJson(*value);
                loaded = true;
                if (!isLibrary(*value)) {
                    // JSON, but not a library: nothing of it was read, so it
                    // goes aside like text that is not JSON.
                    state->unreadableText_ = true;
                    state->keepAside(stored);
                }
            }
        } catch (const std::exception&) {
            // Treated like undecodable text below.
        }
        if (loaded)
            return state;
        state->designs_.clear();
        state->unreadableText_ = true;
        state->keepAside(stored);
    }
    state->language_ = interfaceLanguageFor(systemLanguage);
    return state;
}

void AppState::keepAside(const QVariant& stored)
{
    if (storageFailed_ || readOnly_)
        return;
    auto settings = openStore(storePath_);
    if (!settings)
        return;
    keepAsideIn(*settings, stored);
    settings->sync();
}

void AppState::loadJson(const Json& value)
{
    static const Json emptyObject = Json::object();
    const Json& map = value.is_object() ? value : emptyObject;

    if (const auto it = map.find("language"); it != map.end() && it->is_string()) {
        const auto& code = it->get_ref<const std::string&>();
        if (languageIndex(code) >= 0)
            language_ = code;
    }

    lightPerMm_ = kDefaultLightPerMm;
    if (const auto it = map.find(kLightPerMmKey); it != map.end() && it->is_number())
        lightPerMm_ = storedLightPerMm(it->get<double>());

    filaments_ = defaultFilaments();
    if (const auto it = map.find(kFilamentsKey); it != map.end()) {
        if (auto list = filamentsFromJson(*it))
            filaments_ = std::move(*list);
    }

    const auto smaller = map.find("smallerFiles");
    smallerFiles_ = smaller != map.end() && smaller->is_boolean() && smaller->get<bool>();
    fileFormat_ = FileFormat::stl;
    if (const auto it = map.find("fileFormat"); it != map.end() && it->is_string())
        fileFormat_ = fileFormatFromName(it->get_ref<const std::string&>()).value_or(FileFormat::stl);

    designs_.clear();
    if (const auto it = map.find("designs"); it != map.end() && it->is_array()) {
        for (const Json& item : *it) {
            Design design = Design::fromJson(item);
            if (!design.id.empty())
                designs_.push_back(std::move(design));
        }
    }
}

Json AppState::toJson() const
{
    return stateJson(choicesOf(*this), designs_);
}

FileOptions AppState::fileOptions() const
{
    FileOptions options;
    options.mesh = smallerFiles_ ? MeshDetail::compact : MeshDetail::full;
    options.format = fileFormat_;
    return options;
}

void AppState::finishSave(bool ok, std::vector<Design> learnt)
{
    lastSaveFailed_ = !ok;
    if (ok)
        learn(std::move(learnt));
    Q_EMIT saveFinished(ok);
}

void AppState::learn(std::vector<Design> stored)
{
    // Judged again now: the list may have changed while the write ran.
    std::erase_if(stored, [this](const Design& d) { return deleted_.contains(d.id) || designById(d.id); });
    if (stored.empty())
        return;
    designs_ = mergeByTime(std::move(designs_), std::move(stored));
    Q_EMIT stateChanged();
}

void AppState::save()
{
    if (readOnly_)
        return;
    if (storageFailed_) {
        // Nothing can be written: say so the same way a failed write does,
        // later, so that every save answers alike.
        QMetaObject::invokeMethod(this, [this] { finishSave(false, {}); }, Qt::QueuedConnection);
        return;
    }
    // The state is fixed now; the write, and the merge with what is stored
    // by then, happen on the writer thread.
    StateWrite write{storePath_, choicesOf(*this), designs_, {deleted_.begin(), deleted_.end()}};
    writer_.run(std::move(write), writeMerged, nullptr,
                [this](JobOutcome<StateWritten> outcome) {
                    if (outcome.ok())
                        finishSave(outcome.result->ok, std::move(outcome.result->learnt));
                    else
                        finishSave(false, {});
                },
                JobOptions{"state", true});
}

void AppState::waitForSaves()
{
    writer_.waitUntilIdle();
}

void AppState::changed()
{
    Q_EMIT stateChanged();
    save();
}

void AppState::saveDesign(Design design)
{
    design.updated = designTimeNow();
    const std::string id = design.id;
    std::erase_if(designs_, [&id](const Design& d) { return d.id == id; });
    designs_.insert(designs_.begin(), std::move(design));
    changed();
}

void AppState::deleteDesign(std::string_view id)
{
    std::erase_if(designs_, [id](const Design& d) { return d.id == id; });
    deleted_.emplace(id);
    changed();
}

const Design* AppState::designById(std::string_view id) const
{
    const auto it = std::find_if(designs_.begin(), designs_.end(), [id](const Design& d) { return d.id == id; });
    return it == designs_.end() ? nullptr : &*it;
}

std::string AppState::newId()
{
    ++idCounter_;
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    return base36(static_cast<std::uint64_t>(std::max<std::int64_t>(micros, 0))) + std::to_string(idCounter_);
}

void AppState::setLightPerMm(double fraction)
{
    const double stored = storedLightPerMm(fraction);
    if (stored == lightPerMm_)
        return;
    lightPerMm_ = stored;
    changed();
}

bool AppState::setFilaments(std::vector<Filament> list)
{
    list = storedFilaments(std::move(list));
    if (!filamentsFromJson(filamentsToJson(list)))
        return false;
    if (list != filaments_) {
        filaments_ = std::move(list);
        changed();
    }
    return true;
}

void AppState::setLanguage(std::string_view code)
{
    if (languageIndex(code) < 0)
        return;
    language_ = std::string(code);
    changed();
}

void AppState::setSmallerFiles(bool on)
{
    smallerFiles_ = on;
    changed();
}

void AppState::setFileFormat(FileFormat format)
{
    fileFormat_ = format;
    changed();
}

} // namespace vt
