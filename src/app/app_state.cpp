#include "app/app_state.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <chrono>
#include <cmath>
#include <exception>
#include <functional>
#include <optional>
#include <unordered_set>

#include <sys/stat.h>

#include <QCryptographicHash>
#include <QDataStream>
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

// The names of unsaved photo copies as stored: a JSON list of texts. Anything
// else reads as none, so a damaged value never names a photo.
QStringList unsavedNames(const QSettings& settings)
{
    const QVariant stored = settings.value(QLatin1String(kUnsavedPhotosKey));
    QStringList names;
    const std::optional<Json> value = decodeStored(stored);
    if (!value || !value->is_array())
        return names;
    for (const Json& item : *value)
        if (item.is_string())
            names.push_back(QString::fromStdString(item.get<std::string>()));
    return names;
}

// Writes the names, or removes the key when there are none; the caller syncs.
void setUnsavedNames(QSettings& settings, QStringList names)
{
    if (names.isEmpty()) {
        settings.remove(QLatin1String(kUnsavedPhotosKey));
        return;
    }
    if (names.size() > kMaxUnsavedPhotos)
        names.erase(names.begin(), names.end() - kMaxUnsavedPhotos);
    Json list = Json::array();
    for (const QString& name : names)
        list.push_back(name.toStdString());
    settings.setValue(QLatin1String(kUnsavedPhotosKey),
                      QString::fromStdString(list.dump(-1, ' ', false, Json::error_handler_t::replace)));
}

// Takes `gone` off the stored names; writes only when that changes them.
// The caller syncs.
void dropUnsavedNames(QSettings& settings, const std::function<bool(const QString&)>& gone)
{
    QStringList names = unsavedNames(settings);
    if (names.removeIf(gone) > 0)
        setUnsavedNames(settings, std::move(names));
}

// The store's write lock, held while it lives: every read-modify-write of the
// store takes it, so that two never start from the same old contents. A
// writer that hangs delays, never blocks, the others; only a dead writer's
// lock is stale.
class StoreLock {
public:
    explicit StoreLock(const QString& storePath) : lock_(storePath + QStringLiteral(".writing"))
    {
        QDir().mkpath(QFileInfo(storePath).absolutePath());
        lock_.setStaleLockTime(0);
        held_ = lock_.tryLock(5000);
    }
    bool held() const { return held_; }

private:
    QLockFile lock_;
    bool held_ = false;
};

// Whether `name` has the shape of a photo copy this program makes.
bool looksLikePhotoCopy(const QString& name)
{
    return name.startsWith(QStringLiteral("foto_")) && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0)) &&
           (name.endsWith(QStringLiteral(".jpg")) || name.endsWith(QStringLiteral(".png")));
}

// A stored value as text to look for photo names in; none when it is of a
// kind whose text cannot be told.
std::optional<QString> searchableText(const QVariant& value)
{
    if (!value.isValid())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QStringList:
        return value.toStringList().join(QLatin1Char('\n'));
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return std::nullopt;
    }
}

// Whether `text` refers to photo `name`, as it stands or as a JSON text
// writes it.
bool mentions(const QString& text, const QString& name)
{
    if (text.contains(name))
        return true;
    const std::string quoted = Json(name.toStdString()).dump(-1, ' ', false, Json::error_handler_t::replace);
    return text.contains(QString::fromStdString(quoted.substr(1, quoted.size() - 2)));
}

// Whether the settings file at `path` holds the line of kStateKey whole, for
// a value of `length` characters. The settings library commits a file cut
// short by a full disk or a size limit and reports no error, and reading it
// back through the library gives what it holds in memory; so the file itself
// is read. Every character of a value takes at least one byte in the line,
// which never holds a raw line break and always ends with one.
bool stateLineWhole(const QString& path, qsizetype length)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    const QByteArray key = QByteArray("\n") + kStateKey + '=';
    const qsizetype start = bytes.indexOf(key);
    if (start < 0)
        return false;
    const qsizetype end = bytes.indexOf('\n', start + key.size());
    return end >= 0 && end - (start + key.size()) >= length;
}

// A digest of a stored value, whatever its type: two values kept aside are
// the same when their digests are.
QString digestOf(const QVariant& value)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << value;
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(16));
}

