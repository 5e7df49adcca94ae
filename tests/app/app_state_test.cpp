#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "app/app_state.h"
#include "app/test_env.h"
#include "core/kinds/litho.h"

namespace vt {
namespace {

Json designJson(const std::string& id, const std::string& name = "x", const std::string& kind = "lamp")
{
    return Json{{"id", id}, {"kind", kind}, {"name", name}};
}

Design makeDesign(const std::string& id, const std::string& name = "x", const std::string& kind = "lamp")
{
    return Design::fromJson(designJson(id, name, kind));
}

std::vector<std::string> idsOf(const AppState& state)
{
    std::vector<std::string> ids;
    for (const Design& d : state.designs())
        ids.push_back(d.id);
    return ids;
}

QString q(const std::string& s)
{
    return QString::fromStdString(s);
}

// Each test gets its own settings file in a fresh folder that does not exist yet,
// like a first start.
class AppStateTest : public testing::Test {
protected:
    QString store = test::freshDir() + QStringLiteral("/Vitrelle/Vitrelle.conf");

    void putStored(const QVariant& value) const
    {
        QSettings settings(store, QSettings::IniFormat);
        settings.setValue(QLatin1String(kStateKey), value);
        settings.sync();
        ASSERT_EQ(settings.status(), QSettings::NoError);
    }

    QVariant stored(const QString& key = QLatin1String(kStateKey)) const
    {
        return QSettings(store, QSettings::IniFormat).value(key);
    }

    // The values kept aside, in files of their own beside the store or, as
    // earlier versions kept them, under keys of the store.
    std::vector<QVariant> keptAside() const
    {
        std::vector<QVariant> values;
        const QStringList files = AppState::asideFiles(store);
        for (const QString& file : files)
            values.push_back(QSettings(file, QSettings::IniFormat).value(QLatin1String(kStateKey)));
        QSettings settings(store, QSettings::IniFormat);
        const QStringList keys = settings.childKeys();
        for (const QString& key : keys)
            if (key.startsWith(QLatin1String(kUnreadableStatePrefix)))
                values.push_back(settings.value(key));
        return values;
    }

    std::unique_ptr<AppState> load(const std::string& systemLanguage = "en") const
    {
        return AppState::load(store, systemLanguage);
    }

