#include "app/app_state.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>

#include <sys/stat.h>

#include <QDateTime>
#include <QFile>
#include <QLocale>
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

// Writes one value and reports whether it reached the disk.
bool writeStore(const QString& path, const QString& key, const QVariant& value)
{
    auto settings = openStore(path);
    if (!settings)
        return false;
    settings->setValue(key, value);
    settings->sync();
    return settings->status() == QSettings::NoError;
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
        if (stored.typeId() == QMetaType::QString) {
            try {
                if (const auto value = parseJson(stored.toString().toStdString())) {
                    state->loadJson(*value);
                    state->unreadableText_ = !isLibrary(*value);
                    loaded = true;
                }
            } catch (const std::exception&) {
                // Treated like undecodable text below.
            }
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
    if (storageFailed_ || readOnly_ || (stored.typeId() == QMetaType::QString && stored.toString().isEmpty()))
        return;
    auto settings = openStore(storePath_);
    if (!settings)
        return;
    const QString prefix = QLatin1String(kUnreadableStatePrefix);
    const QStringList keys = settings->childKeys();
    for (const QString& key : keys) {
        if (key.startsWith(prefix) && settings->value(key) == stored)
            return; // kept at an earlier start and still unreplaced
    }
    QString key = prefix + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz"));
    for (int n = 2; keys.contains(key); ++n)
        key += QLatin1Char('_') + QString::number(n);
    settings->setValue(key, stored);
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
    Json designs = Json::array();
    for (const Design& design : designs_)
        designs.push_back(design.toJson());
    Json out = Json::object();
    out["language"] = language_;
    out["designs"] = std::move(designs);
    return out;
}

void AppState::finishSave(bool ok)
{
    lastSaveFailed_ = !ok;
    Q_EMIT saveFinished(ok);
}

void AppState::save()
{
    if (readOnly_)
        return;
    if (storageFailed_) {
        // Nothing can be written: say so the same way a failed write does,
        // later, so that every save answers alike.
        QMetaObject::invokeMethod(this, [this] { finishSave(false); }, Qt::QueuedConnection);
        return;
    }
    // The text is fixed now; the write happens on the writer thread. Invalid
    // UTF-8 in a name is replaced rather than failing the whole save.
    struct Write {
        QString path;
        QString text;
    };
    Write write{storePath_, QString::fromStdString(toJson().dump(-1, ' ', false, Json::error_handler_t::replace))};
    writer_.run(std::move(write), [](const Write& w) { return writeStore(w.path, stateKey(), w.text); }, nullptr,
                [this](JobOutcome<bool> outcome) { finishSave(outcome.ok() && *outcome.result); },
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

void AppState::setLanguage(std::string_view code)
{
    if (languageIndex(code) < 0)
        return;
    language_ = std::string(code);
    changed();
}

} // namespace vt