// Keeps a stored value that could not be read in a settings file of its own
// beside the store (see kUnreadableFileInfix), unless an identical copy is
// already there: in such a file, or under a key an earlier version kept it
// in. An empty text holds nothing worth keeping. False when the copy could
// not be written: then the value must not be written over.
bool keepAsideBeside(const QString& storePath, const QSettings& settings, const QVariant& stored)
{
    if (!stored.isValid() || (stored.typeId() == QMetaType::QString && stored.toString().isEmpty()))
        return true;
    const QString digest = digestOf(stored);
    const QStringList files = AppState::asideFiles(storePath);
    for (const QString& file : files)
        if (file.endsWith(QLatin1Char('_') + digest))
            return true;
    const QString prefix = QLatin1String(kUnreadableStatePrefix);
    const QStringList keys = settings.childKeys();
    for (const QString& key : keys) {
        if (key.startsWith(prefix) && settings.value(key) == stored)
            return true;
    }
    QString path = storePath + QLatin1String(kUnreadableFileInfix) +
                   QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz"));
    for (int n = 2; QFileInfo::exists(path + QLatin1Char('_') + digest); ++n)
        path += QLatin1Char('_') + QString::number(n);
    path += QLatin1Char('_') + digest;
    QSettings aside(path, QSettings::IniFormat);
    aside.setValue(stateKey(), stored);
    aside.sync();
    const qsizetype length = stored.typeId() == QMetaType::QString ? stored.toString().size() : 0;
    return aside.status() == QSettings::NoError && stateLineWhole(path, length);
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
std::vector<Design> othersStored(std::vector<Design> stored, const std::vector<Design>& held,
                                 const std::vector<std::string>& deleted)
{
    std::unordered_set<std::string> known(deleted.begin(), deleted.end());
    for (const Design& design : held)
        known.insert(design.id);
    std::vector<Design> out;
    for (Design& design : stored) {
        if (!design.id.empty() && known.insert(design.id).second)
            out.push_back(std::move(design));
    }
    return out;
}

// The keys of the stored state this version reads, in the order it writes
// them. Any other key is kept as it was stored.
constexpr std::array<std::string_view, 6> kStateKeys{"language",     kLightPerMmKey, kFilamentsKey,
                                                     "smallerFiles", "fileFormat",   "designs"};

// A stored library read with the text it was decoded from, so that what
// this version does not know is written back byte for byte.
struct StoredLibrary {
    std::vector<Design> designs; // every entry in stored order, those without an id too
    std::vector<KeptMember> unknown;
};

StoredLibrary readLibrary(const Json& map, std::string_view text)
{
    StoredLibrary out;
    const auto members = text.empty() ? std::nullopt : objectMembersText(text);
    // A key written twice reads as its last value, as the decoder reads it.
    const auto memberText = [&members](const std::string& key) -> std::optional<std::string_view> {
        std::optional<std::string_view> found;
        if (members)
            for (const JsonMemberText& m : *members)
                if (m.key == key)
                    found = m.value;
        return found;
    };
    std::string after;
    for (const auto& [key, value] : map.items()) {
        if (std::find(kStateKeys.begin(), kStateKeys.end(), key) != kStateKeys.end()) {
            after = key;
            continue;
        }
        const auto valueText = memberText(key);
        out.unknown.push_back(
            {key, valueText ? std::string(*valueText) : value.dump(-1, ' ', false, Json::error_handler_t::replace),
             after});
    }
    const auto designs = map.find("designs");
    if (designs == map.end() || !designs->is_array())
        return out;
    std::optional<std::vector<std::string_view>> texts;
    if (const auto designsText = memberText("designs"))
        texts = arrayElementsText(*designsText);
    if (texts && texts->size() != designs->size())
        texts.reset();
    for (std::size_t i = 0; i < designs->size(); ++i)
        out.designs.push_back(Design::fromJson((*designs)[i], texts ? (*texts)[i] : std::string_view()));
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

// The known key a kept member goes after: the one it followed when stored,
// or, when that one is not written now, the nearest written one before it.
std::string anchorOf(const KeptMember& member, const Json& known)
{
    auto it = std::find(kStateKeys.begin(), kStateKeys.end(), member.after);
    while (it != kStateKeys.end() && !known.contains(*it))
        it = it == kStateKeys.begin() ? kStateKeys.end() : it - 1;
    return it == kStateKeys.end() ? std::string() : std::string(*it);
}

// Calls `put(key)` for each key of `known` in its order and `keep(member)`
// for each kept member, each after the known key it followed.
template <class Put, class Keep>
void withKept(const Json& known, const std::vector<KeptMember>& unknown, Put&& put, Keep&& keep)
{
    const auto keepAfter = [&](const std::string& key) {
        for (const KeptMember& member : unknown)
            if (anchorOf(member, known) == key)
                keep(member);
    };
    keepAfter({});
    for (const auto& [key, value] : known.items()) {
        assert(std::find(kStateKeys.begin(), kStateKeys.end(), key) != kStateKeys.end());
        put(key);
        keepAfter(key);
    }
}

Json stateJson(const Choices& choices, const std::vector<Design>& designs, const std::vector<KeptMember>& unknown)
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
    if (unknown.empty())
        return out;
    Json all = Json::object();
    withKept(
        out, unknown, [&](const std::string& key) { all[key] = std::move(out[key]); },
        [&](const KeptMember& member) { all[member.key] = parseJson(member.value).value_or(Json()); });
    return all;
}

// The stored text: stateJson's text, with designs and kept members as their
// own texts. Invalid UTF-8 in a name is replaced rather than failing the
// whole save.
std::string stateText(const Choices& choices, const std::vector<Design>& designs,
                      const std::vector<KeptMember>& unknown)
{
    const auto dump = [](const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); };
    const Json known = stateJson(choices, {}, {});
    std::string out = "{";
    const auto member = [&out](const std::string& key, const std::string& valueText) {
        if (out.size() > 1)
            out += ',';
        out += Json(key).dump(-1, ' ', false, Json::error_handler_t::replace);
        out += ':';
        out += valueText;
    };
    withKept(
        known, unknown,
        [&](const std::string& key) {
            if (key != "designs") {
                member(key, dump(known[key]));
                return;
            }
            std::string list = "[";
            for (const Design& design : designs) {
                if (list.size() > 1)
                    list += ',';
                list += design.toText();
            }
            member(key, list + "]");
        },
        [&](const KeptMember& kept) { member(kept.key, kept.value); });
    return out + "}";
}