    // The state as stored, decoded; none when nothing readable is there.
    std::optional<Json> storedJson() const
    {
        const QVariant value = stored();
        if (value.typeId() != QMetaType::QString)
            return std::nullopt;
        Json json = Json::parse(value.toString().toStdString(), nullptr, false);
        if (json.is_discarded())
            return std::nullopt;
        return json;
    }
};

// ------------------------------------------------------------------ loading

struct LoadCase {
    const char* name;
    std::optional<std::string> storedText; // none: nothing stored
    const char* systemLanguage;
    const char* language;
    std::vector<std::string> ids;
};

void PrintTo(const LoadCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string nested(int depth)
{
    return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']');
}

const std::string kGood = R"({"language":"fr","designs":[{"id":"a","kind":"lamp"},{"id":"b","kind":"figure"}]})";

std::vector<LoadCase> loadCases()
{
    return {
        {"nothingStoredGermanSystem", std::nullopt, "de", "de", {}},
        {"nothingStoredItalianSystem", std::nullopt, "it", "en", {}},
        {"nothingStoredUnknownSystem", std::nullopt, "C", "en", {}},
        {"fullState", kGood, "de", "fr", {"a", "b"}},
        {"onlyEmptyDesigns", R"({"designs":[]})", "de", "en", {}},
        {"extraKeysIgnored", R"({"language":"es","x":1,"designs":[{"id":"a"}],"y":[]})", "de", "es", {"a"}},
        {"cutOffText", kGood.substr(0, kGood.size() / 2), "de", "de", {}},
        {"emptyText", "", "de", "de", {}},
        {"garbageText", "\x01not json at all", "fr", "fr", {}},
        {"validJsonArray", R"([{"language":"fr"}])", "de", "en", {}},
        {"validJsonString", R"("hello")", "de", "en", {}},
        {"validJsonNull", "null", "de", "en", {}},
        {"languageNotString", R"({"language":3,"designs":[{"id":"a"}]})", "de", "en", {"a"}},
        {"languageUnknown", R"({"language":"it"})", "de", "en", {}},
        {"languageWrongCase", R"({"language":"DE"})", "de", "en", {}},
        {"designsNotArray", R"({"language":"de","designs":{"id":"a"}})", "fr", "de", {}},
        {"designsOfWrongTypes",
         R"({"designs":[1,"a",null,true,[],{},{"id":5},{"id":""},{"id":["a"]},{"name":"no id"},)"
         R"({"id":"ok","kind":7,"name":[],"params":"p","image":1,"crop":"c","crop2":[1],"updated":12}]})",
         "de", "en", {"ok"}},
        {"duplicateIdsKeptInOrder", R"({"designs":[{"id":"a","name":"1"},{"id":"a","name":"2"}]})", "de", "en",
         {"a", "a"}},
        {"deeplyNestedArrays", nested(200000), "de", "de", {}},
        {"deeplyNestedInsideDesigns", R"({"language":"fr","designs":[{"id":"a","params":{"p":)" + nested(100000) + "}}]}",
         "de", "de", {}},
        {"deeplyNestedObjects",
         [] {
             std::string s;
             for (int i = 0; i < 100000; ++i)
                 s += R"({"a":)";
             return s + "1" + std::string(100000, '}');
         }(),
         "es", "es", {}},
        {"nestingWithinLimit", R"({"language":"de","designs":[{"id":"a","params":{"p":)" + nested(kMaxJsonDepth - 5) + "}}]}",
         "fr", "de", {"a"}},
    };
}

class AppStateLoad : public AppStateTest, public testing::WithParamInterface<LoadCase> {};

TEST_P(AppStateLoad, ReadsWhatIsStored)
{
    const LoadCase& c = GetParam();
    if (c.storedText)
        putStored(q(*c.storedText));
    const auto state = load(c.systemLanguage);
    EXPECT_FALSE(state->storageFailed());
    EXPECT_EQ(state->language(), c.language);
    EXPECT_EQ(idsOf(*state), c.ids);
    // Loading alone never replaces what is stored.
    state->waitForSaves();
    if (c.storedText)
        EXPECT_EQ(stored().toString().toStdString(), *c.storedText);
    else
        EXPECT_FALSE(stored().isValid());
}

INSTANTIATE_TEST_SUITE_P(Cases, AppStateLoad, testing::ValuesIn(loadCases()),
                         [](const testing::TestParamInfo<LoadCase>& info) { return info.param.name; });

TEST_F(AppStateTest, DefaultStoreLiesInTheUserConfigFolder)
{
    const QString path = AppState::defaultStorePath();
    EXPECT_TRUE(path.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME"))) << path.toStdString();
    EXPECT_TRUE(path.endsWith(QStringLiteral("Vitrelle/Vitrelle.ini"))) << path.toStdString();
    EXPECT_EQ(AppState::load(QString(), "de")->storePath(), path);
}

// ------------------------------------------------------------------ store that cannot be opened

TEST_F(AppStateTest, StoreThatIsAFolderFailsAndNothingIsWritten)
{
    ASSERT_TRUE(QDir().mkpath(store)); // a folder where the file should be
    const auto state = load("de");
    EXPECT_TRUE(state->storageFailed());
    EXPECT_EQ(state->language(), "de");
    EXPECT_TRUE(state->designs().empty());

    state->saveDesign(makeDesign("a"));
    state->saveDesign(makeDesign("b"));
    state->deleteDesign("a");
    state->setLanguage("fr");
    state->waitForSaves();
    EXPECT_EQ(idsOf(*state), std::vector<std::string>{"b"});
    EXPECT_EQ(state->language(), "fr");
    EXPECT_TRUE(QDir(store).isEmpty());
    EXPECT_TRUE(state->storageFailed());
}

TEST_F(AppStateTest, UnreadableStoreKeepsItsBytesForTheWholeRun)
{
    QDir().mkpath(QFileInfo(store).path());
    const QByteArray bytes = "[General\nvitrelle_state_v1=\"{\\\"designs\\\":[{\\\"id\\\":\\\"a\\\"}]}\"\n\x01\x02\xff=\n";
    {
        QFile file(store);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    const auto state = load("es");
    ASSERT_TRUE(state->storageFailed());
    EXPECT_EQ(state->language(), "es");
    EXPECT_TRUE(state->designs().empty());

    int notified = 0;
    QObject::connect(state.get(), &AppState::stateChanged, [&] { ++notified; });
    state->saveDesign(makeDesign("n"));
    state->deleteDesign("zz");
    state->waitForSaves();
    EXPECT_EQ(notified, 2); // screens still follow the state in memory
    EXPECT_EQ(idsOf(*state), std::vector<std::string>{"n"});

    QFile file(store);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
}

// ------------------------------------------------------------------ changes and saves

TEST_F(AppStateTest, ChangesAreStoredAndComeBack)
{
    {
        const auto state = load("de");
        state->saveDesign(makeDesign("a", "Lámpara “ü” € 1"));
        // Characters that mean something to an INI file or to JSON.
        state->saveDesign(makeDesign("b", "a=b; c, [d] \"e\" \\ #f\n\tg", "litho"));
        state->saveDesign(makeDesign("c", "", "monument"));
        state->deleteDesign("a");
        state->setLanguage("fr");
        state->waitForSaves();
        const auto json = storedJson();
        ASSERT_TRUE(json);
        EXPECT_EQ(json->dump(), state->toJson().dump());
    }
    const auto again = load("de");
    EXPECT_EQ(again->language(), "fr");
    EXPECT_EQ(idsOf(*again), (std::vector<std::string>{"c", "b"}));
    EXPECT_EQ(again->designs()[1].name, "a=b; c, [d] \"e\" \\ #f\n\tg");
    EXPECT_EQ(again->toJson().dump(), storedJson()->dump());
}

TEST_F(AppStateTest, StoredFormIsLanguageThenDesignsInListOrder)
{
    const auto state = load("de");
    state->saveDesign(makeDesign("old"));
    state->saveDesign(makeDesign("new"));
    state->waitForSaves();
    const Json json = *storedJson();
    ASSERT_TRUE(json.is_object());
    ASSERT_EQ(json.size(), 2u);
    EXPECT_EQ(json.begin().key(), "language");
    EXPECT_EQ(json["language"], "de");
    ASSERT_TRUE(json["designs"].is_array());
    EXPECT_EQ(json["designs"][0]["id"], "new");
    EXPECT_EQ(json["designs"][1], state->designs()[1].toJson());
}

TEST_F(AppStateTest, SaveDesignReplacesAndMovesToTheFront)
{
    putStored(QStringLiteral(R"({"designs":[{"id":"a","name":"A"},{"id":"b","name":"B"},{"id":"b","name":"B2"},)"
                             R"({"id":"c","name":"C","updated":"2001-02-03T04:05:06.000"}]})"));
    const auto state = load();
    ASSERT_EQ(idsOf(*state), (std::vector<std::string>{"a", "b", "b", "c"}));
    const std::string before = state->designById("c")->toJson()["updated"].get<std::string>();

    Design edited = *state->designById("c");
    edited.name = "C edited";
    state->saveDesign(edited);
    EXPECT_EQ(idsOf(*state), (std::vector<std::string>{"c", "a", "b", "b"}));
    EXPECT_EQ(state->designs().front().name, "C edited");
    EXPECT_NE(state->designs().front().toJson()["updated"].get<std::string>(), before);

    state->saveDesign(makeDesign("b", "B3"));
    EXPECT_EQ(idsOf(*state), (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_EQ(state->designById("b")->name, "B3");
}

TEST_F(AppStateTest, DesignByIdGivesTheFirstMatchOrNothing)
{
    putStored(QStringLiteral(R"({"designs":[{"id":"a","name":"first"},{"id":"a","name":"second"}]})"));
    const auto state = load();
    ASSERT_NE(state->designById("a"), nullptr);
    EXPECT_EQ(state->designById("a")->name, "first");
    EXPECT_EQ(state->designById("A"), nullptr);
    EXPECT_EQ(state->designById(""), nullptr);
}

TEST_F(AppStateTest, DeleteRemovesEveryMatchAndKeepsTheOrder)
{
    putStored(QStringLiteral(R"({"designs":[{"id":"a"},{"id":"b"},{"id":"c"},{"id":"b"},{"id":"d"}]})"));
    const auto state = load();
    state->deleteDesign("b");
    EXPECT_EQ(idsOf(*state), (std::vector<std::string>{"a", "c", "d"}));
}

TEST_F(AppStateTest, DeletingAnUnknownIdStillNotifiesAndWrites)
{
    const auto state = load("de");
    state->saveDesign(makeDesign("a"));
    state->waitForSaves();
    putStored(QStringLiteral("changed behind the state's back"));

    int notified = 0;
    QObject::connect(state.get(), &AppState::stateChanged, [&] { ++notified; });
    state->deleteDesign("not-there");
    state->waitForSaves();
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(idsOf(*state), std::vector<std::string>{"a"});
    ASSERT_TRUE(storedJson());
    EXPECT_EQ(storedJson()->dump(), state->toJson().dump());
}

TEST_F(AppStateTest, SetLanguageAcceptsOnlyTheAppLanguages)
{
    const auto state = load("de");
    int notified = 0;
    QObject::connect(state.get(), &AppState::stateChanged, [&] { ++notified; });

    for (const char* code : {"it", "", "EN", "fr_FR", "pt"}) {
        state->setLanguage(code);
        EXPECT_EQ(state->language(), "de") << code;
    }
    state->waitForSaves();
    EXPECT_EQ(notified, 0);
    EXPECT_FALSE(stored().isValid()) << "an ignored code must not write";

    state->setLanguage("fr");
    state->waitForSaves();
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(state->language(), "fr");
    EXPECT_EQ(state->tr()("delete"), "Supprimer");
    EXPECT_EQ((*storedJson())["language"], "fr");
}

TEST_F(AppStateTest, LightPerMmIsStoredOnlyAwayFromTheDefault)
{
    // A user who keeps 50 % stores exactly what was stored before the setting existed.
    const std::string before = R"({"language":"de","designs":[{"id":"a","kind":"lamp"}]})";
    putStored(q(before));
    {
        const auto state = load();
        EXPECT_EQ(state->lightPerMm(), kDefaultLightPerMm);
        int notified = 0;
        QObject::connect(state.get(), &AppState::stateChanged, [&] { ++notified; });
        state->setLightPerMm(0.5041); // rounds to the default: no change, no write
        state->waitForSaves();
        EXPECT_EQ(notified, 0);
        EXPECT_EQ(stored().toString().toStdString(), before);

        state->setLightPerMm(0.4249);
        state->waitForSaves();
        EXPECT_EQ(notified, 1);
        EXPECT_EQ(state->lightPerMm(), 0.42);
        const Json json = *storedJson();
        ASSERT_EQ(json.size(), 3u);
        auto key = json.begin();
        EXPECT_EQ(key.key(), "language");
        EXPECT_EQ((++key).key(), kLightPerMmKey) << "beside the language, before the designs";
        EXPECT_EQ(json[kLightPerMmKey], 0.42);
    }
    {
        const auto state = load();
        EXPECT_EQ(state->lightPerMm(), 0.42);
        state->setLightPerMm(kDefaultLightPerMm);
        state->waitForSaves();
        EXPECT_FALSE(storedJson()->contains(kLightPerMmKey)) << "back at the default, the key goes";
    }
}

TEST_F(AppStateTest, StoredLithophaneWithoutToneModelIsWrittenBackUnchanged)
{
    // A lithophane saved before the tone choice existed: its map lacks the key.
    const std::string old = R"({"id":"old","kind":"litho","name":"Garden","params":{"shape":"flat","width":100.0,)"
                            R"("tMin":0.8,"tMax":3.0,"frame":3.0,"brightness":0.0,"contrast":1.0,"invert":false,)"
                            R"("curveDeg":120.0,"foot":true,"baseHole":40.0},"image":"foto_1.jpg","image2":"",)"
                            R"("crop":[0.0,0.0,1.0,1.0],"crop2":[0.0,0.0,1.0,1.0],"updated":"2025-03-01T10:00:00.000"})";
    putStored(q(R"({"language":"en","designs":[)" + old + "]}"));
    const auto state = load();
    ASSERT_EQ(state->designs().size(), 1u);
    EXPECT_EQ(LithoParams::fromJson(state->designs()[0].params).toneModel, ToneModel::linear);
    state->saveDesign(makeDesign("new")); // another design changes: the old one is written again
    state->waitForSaves();
    const Json json = *storedJson();
    ASSERT_EQ(json["designs"].size(), 2u);
    EXPECT_EQ(json["designs"][1].dump(), Json::parse(old).dump());
}

// What a newer version stored and this one does not know: a design of a kind
// it does not make, a design and a parameter map with keys it does not read,
// and keys of the state itself, each with number forms and escapes this
// version's writer would spell otherwise.
const std::string kNewerVase =
    R"({"id":"v1","kind":"vase","name":"Tall vase","params":{"height":2.50e2,"glaze":"blue"},)"
    R"("image":"foto_v1.jpg","image2":"","crop":[0,0,1,1],"crop2":[0,0,1,1],)"
    R"("updated":"2031-05-04T10:00:00.000","layers":[1.0, 2.00]})";
const std::string kLampWithNewKeys =
    R"({"id":"l1","kind":"lamp","glow":0.50,"name":"Shade","params":{"height":160.0,"halo":1E2},)"
    R"("image":"","image2":"","crop":[0.0,0.0,1.0,1.0],"crop2":[0.0,0.0,1.0,1.0],)"
    R"("updated":"2031-05-04T09:00:00.000","tags":["caf\u00e9"]})";
const std::string kPlainFigure =
    R"({"id":"f1","kind":"figure","name":"Plain","params":{},"image":"","image2":"","crop":[0.0,0.0,1.0,1.0],)"
    R"("crop2":[0.0,0.0,1.0,1.0],"updated":"2030-01-01T08:00:00.000"})";
const std::string kStateThemeKey = R"("theme":{"accent":"teal","size":1.50})";
const std::string kStateSyncKey = R"("sync":[1E3,-0.0,"\u00e9"])";
const std::string kNewerState = R"({"language":"de",)" + kStateThemeKey + R"(,"designs":[)" + kNewerVase + ","
                                + kLampWithNewKeys + "," + kPlainFigure + "]," + kStateSyncKey + "}";

TEST_F(AppStateTest, WhatANewerVersionStoredSurvivesSavesByteForByte)
{
    putStored(q(kNewerState));
    {
        const auto state = load();
        EXPECT_EQ(idsOf(*state), (std::vector<std::string>{"v1", "l1", "f1"}));
        state->saveDesign(makeDesign("n1", "new here"));
        state->waitForSaves();
    }
    const auto check = [this](const char* when) {
        const std::string text = stored().toString().toStdString();
        SCOPED_TRACE(when);
        SCOPED_TRACE(text);
        for (const std::string& kept : {kNewerVase, kLampWithNewKeys, kStateThemeKey, kStateSyncKey})
            EXPECT_NE(text.find(kept), std::string::npos) << kept;
        // Where the newer version put them.
        EXPECT_EQ(text.rfind(R"({"language":"de",)" + kStateThemeKey + R"(,"designs":[{"id":"n1",)", 0), 0u);
        EXPECT_EQ(text.substr(text.size() - kStateSyncKey.size() - 3), std::string("],") + kStateSyncKey + "}");
    };
    check("after a save of another design");
    {
        const auto again = load();
        EXPECT_EQ(idsOf(*again), (std::vector<std::string>{"n1", "v1", "l1", "f1"}));
        EXPECT_EQ(again->designById("v1")->name, "Tall vase");
        again->deleteDesign("f1");
        again->waitForSaves();
    }
    check("after a reload and a deletion");
}

// A newer version that stored its library while this one ran (two copies
// running): this one's next write keeps what it stored, byte for byte.
TEST_F(AppStateTest, WhatANewerVersionStoredMeanwhileIsKeptByTheNextWrite)
{
    const auto state = load();
    putStored(q(kNewerState));
    state->saveDesign(makeDesign("n1"));
    state->waitForSaves();
    const std::string text = stored().toString().toStdString();
    for (const std::string& kept : {kNewerVase, kLampWithNewKeys, kStateThemeKey, kStateSyncKey})
        EXPECT_NE(text.find(kept), std::string::npos) << kept << "\n" << text;
    EXPECT_TRUE(test::waitUntil([&] { return state->designById("v1") != nullptr; }));
}

// Once edited here, a design keeps the keys it does not know where they were.
TEST_F(AppStateTest, AnEditedDesignKeepsTheKeysItDoesNotKnow)
{
    putStored(q(kNewerState));
    const auto state = load();
    Design edited = state->designById("l1")->clone();
    edited.name = "Renamed";
    edited.params["height"] = 200.0;
    state->saveDesign(edited);
    state->waitForSaves();
    const std::string text = stored().toString().toStdString();
    EXPECT_NE(text.find(R"({"id":"l1","kind":"lamp","glow":0.50,"name":"Renamed","params":{"height":200.0,"halo":100.0},)"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(R"(,"tags":["caf\u00e9"]},)"), std::string::npos) << text;
    EXPECT_NE(text.find(kNewerVase), std::string::npos) << text;
}

// A state holding nothing unknown is written exactly as before.
TEST_F(AppStateTest, AStateWithNothingUnknownIsWrittenAsItAlwaysWas)
{
    const std::string known = Json{{"language", "fr"},
                                   {"designs",
                                    Json::array({Design("a", DesignKind::lamp, {.name = "A"}).toJson(),
                                                 Design("b", DesignKind::monument, {.name = "é\"\\"}).toJson()})}}
                                  .dump();
    putStored(q(known));
    const auto state = load();
    state->deleteDesign("none"); // writes the whole state again
    state->waitForSaves();
    EXPECT_EQ(stored().toString().toStdString(), known);
}

TEST_F(AppStateTest, StoredLightPerMmIsRoundedAndClampedAndOddValuesIgnored)
{
    struct Case {
        const char* stored; // the value of "lightPerMm", as JSON
        double read;
    };
    const Case cases[] = {{"0.333", 0.33}, {"0.05", kMinLightPerMm}, {"7", kMaxLightPerMm},
                          {"-1", kMinLightPerMm}, {"\"0.3\"", kDefaultLightPerMm},
                          {"null", kDefaultLightPerMm}, {"true", kDefaultLightPerMm},
                          {"[0.3]", kDefaultLightPerMm}};
    for (const Case& c : cases) {
        putStored(q(std::string(R"({"language":"fr",")") + kLightPerMmKey + "\":" + c.stored + R"(,"designs":[]})"));
        const auto state = load();
        EXPECT_EQ(state->language(), "fr") << c.stored;
        EXPECT_EQ(state->lightPerMm(), c.read) << c.stored;
    }
}

// ------------------------------------------------------------------ colour filaments

std::vector<Filament> twoFilaments()
{
    return {{"Warm white", {0xFA, 0xF0, 0xE0}, {0.55, 0.52, 0.47}}, {"Teal", {0x00, 0x80, 0x80}, {0.03, 0.40, 0.38}}};
}

// A user who never opens the list stores what earlier versions stored; a
// changed list is stored beside the language, comes back after a restart, and
// once back at the defaults the key goes again.
TEST_F(AppStateTest, FilamentsAreStoredOnlyWhileTheyDifferFromTheDefaults)
{
    const std::string before = R"({"language":"de","designs":[{"id":"a","kind":"lamp"}]})";
    putStored(q(before));
    Json withList;
    {
        const auto state = load();
        EXPECT_EQ(state->filaments(), defaultFilaments());
        int notified = 0;
        QObject::connect(state.get(), &AppState::stateChanged, [&] { ++notified; });
        EXPECT_TRUE(state->setFilaments(defaultFilaments())); // the same list: no change, no write
        state->waitForSaves();
        EXPECT_EQ(notified, 0);
        EXPECT_EQ(stored().toString().toStdString(), before);

        std::vector<Filament> list = twoFilaments();
        list[1].lightPerMm[1] = 0.4049; // shown and stored as a whole percentage
        EXPECT_TRUE(state->setFilaments(list));
        state->waitForSaves();
        EXPECT_EQ(notified, 1);
        EXPECT_EQ(state->filaments(), twoFilaments());
        const Json json = *storedJson();
        std::vector<std::string> keys;
        for (auto it = json.begin(); it != json.end(); ++it)
            keys.push_back(it.key());
        EXPECT_EQ(keys, (std::vector<std::string>{"language", kFilamentsKey, "designs"}));
        EXPECT_EQ(json[kFilamentsKey], filamentsToJson(twoFilaments()));
        withList = json;
    }
    {
        const auto state = load();
        EXPECT_EQ(state->filaments(), twoFilaments());
        EXPECT_TRUE(state->setFilaments(defaultFilaments()));
        state->waitForSaves();
    }
    withList.erase(kFilamentsKey);
    EXPECT_EQ(stored().toString().toStdString(), withList.dump()) << "back at the defaults, the key goes";
}

// A list the settings could never have written is refused whole: nothing
// changes, nothing is written.
TEST_F(AppStateTest, FilamentListsWithoutAWhiteOrBeyondTheLimitsAreRefused)
{
    const auto noWhite = [] {
        auto l = twoFilaments();
        l.erase(l.begin());
        return l;
    };
    const auto sameNames = [] {
        auto l = twoFilaments();
        l[1].name = l[0].name;
        return l;
    };
    const auto nine = [] {
        std::vector<Filament> l;
        for (int i = 0; i < 9; ++i)
            l.push_back({"W" + std::to_string(i), {255, 255, 255}, {0.5, 0.5, 0.5}});
        return l;
    };
    const auto opaque = [] {
        auto l = twoFilaments();
        l[1].lightPerMm[0] = 0;
        return l;
    };
    const struct {
        const char* name;
        std::vector<Filament> list;
    } cases[] = {{"empty", {}}, {"no white", noWhite()}, {"a name twice", sameNames()}, {"nine", nine()},
                 {"light below 1 %", opaque()}};
    const auto state = load("en");
    int notified = 0;
    QObject::connect(state.get(), &AppState::stateChanged, [&] { ++notified; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(state->setFilaments(c.list));
        EXPECT_EQ(state->filaments(), defaultFilaments());
    }
    state->waitForSaves();
    EXPECT_EQ(notified, 0);
    EXPECT_FALSE(stored().isValid());
}

// A stored list with any bad entry reads as the defaults; the rest of the
// state is read as always.
TEST_F(AppStateTest, StoredFilamentsThatCannotBeReadAreTheDefaults)
{
    const std::string good = filamentsToJson(twoFilaments()).dump();
    const struct {
        const char* name;
        std::string stored; // the value of "filaments", as JSON
        bool read;
    } cases[] = {
        {"a good list", good, true},
        {"not a list", R"({"name":"White"})", false},
        {"null", "null", false},
        {"an entry without a colour", R"([{"name":"White","lightPerMm":[0.5,0.5,0.5]}])", false},
        {"a colour that is not hexadecimal", R"([{"name":"White","colour":"white","lightPerMm":[0.5,0.5,0.5]}])",
         false},
        {"light as text", R"([{"name":"White","colour":"#FFFFFF","lightPerMm":["0.5",0.5,0.5]}])", false},
        {"no white", R"([{"name":"Teal","colour":"#008080","lightPerMm":[0.03,0.4,0.38]}])", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        putStored(q(std::string(R"({"language":"fr",")") + kFilamentsKey + "\":" + c.stored +
                    R"(,"designs":[{"id":"a"}]})"));
        const auto state = load();
        EXPECT_EQ(state->language(), "fr");
        EXPECT_EQ(idsOf(*state), std::vector<std::string>{"a"});
        EXPECT_EQ(state->filaments(), c.read ? twoFilaments() : defaultFilaments());
    }
}

// ------------------------------------------------------------------ file choices

// How the stored text's file choices read: only the boolean true turns
// smaller files on, only a known format name changes the format; anything
// else is the default and leaves the rest of the state alone.
TEST_F(AppStateTest, FileChoicesReadTheirDefaultsUnlessStoredExactly)
{
    const struct {
        const char* name;
        const char* stored;
        bool smallerFiles;
        FileFormat format;
    } cases[] = {
        {"written before the choices existed", R"({"language":"de","designs":[{"id":"a"}]})", false, FileFormat::stl},
        {"both chosen", R"({"language":"de","smallerFiles":true,"fileFormat":"3mf","designs":[{"id":"a"}]})", true,
         FileFormat::threeMf},
        {"defaults written out", R"({"language":"de","smallerFiles":false,"fileFormat":"stl","designs":[{"id":"a"}]})",
         false, FileFormat::stl},
        {"true as text", R"({"language":"de","smallerFiles":"true","designs":[{"id":"a"}]})", false, FileFormat::stl},
        {"true as a number", R"({"language":"de","smallerFiles":1,"designs":[{"id":"a"}]})", false, FileFormat::stl},
        {"null", R"({"language":"de","smallerFiles":null,"fileFormat":null,"designs":[{"id":"a"}]})", false,
         FileFormat::stl},
        {"format in capitals", R"({"language":"de","fileFormat":"3MF","designs":[{"id":"a"}]})", false,
         FileFormat::stl},
        {"unknown format", R"({"language":"de","fileFormat":"obj","designs":[{"id":"a"}]})", false, FileFormat::stl},
        {"format as a number", R"({"language":"de","fileFormat":3,"designs":[{"id":"a"}]})", false, FileFormat::stl},
        {"format as a list", R"({"language":"de","smallerFiles":true,"fileFormat":["3mf"],"designs":[{"id":"a"}]})",
         true, FileFormat::stl},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        putStored(QString::fromUtf8(c.stored));
        const auto state = load("fr");
        EXPECT_EQ(state->smallerFiles(), c.smallerFiles);
        EXPECT_EQ(state->fileFormat(), c.format);
        const FileOptions options = state->fileOptions();
        EXPECT_EQ(options.mesh, c.smallerFiles ? MeshDetail::compact : MeshDetail::full);
        EXPECT_EQ(options.format, c.format);
        EXPECT_EQ(options.tolerance, kDefaultTolerance);
        EXPECT_EQ(state->language(), "de");
        EXPECT_EQ(idsOf(*state), std::vector<std::string>{"a"});
        state->waitForSaves();
        EXPECT_EQ(stored().toString().toStdString(), c.stored) << "loading alone writes nothing";
    }
}

// The choices are stored beside the language and come back after a restart;
// back at their defaults, the stored text is again byte for byte the one a
// user who never touched them has.
TEST_F(AppStateTest, FileChoicesAreStoredOnlyWhileTheyDifferFromTheDefaults)
{
    QString untouched;
    {
        const auto state = load("es");
        state->saveDesign(makeDesign("a"));
        state->waitForSaves();
        untouched = stored().toString();
        EXPECT_FALSE(untouched.contains(QStringLiteral("smallerFiles"))) << untouched.toStdString();
        EXPECT_FALSE(untouched.contains(QStringLiteral("fileFormat"))) << untouched.toStdString();

        state->setSmallerFiles(true);
        state->setFileFormat(FileFormat::threeMf);
        state->waitForSaves();
        const Json json = *storedJson();
        std::vector<std::string> keys;
        for (auto it = json.begin(); it != json.end(); ++it)
            keys.push_back(it.key());
        EXPECT_EQ(keys, (std::vector<std::string>{"language", "smallerFiles", "fileFormat", "designs"}));
        EXPECT_EQ(json["smallerFiles"], true);
        EXPECT_EQ(json["fileFormat"], "3mf");
    }
    {
        const auto again = load("de");
        EXPECT_TRUE(again->smallerFiles());
        EXPECT_EQ(again->fileFormat(), FileFormat::threeMf);
        EXPECT_EQ(again->language(), "es");
        // One back to its default: only the other stays stored.
        again->setSmallerFiles(false);
        again->waitForSaves();
        const Json json = *storedJson();
        EXPECT_FALSE(json.contains("smallerFiles"));
        EXPECT_EQ(json["fileFormat"], "3mf");
        again->setFileFormat(FileFormat::stl);
        again->waitForSaves();
    }
    EXPECT_EQ(stored().toString(), untouched);
}

// Listeners hear of the choices like of the language: every setting
// notifies and writes once, the value already in force too.
TEST_F(AppStateTest, FileChoicesNotifyAndWriteLikeTheLanguage)
{
    const auto state = load("de");
    int notified = 0;
    QObject::connect(state.get(), &AppState::stateChanged, [&] { ++notified; });
    const struct {
        const char* name;
        std::function<void()> set;
        bool smallerFiles;
        FileFormat format;
    } steps[] = {
        {"smaller on", [&] { state->setSmallerFiles(true); }, true, FileFormat::stl},
        {"smaller on again", [&] { state->setSmallerFiles(true); }, true, FileFormat::stl},
        {"3MF", [&] { state->setFileFormat(FileFormat::threeMf); }, true, FileFormat::threeMf},
        {"3MF again", [&] { state->setFileFormat(FileFormat::threeMf); }, true, FileFormat::threeMf},
        {"smaller off", [&] { state->setSmallerFiles(false); }, false, FileFormat::threeMf},
    };
    int expected = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        putStored(QStringLiteral("replaced by the next write"));
        step.set();
        ++expected;
        EXPECT_EQ(notified, expected);
        state->waitForSaves();
        const auto json = storedJson();
        ASSERT_TRUE(json);
        EXPECT_EQ(json->value("smallerFiles", false), step.smallerFiles);
        EXPECT_EQ(json->value("fileFormat", std::string("stl")), fileFormatName(step.format));
    }
}

TEST_F(AppStateTest, NewIdIsTimeInBase36ThenTheRunCounter)
{
    const auto state = load();
    const auto now = [] {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    const auto before = now();
    const std::string first = state->newId();
    const std::string second = state->newId();
    const auto after = now();

    EXPECT_NE(first, second);
    ASSERT_EQ(first.back(), '1');
    ASSERT_EQ(second.back(), '2');
    for (const std::string& id : {first, second}) {
        const std::string time = id.substr(0, id.size() - 1);
        for (const char ch : time)
            EXPECT_TRUE((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z')) << id;
        const long long micros = std::stoll(time, nullptr, 36);
        EXPECT_GE(micros, before);
        EXPECT_LE(micros, after);
    }
    // Later calls carry a counter of several digits.
    for (int i = 3; i <= 12; ++i)
        EXPECT_TRUE(state->newId().ends_with(std::to_string(i)));
}

TEST_F(AppStateTest, FailedWriteIsIgnoredAndTheNextChangeWritesAgain)
{
    const auto state = load("de");
    state->saveDesign(makeDesign("a"));
    state->waitForSaves();

    ASSERT_TRUE(QFile::remove(store));
    ASSERT_TRUE(QDir().mkpath(store)); // a folder in the file's place: writes fail
    state->saveDesign(makeDesign("b"));
    state->waitForSaves();
    EXPECT_EQ(idsOf(*state), (std::vector<std::string>{"b", "a"}));
    EXPECT_FALSE(state->storageFailed());

    ASSERT_TRUE(QDir(store).removeRecursively());
    state->deleteDesign("a");
    state->waitForSaves();
    ASSERT_TRUE(storedJson());
    EXPECT_EQ(storedJson()->dump(), state->toJson().dump());
}

// A write that fails must never pass for a saved design: the listeners learn
// it, the state keeps what is in memory and the store keeps what it held, and
// the next write that gets through clears the warning.
TEST_F(AppStateTest, FailedWriteIsReportedUntilTheNextGoodOne)
{
    const auto state = load("en");
    std::vector<bool> finished;
    QObject::connect(state.get(), &AppState::saveFinished, [&](bool ok) {
        EXPECT_EQ(state->lastSaveFailed(), !ok) << "the flag is set before listeners run";
        finished.push_back(ok);
    });
    state->saveDesign(makeDesign("a"));
    ASSERT_TRUE(test::waitUntil([&] { return finished.size() == 1; }));
    EXPECT_EQ(finished, std::vector<bool>{true});
    EXPECT_FALSE(state->lastSaveFailed());
    const QVariant before = stored();

    ASSERT_TRUE(QFile::remove(store));
    ASSERT_TRUE(QDir().mkpath(store)); // a folder in the file's place: writes fail
    state->saveDesign(makeDesign("b"));
    ASSERT_TRUE(test::waitUntil([&] { return finished.size() == 2; }));
    EXPECT_EQ(finished.back(), false);
    EXPECT_TRUE(state->lastSaveFailed());
    EXPECT_EQ(idsOf(*state), (std::vector<std::string>{"b", "a"}));

    ASSERT_TRUE(QDir(store).removeRecursively());
    state->setLanguage("de");
    ASSERT_TRUE(test::waitUntil([&] { return finished.size() == 3; }));
    EXPECT_EQ(finished.back(), true);
    EXPECT_FALSE(state->lastSaveFailed());
    ASSERT_TRUE(storedJson());
    EXPECT_EQ(storedJson()->dump(), state->toJson().dump());
    EXPECT_NE(stored(), before);
}

TEST_F(AppStateTest, SavingAfterTheStoreFailedToOpenIsAFailedSave)
{
    ASSERT_TRUE(QDir().mkpath(store));
    const auto state = load("en");
    ASSERT_TRUE(state->storageFailed());
    std::vector<bool> finished;
    QObject::connect(state.get(), &AppState::saveFinished, [&](bool ok) { finished.push_back(ok); });
    state->saveDesign(makeDesign("a"));
    ASSERT_TRUE(test::waitUntil([&] { return !finished.empty(); }));
    EXPECT_EQ(finished, std::vector<bool>{false});
    EXPECT_TRUE(state->lastSaveFailed());
    EXPECT_EQ(idsOf(*state), std::vector<std::string>{"a"});
}

TEST_F(AppStateTest, ReadOnlyStateNeverReportsASave)
{
    const auto state = AppState::loadReadOnly(store);
    int finished = 0;
    QObject::connect(state.get(), &AppState::saveFinished, [&](bool) { ++finished; });
    state->saveDesign(makeDesign("a"));
    state->waitForSaves();
    EXPECT_FALSE(test::waitUntil([&] { return finished > 0; }, 200));
    EXPECT_FALSE(state->lastSaveFailed());
}

// ------------------------------------------------------------------ write order

// Every change starts a write in the background. Whatever the writes' sizes and
// timing, the store must end up holding the newest state, never an older one
// that finished late.
TEST_F(AppStateTest, WritesFinishInOrderAndTheNewestStateWins)
{
    const auto state = load("en");
    Json bigParams = Json::object();
    for (int i = 0; i < 10000; ++i)
        bigParams["k" + std::to_string(i)] = i * 0.5;

    for (int round = 0; round < 12; ++round) {
        // A large state followed at once by small ones: a write of the large one
        // takes longest and would land last if writes ran side by side.
        Json big = designJson("big");
        big["params"] = bigParams;
        state->saveDesign(Design::fromJson(big));
        state->deleteDesign("big");
        state->saveDesign(makeDesign("r" + std::to_string(round)));
        state->setLanguage(round % 2 ? "de" : "fr");
    }
    state->waitForSaves();
    const auto json = storedJson();
    ASSERT_TRUE(json);
    EXPECT_EQ(json->dump(), state->toJson().dump());
    EXPECT_EQ((*json)["language"], "de");
    EXPECT_EQ((*json)["designs"].size(), 12u);
}

TEST_F(AppStateTest, PendingWritesFinishBeforeTheStateGoes)
{
    {
        const auto state = load("en");
        for (int i = 0; i < 20; ++i)
            state->saveDesign(makeDesign("d" + std::to_string(i)));
    } // no waitForSaves: the destructor must drain the writer
    const auto again = load("en");
    ASSERT_EQ(again->designs().size(), 20u);
    EXPECT_EQ(again->designs().front().id, "d19");
}

// ------------------------------------------------------------------ unreadable text kept aside

TEST_F(AppStateTest, UndecodableTextIsKeptAsideBeforeTheNextSave)
{
    const QString garbage = q(kGood.substr(0, 40));
    putStored(garbage);
    {
        const auto state = load("de");
        EXPECT_TRUE(state->designs().empty());
        ASSERT_EQ(keptAside().size(), 1u);
        EXPECT_EQ(keptAside()[0].toString(), garbage);

        state->saveDesign(makeDesign("new"));
        state->waitForSaves();
        EXPECT_EQ(storedJson()->dump(), state->toJson().dump());
        ASSERT_EQ(keptAside().size(), 1u);
        EXPECT_EQ(keptAside()[0].toString(), garbage) << "a save must keep the copy";
    }
    // The new state reads normally; nothing more is put aside.
    EXPECT_EQ(idsOf(*load("de")), std::vector<std::string>{"new"});
    EXPECT_EQ(keptAside().size(), 1u);
}

TEST_F(AppStateTest, ReadOnlyStateNeverTouchesTheStore)
{
    for (const QString& text : {q(kGood), q(kGood.substr(0, 40))}) {
        putStored(text);
        QFile file(store);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        {
            const auto state = AppState::loadReadOnly(store);
            state->saveDesign(makeDesign("new"));
            state->deleteDesign("new");
            state->waitForSaves();
        }
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before);
        file.close();
    }
}

TEST_F(AppStateTest, SameUnreadableTextIsKeptAsideOnce)
{
    putStored(QStringLiteral("{broken"));
    load("de");
    load("de"); // started again without any change in between
    ASSERT_EQ(keptAside().size(), 1u);

    putStored(QStringLiteral("[also broken"));
    load("de");
    EXPECT_EQ(keptAside().size(), 2u);
}

TEST_F(AppStateTest, StoredValueThatIsNotTextIsKeptAsideAsItIs)
{
    const QStringList list{QStringLiteral("{\"language\":\"fr\""), QStringLiteral("\"designs\":[]}")};
    putStored(list);
    const auto state = load("de");
    EXPECT_FALSE(state->storageFailed());
    EXPECT_EQ(state->language(), "de");
    ASSERT_EQ(keptAside().size(), 1u);
    EXPECT_EQ(keptAside()[0].toStringList(), list);
}

TEST_F(AppStateTest, ValidLibrariesAreNotKeptAside)
{
    for (const std::string& library : {kGood, std::string(R"({"designs":[]})"), std::string(R"({"language":"de"})")}) {
        putStored(q(library));
        EXPECT_FALSE(load("de")->libraryUnreadable()) << library;
    }
    EXPECT_TRUE(keptAside().empty());
}

// JSON that is not a library reads as an empty one: it must go aside like
// text that is not JSON, or the first save would write over it for good.
TEST_F(AppStateTest, JsonOfAnotherShapeIsKeptAsideAndOutlivesTheSaves)
{
    const char* shapes[] = {"[1,2]", R"({"designs": 5})", R"({"language":"fr","designs":{"id":"a"}})", "null",
                            R"("hello")", "[]"};
    for (const char* shape : shapes) {
        SCOPED_TRACE(shape);
        store = test::freshDir() + QStringLiteral("/Vitrelle/Vitrelle.conf");
        putStored(QString::fromUtf8(shape));
        {
            const auto state = load("de");
            EXPECT_TRUE(state->libraryUnreadable());
            EXPECT_FALSE(state->storageFailed());
            EXPECT_TRUE(state->designs().empty());
            ASSERT_EQ(keptAside().size(), 1u);
            EXPECT_EQ(keptAside()[0].toString(), QString::fromUtf8(shape));

            state->saveDesign(makeDesign("new"));
            state->saveDesign(makeDesign("newer"));
            state->waitForSaves();
            ASSERT_TRUE(storedJson());
            EXPECT_EQ(storedJson()->dump(), state->toJson().dump()) << "never merged from";
            ASSERT_EQ(keptAside().size(), 1u);
            EXPECT_EQ(keptAside()[0].toString(), QString::fromUtf8(shape)) << "the saves keep the copy";
        }
        const auto again = load("de");
        EXPECT_FALSE(again->libraryUnreadable());
        EXPECT_EQ(idsOf(*again), (std::vector<std::string>{"newer", "new"}));
        EXPECT_EQ(keptAside().size(), 1u);
    }
}

// A store made unreadable after the start (another program, a hand edit) is
// kept aside by the write that replaces it, in that same write.
TEST_F(AppStateTest, TextMadeUnreadableAfterTheStartIsKeptAsideByTheNextWrite)
{
    const auto state = load("en");
    state->saveDesign(makeDesign("a"));
    state->waitForSaves();
    putStored(QStringLiteral("{\"designs\":[{\"id\":\"a\"},{\"id\":"));
    state->saveDesign(makeDesign("b"));
    state->waitForSaves();
    ASSERT_EQ(keptAside().size(), 1u);
    EXPECT_EQ(keptAside()[0].toString(), QStringLiteral("{\"designs\":[{\"id\":\"a\"},{\"id\":"));
    EXPECT_EQ(storedJson()->dump(), state->toJson().dump());
}

// ------------------------------------------------------------------ two writers on one store

// Two states on one store, as two copies of the program would be: a save of
// one must never drop a design the other stored, and what one learns from
// the store reaches its list (and its screens) after the write.
TEST_F(AppStateTest, TwoWritersKeepEachOthersDesigns)
{
    const auto first = load("en");
    const auto second = load("en");
    int secondNotified = 0;
    QObject::connect(second.get(), &AppState::stateChanged, [&] { ++secondNotified; });

    first->saveDesign(makeDesign("a1", "first's"));
    first->waitForSaves();
    second->saveDesign(makeDesign("b1", "second's"));
    second->waitForSaves();
    first->saveDesign(makeDesign("a2"));
    first->waitForSaves();

    const auto storedIds = [this] {
        std::vector<std::string> ids;
        const Json json = storedJson().value_or(Json::object());
        for (const Json& d : json.value("designs", Json::array()))
            ids.push_back(d["id"].get<std::string>());
        return ids;
    };
    // Most recently saved first, whoever saved it.
    EXPECT_EQ(storedIds(), (std::vector<std::string>{"a2", "b1", "a1"}));
    ASSERT_TRUE(test::waitUntil([&] { return first->designById("b1") && second->designById("a1"); }));
    EXPECT_EQ(idsOf(*first), (std::vector<std::string>{"a2", "b1", "a1"}));
    EXPECT_EQ(idsOf(*second), (std::vector<std::string>{"b1", "a1"}));
    EXPECT_EQ(second->designById("a1")->name, "first's");
    EXPECT_EQ(secondNotified, 2); // its own save, then the design it learnt

    // A design held here wins over the stored one with its id.
    Design renamed = *second->designById("a1");
    renamed.name = "renamed by the second";
    second->saveDesign(renamed);
    second->waitForSaves();
    EXPECT_EQ(storedIds(), (std::vector<std::string>{"a1", "a2", "b1"}));
    EXPECT_EQ((*storedJson())["designs"][0]["name"], "renamed by the second");

    // Both start again and find everything.
    EXPECT_EQ(idsOf(*load("en")), (std::vector<std::string>{"a1", "a2", "b1"}));
}

TEST_F(AppStateTest, ADesignDeletedHereDoesNotComeBackFromTheStore)
{
    const auto first = load("en");
    const auto second = load("en");
    first->saveDesign(makeDesign("x"));
    first->waitForSaves();
    second->saveDesign(makeDesign("y"));
    second->waitForSaves();
    ASSERT_TRUE(test::waitUntil([&] { return second->designById("x") != nullptr; }));

    // The store still lists x when the second writes its deletion.
    second->deleteDesign("x");
    second->waitForSaves();
    second->saveDesign(makeDesign("w"));
    second->waitForSaves();
    QCoreApplication::processEvents();
    EXPECT_EQ(idsOf(*second), (std::vector<std::string>{"w", "y"}));
    EXPECT_EQ(storedJson()->dump(), second->toJson().dump());
}

// Writes from two states at once, each on its own writer thread: whatever
// the interleaving, every design either saved ends up stored.
TEST_F(AppStateTest, WritersSavingAtOnceLoseNothing)
{
    const auto first = load("en");
    const auto second = load("en");
    for (int i = 0; i < 20; ++i) {
        first->saveDesign(makeDesign("f" + std::to_string(i)));
        second->saveDesign(makeDesign("s" + std::to_string(i)));
    }
    first->waitForSaves();
    second->waitForSaves();
    // One more write each, so that both have merged after the other's last.
    first->setLanguage("de");
    first->waitForSaves();
    const auto again = load("en");
    EXPECT_EQ(again->designs().size(), 40u);
}

} // namespace
} // namespace vt