// One write of the whole state, as it was when the change was made.
struct StateWrite {
    QString path;
    Choices choices;
    std::vector<Design> designs;
    std::vector<std::string> deleted; // ids deleted during this run
    std::vector<KeptMember> unknown;  // the state's keys this version does not read, as loaded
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
    const StoreLock writing(write.path);

    StateWritten result;
    auto settings = openStore(write.path);
    if (!settings)
        return result;
    const QVariant stored = settings->value(stateKey());
    std::vector<Design> designs = write.designs;
    std::vector<KeptMember> unknown = write.unknown;
    if (const auto value = decodeStored(stored); value && isLibrary(*value)) {
        // What is stored now is the newest word on keys this version does
        // not know: it never changes them itself.
        StoredLibrary library = readLibrary(*value, stored.toString().toStdString());
        unknown = std::move(library.unknown);
        result.learnt = othersStored(std::move(library.designs), designs, write.deleted);
        if (!result.learnt.empty())
            designs = mergeByTime(std::move(designs), result.learnt);
    } else if (!keepAsideBeside(write.path, *settings, stored)) {
        return result;
    }
    const QString text = QString::fromStdString(stateText(write.choices, designs, unknown));
    settings->setValue(stateKey(), text);
    // A copy a stored design uses is owned from this write on.
    dropUnsavedNames(*settings, [&designs](const QString& name) {
        const std::string photo = name.toStdString();
        return std::any_of(designs.begin(), designs.end(),
                           [&photo](const Design& d) { return d.image == photo || d.image2 == photo; });
    });
    settings->sync();
    result.ok = settings->status() == QSettings::NoError && stateLineWhole(write.path, text.size());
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
    QStringList unsavedAtLoad;
    bool failed = true;
    if (storeTooOddToRead(path)) {
        // failed: the store is left as it is
    } else if (auto settings = openStore(path)) {
        failed = false;
        stored = settings->value(stateKey());
        unsavedAtLoad = unsavedNames(*settings);
    }
    std::unique_ptr<AppState> state(new AppState(path, failed));
    // (The text is decoded twice, as JSON and for the texts of what is kept.)
    state->readOnly_ = readOnly;
    state->unsavedAtLoad_ = std::move(unsavedAtLoad);

    if (stored.isValid()) {
        bool loaded = false;
        try {
            if (const auto value = decodeStored(stored)) {
                state->loadJson(*value, stored.toString().toStdString());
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
    // A copy that fails now is tried again by the first write, which
    // replaces the value only once it is kept.
    if (auto settings = openStore(storePath_))
        keepAsideBeside(storePath_, *settings, stored);
}

QStringList AppState::asideFiles(const QString& storePath)
{
    const QFileInfo store(storePath);
    const QString prefix = store.fileName() + QLatin1String(kUnreadableFileInfix);
    QStringList files;
    const QStringList names = store.dir().entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden);
    for (const QString& name : names)
        files.push_back(store.dir().filePath(name));
    return files;
}

void AppState::recordPhotoCopy(const QString& record, const QString& name)
{
    if (record.isEmpty() || storeTooOddToRead(record))
        return;
    const StoreLock writing(record);
    auto settings = openStore(record);
    if (!settings)
        return;
    QStringList names = unsavedNames(*settings);
    if (names.contains(name))
        return;
    names.push_back(name);
    setUnsavedNames(*settings, std::move(names));
    settings->sync();
}

void AppState::forgetPhotoCopies(const QStringList& names)
{
    if (names.isEmpty() || photoCopyRecord().isEmpty())
        return;
    const auto forget = [](const std::pair<QString, QStringList>& what) {
        const StoreLock writing(what.first);
        if (storeTooOddToRead(what.first))
            return false;
        auto settings = openStore(what.first);
        if (!settings)
            return false;
        dropUnsavedNames(*settings, [&what](const QString& name) { return what.second.contains(name); });
        settings->sync();
        return true;
    };
    writer_.run(std::make_pair(storePath_, names), forget, nullptr, [](JobOutcome<bool>) {}, JobOptions{{}, true});
}

std::optional<AppState::PhotoSweep> AppState::photoSweep(const QString& photoFolder) const
{
    if (readOnly_ || libraryUnreadable())
        return std::nullopt;
    PhotoSweep sweep{storePath_, {}, photoFolder};
    for (const QString& name : unsavedAtLoad_)
        if (looksLikePhotoCopy(name))
            sweep.candidates.push_back(name);
    if (sweep.candidates.isEmpty())
        return std::nullopt;
    return sweep;
}

QStringList AppState::removeUnownedPhotoCopies(const PhotoSweep& sweep)
{
    QStringList removed;
    const StoreLock writing(sweep.storePath);
    if (!writing.held() || storeTooOddToRead(sweep.storePath))
        return removed;
    auto settings = openStore(sweep.storePath);
    if (!settings)
        return removed;
    // Judged on what is stored now: saves since the load may own a copy.
    const std::optional<Json> library = decodeStored(settings->value(stateKey()));
    if (settings->contains(stateKey()) && !(library && isLibrary(*library)))
        return removed;
    QStringList texts;
    const QStringList keys = settings->allKeys();
    for (const QString& key : keys) {
        if (key == QLatin1String(kUnsavedPhotosKey))
            continue;
        const std::optional<QString> text = searchableText(settings->value(key));
        if (!text)
            return removed;
        texts.push_back(*text);
    }
    const QStringList asides = asideFiles(sweep.storePath);
    for (const QString& file : asides) {
        const QSettings aside(file, QSettings::IniFormat);
        if (aside.status() != QSettings::NoError)
            return removed;
        const QStringList asideKeys = aside.allKeys();
        for (const QString& key : asideKeys) {
            const std::optional<QString> text = searchableText(aside.value(key));
            if (!text)
                return removed;
            texts.push_back(*text);
        }
    }

    const QStringList named = unsavedNames(*settings);
    QStringList gone;
    const QDir folder(sweep.photoFolder);
    for (const QString& name : sweep.candidates) {
        if (!named.contains(name) || !looksLikePhotoCopy(name))
            continue;
        if (std::any_of(texts.begin(), texts.end(), [&name](const QString& text) { return mentions(text, name); }))
            continue;
        const QString path = folder.filePath(name);
        if (QFile::remove(path))
            removed.push_back(name);
        else if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
            continue; // tried again at the next start
        gone.push_back(name);
    }
    if (!gone.isEmpty()) {
        dropUnsavedNames(*settings, [&gone](const QString& name) { return gone.contains(name); });
        settings->sync();
    }
    return removed;
}

void AppState::loadJson(const Json& value, std::string_view text)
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

    StoredLibrary library = readLibrary(map, text);
    unknownKeys_ = std::move(library.unknown);
    designs_.clear();
    for (Design& design : library.designs)
        if (!design.id.empty())
            designs_.push_back(std::move(design));
}

Json AppState::toJson() const
{
    return stateJson(choicesOf(*this), designs_, unknownKeys_);
}

FileOptions AppState::fileOptions() const
{
    FileOptions options;
    options.mesh = smallerFiles_ ? MeshDetail::compact : MeshDetail::full;
    options.format = fileFormat_;
    return options;
}

void AppState::finishSave(bool ok, std::vector<Design> learnt, quint64 upTo)
{
    lastSaveFailed_ = !ok;
    if (ok)
        learn(std::move(learnt));
    Q_EMIT saveFinished(ok, upTo);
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
    const quint64 number = ++savesStarted_;
    if (storageFailed_) {
        // Nothing can be written: say so the same way a failed write does,
        // later, so that every save answers alike.
        QMetaObject::invokeMethod(this, [this, number] { finishSave(false, {}, number); }, Qt::QueuedConnection);
        return;
    }
    // The state is fixed now; the write, and the merge with what is stored
    // by then, happen on the writer thread.
    StateWrite write{storePath_, choicesOf(*this), designs_, {deleted_.begin(), deleted_.end()}, unknownKeys_};
    writer_.run(std::move(write), writeMerged, nullptr,
                [this, number](JobOutcome<StateWritten> outcome) {
                    if (outcome.ok())
                        finishSave(outcome.result->ok, std::move(outcome.result->learnt), number);
                    else
                        finishSave(false, {}, number);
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
