// The panels of the lamp, figure, monument and fixture as descriptions: which
// controls show for which values, what a position writes, and the lines the
// panels compute. A probe plays the editor: it keeps the parameter map, takes
// every change and builds the panel again, into a real PanelView where the
// widgets matter.
#include <QAbstractButton>
#include <QApplication>
#include <QLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include <cmath>
#include <optional>

#include "core/kinds/figure.h"
#include "core/kinds/fixture.h"
#include "core/kinds/lamp.h"
#include "core/kinds/litho.h"
#include "core/kinds/monument.h"
#include "ui/screens/editor/editor_panels.h"
#include "ui/theme/vt_theme.h"
#include "ui/widgets/chip_selector.h"
#include "ui/widgets/param_slider.h"
#include "ui/widgets/profile_editor.h"
#include "ui_support.h"

using namespace vt;
using vt::test::setUpToolkit;

namespace {

// Holds one design and rebuilds its panel description on demand; the change handler replaces the
// parameter map, so each later lookup sees every earlier write.
struct Probe {
    Design design;
    Tr tr;
    // Photos handed to the panel context; both start empty, so panels build as if no photo were
    // loaded until a test assigns one.
    std::optional<Pixels> pixels, pixels2;
    // `changes` counts calls of the change handler; `sideAsked` counts requests for a side photo;
    // `changesWhenSideAsked` keeps the change count at the last such request, and -1 means none
    // came.
    int changes = 0;
    int sideAsked = 0;
    int changesWhenSideAsked = -1;

    // The translator is built from the language code, so labels and chips come out in that
    // language.
    explicit Probe(DesignKind kind, std::string language = "en") : design("p", kind), tr(language) {}

    // Writes straight into the map without counting a change, and returns the probe so calls can
    // be chained.
    Probe& with(const char* key, Json value)
    {
        design.params[key] = std::move(value);
        return *this;
    }

    Panel panel()
    {
        // The context carries the design, translator, both photos, then three handlers: the change
        // writer, the photo row builder and the side photo request.
        const PanelContext context{design, tr, pixels, pixels2,
            [this](Json params) {
                // The panel hands over the whole new map, not a single key, and it replaces the
                // old one outright.
                design.params = std::move(params);
                ++changes;
            },
            [](bool second) { return lineControl(second ? "photo_row_2" : "photo_row", PanelControl::Type::info, {}); },
            [this] {
                ++sideAsked;
                changesWhenSideAsked = changes;
            }};
        // Builds the description for the design's kind from the current map and photos.
        return controls(context);
    }

    // Builds a new panel on every call and returns a copy of the first control with the id, or
    // nullopt when none has it.
    std::optional<PanelControl> find(const std::string& id)
    {
        for (PanelControl& c : panel())
            if (c.id == id)
                return c;
        return std::nullopt;
    }
    // Stops the whole run with qFatal when the id is absent, so a test never goes on with an empty
    // control and empty handlers.
    PanelControl get(const std::string& id)
    {
        const std::optional<PanelControl> c = find(id);
        if (!c)
            qFatal("no control %s", id.c_str());
        return *c;
    }
    bool shows(const std::string& id) { return find(id).has_value(); }
    // Fetches a freshly built control and calls its handler, which writes through the change
    // handler like a real slider would.
    void slide(const std::string& id, double position) { get(id).onSlide(position); }
    void choose(const std::string& id, const char* value) { get(id).onChoose(QString::fromLatin1(value)); }
    // Reads a number from the map, giving -1.0 when the key is absent.
    double number(const char* key) const { return design.params.value(key, -1.0); }
};

// An RGBA buffer of four bytes per pixel, every byte 200; the size is computed in size_t, so
// 400×200 gives 320000 bytes.
Pixels photo(int w, int h) { return Pixels(w, h, Pixels::Bytes(std::size_t(w) * h * 4, 200)); }

// Looks a key up in the English table, for comparing with the labels of panels built in English.
QString en(const char* key) { return QString::fromStdString(Tr("en")(key)); }

} // namespace

class KindPanelsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the first test slot.
    void initTestCase() { setUpToolkit(); }

    // Every control that depends on another value, off and on.
    void conditionalControls_data()
    {
        // The kind travels as an int, and the off and on values as JSON text parsed in the test,
        // so strings carry their quotes.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("off");
        QTest::addColumn<QString>("on");
        QTest::addColumn<QString>("control");
        // Adds one named row; the control column holds the id expected to appear only with the on
        // value.
        const auto row = [](const char* name, DesignKind kind, const char* key, const char* off, const char* on,
                            const char* control) {
            QTest::newRow(name) << int(kind) << QString::fromLatin1(key) << QString::fromLatin1(off)
                                << QString::fromLatin1(on) << QString::fromLatin1(control);
        };
        row("rib depth", DesignKind::lamp, "ribs", "0", "12", "ribDepth");
        row("wave depth", DesignKind::lamp, "waves", "0", "3", "waveDepth");
        row("hole size", DesignKind::lamp, "pattern", "\"none\"", "\"spiral\"", "holeSize");
        row("custom hole", DesignKind::lamp, "base", "\"e27\"", "\"custom\"", "customHole");
        row("tolerance", DesignKind::figure, "removeBg", "false", "true", "tolerance");
        row("background", DesignKind::figure, "mode", "\"medal\"", "\"keychain\"", "sec_background");
        row("monument depth", DesignKind::monument, "mode", "\"twoPhotos\"", "\"symmetric\"", "depth");
        row("side tolerance", DesignKind::monument, "mode", "\"symmetric\"", "\"twoPhotos\"", "tolerance2");
        row("side photo", DesignKind::monument, "mode", "\"symmetric\"", "\"twoPhotos\"", "photo_row_2");
        row("base thickness", DesignKind::monument, "base", "false", "true", "baseT");
        row("floor sliders", DesignKind::fixture, "type", "\"ceiling\"", "\"floor\"", "poleD");
        row("ceiling sliders", DesignKind::fixture, "type", "\"floor\"", "\"ceiling\"", "canopyH");
    }
    // The same probe is used for both checks, so only the one key differs between the hidden and
    // the shown case.
    void conditionalControls()
    {
        QFETCH(int, kind);
        QFETCH(QString, key);
        QFETCH(QString, off);
        QFETCH(QString, on);
        QFETCH(QString, control);
        // Turns the int column back into the kind.
        Probe probe{DesignKind(kind)};
        const std::string k = key.toStdString();
        probe.with(k.c_str(), Json::parse(off.toStdString()));
        QVERIFY(!probe.shows(control.toStdString()));
        probe.with(k.c_str(), Json::parse(on.toStdString()));
        QVERIFY(probe.shows(control.toStdString()));
    }

    // The lithophane's colour controls: the mode's chips for the shapes that
    // print lying flat, the colour sliders and switch only once colour is on,
    // and then neither the tone model nor the foot, which a colour plate has not.
    void lithophaneColourControls_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("chips");
        QTest::addColumn<bool>("colour");
        // Chips for the flat and heart shapes only; "sepia" is taken as not colour, so it behaves
        // like grey.
        QTest::newRow("flat, grey") << "flat" << "grey" << true << false;
        QTest::newRow("flat, colour") << "flat" << "color" << true << true;
        QTest::newRow("heart, colour") << "heart" << "color" << true << true;
        QTest::newRow("heart, unknown mode") << "heart" << "sepia" << true << false;
        QTest::newRow("curved, colour") << "curved" << "color" << false << false;
        QTest::newRow("cylinder, colour") << "cylinder" << "color" << false << false;
    }
    // The four colour controls must show exactly when colour is on; the tone model shows in the
    // other case, and the foot only when colour is off and the shape is not a cylinder.
    void lithophaneColourControls()
    {
        QFETCH(QString, shape);
        QFETCH(QString, mode);
        QFETCH(bool, chips);
        QFETCH(bool, colour);
        Probe probe{DesignKind::litho};
        probe.with("shape", shape.toStdString()).with("colorMode", mode.toStdString());
        QCOMPARE(probe.shows("colorMode"), chips);
        for (const char* id : {"colorCell", "layerHeight", "colorLayers", "dither"})
            QVERIFY2(probe.shows(id) == colour, id);
        QCOMPARE(probe.shows("toneModel"), !colour);
        QCOMPARE(probe.shows("foot"), !colour && shape != QLatin1String("cylinder"));
    }

    // Choosing colour turns the controls on; what they write is what the
    // plate is built from.
    void lithophaneColourIsChosenAndSet()
    {
        // Built in German, so the second chip's label must be the German translation of
        // "color_color".
        Probe probe{DesignKind::litho, "de"};
        const PanelControl chips = probe.get("colorMode");
        QCOMPARE(chips.chips.size(), std::size_t(2));
        QCOMPARE(chips.chips[1].second, QString::fromStdString(Tr("de")("color_color")));
        // With no mode written, the chips select "grey".
        QCOMPARE(chips.current, QStringLiteral("grey"));
        probe.choose("colorMode", "color");
        QVERIFY(probe.design.params["colorMode"] == "color");
        QVERIFY(probe.shows("layerHeight"));
        // Positions 0.123 and 7.4 must be stored as 0.12 and 7 (checked below): layer height in
        // hundredths, layers whole.
        probe.slide("layerHeight", 0.123);
        probe.slide("colorLayers", 7.4);
        probe.get("dither").onToggle(true);
        // Reads the plate's parameters back from the map the panel wrote.
        const LithoParams p = LithoParams::fromJson(probe.design.params);
        QVERIFY(p.colour());
        QCOMPARE(p.layerHeight, 0.12);
        QCOMPARE(p.colorLayers, 7);
        QVERIFY(p.dither);
        // The cell size was never slid, so its default of 0.8 must come through.
        QCOMPARE(p.colorCell, 0.8);
    }

    // Positions to stored values, for the rounding rules of the tables.
    void slidersWrite_data()
    {
        // Each row pairs a slider position with the value stored. Examples: rib depth 7.2 %
        // becomes the fraction 0.07, twist -87.4 goes to the nearest 5 degrees, -85, tolerance
        // 22.5 becomes 0.23, and monument depth 137 becomes 135 % and so 1.35. Printer height
        // 252.5 rounds up to 255, and clearance 0.43 goes to the nearest 0.05, 0.45.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("stored");
        QTest::newRow("rib depth percent") << int(DesignKind::lamp) << "ribDepth" << 7.2 << 0.07;
        QTest::newRow("twist to 5 degrees") << int(DesignKind::lamp) << "twist" << -87.4 << -85.0;
        QTest::newRow("wall tenths") << int(DesignKind::lamp) << "wall" << 1.26 << 1.3;
        QTest::newRow("ribs whole") << int(DesignKind::lamp) << "ribs" << 11.6 << 12.0;
        QTest::newRow("figure tolerance") << int(DesignKind::figure) << "tolerance" << 22.5 << 0.23;
        QTest::newRow("monument depth 5 percent") << int(DesignKind::monument) << "depth" << 137.0 << 1.35;
        QTest::newRow("fixture height 10 mm") << int(DesignKind::fixture) << "height" << 1234.0 << 1230.0;
        QTest::newRow("printer height 5 mm") << int(DesignKind::fixture) << "printerZ" << 252.5 << 255.0;
        QTest::newRow("clearance 0.05 mm") << int(DesignKind::fixture) << "clearance" << 0.43 << 0.45;
    }
    void slidersWrite()
    {
        QFETCH(int, kind);
        QFETCH(QString, key);
        QFETCH(double, position);
        QFETCH(double, stored);
        Probe probe{DesignKind(kind)};
        // Written for every row whatever the kind, before the slide.
        probe.with("ribs", 12); // so that the rib depth shows
        const std::string k = key.toStdString();
        probe.slide(k, position);
        // QCOMPARE on doubles compares fuzzily, so 0.07 matches the result of a division.
        QCOMPARE(probe.number(k.c_str()), stored);
    }

    // A stored fraction is shown as a whole percentage.
    void ribDepthShowsPercent()
    {
        // The stored fraction 0.06 must show as 6.0 with a percent unit.
        Probe probe(DesignKind::lamp, "de");
        probe.with("ribs", 8).with("ribDepth", 0.06);
        const PanelControl c = probe.get("ribDepth");
        QCOMPARE(c.slider.value, 6.0);
        QCOMPARE(c.slider.unit, std::string("%"));
    }

    // A chip of a preset is selected only while the profile equals it exactly.
    void presetChipFollowsTheProfile()
    {
        Probe probe(DesignKind::lamp);
        // A new lamp's profile matches the vase preset.
        QCOMPARE(probe.get("preset").current, QStringLiteral("vase"));
        probe.choose("preset", "hourglass");
        QCOMPARE(probe.get("preset").current, QStringLiteral("hourglass"));
        // Choosing the preset writes its six profile points into the map.
        QVERIFY(probe.design.params["profile"].get<std::vector<double>>() == (std::vector<double>{1.0, 0.78, 0.55, 0.55, 0.78, 1.0}));
        // Taken from one fresh panel and handed to the handler of another; moving point 2 from
        // 0.55 to 0.56 leaves no preset matching, so current is empty.
        std::vector<double> edited = probe.get("profile").profile;
        edited[2] = 0.56;
        probe.get("profile").onProfile(edited);
        QCOMPARE(probe.get("preset").current, QString());
        QCOMPARE(probe.design.params["profile"][2].get<double>(), 0.56);
    }

    // Through the widgets: a point dragged with the mouse leaves no preset selected.
    void draggedPointEndsThePreset()
    {
        Probe probe(DesignKind::lamp);
        // Tall enough that the profile editor gets its full size.
        PanelView view;
        view.resize(400, 1400);
        view.show(probe.panel());
        // PanelView's own show takes a description and hides QWidget::show by name, so the widget
        // is made visible through the qualified call.
        view.QWidget::show();
        auto* editor = qobject_cast<ProfileEditor*>(view.widgetFor("profile"));
        QVERIFY(editor);
        // Waits for the layout to give the editor the view's width; its height is expected to be
        // 200.
        QTRY_COMPARE(editor->width(), 400);
        QCOMPARE(editor->height(), 200);
        // Queued, so each rebuild runs from the event loop after the mouse handler returns, as the
        // editor's own rebuilds would.
        QObject::connect(editor, &ProfileEditor::profileChanged, &view,
                         [&] { view.show(probe.panel()); }, Qt::QueuedConnection);
        // Widget position of point 5, the last of the six, found through the editor's geometry.
        const QPointF top = editor->geometry().point(editor->profile(), 5);
        QTest::mousePress(editor, Qt::LeftButton, {}, top.toPoint());
        // A hand-built move that reports the left button held, so the editor treats it as a drag
        // 30 px to the left.
        QMouseEvent move(QEvent::MouseMove, top + QPointF(-30, 0), editor->mapToGlobal(top + QPointF(-30, 0)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor, &move);
        QTest::mouseRelease(editor, Qt::LeftButton, {}, (top + QPointF(-30, 0)).toPoint());
        // Waits for the queued change, then requires the dragged point to have moved in below 0.5.
        QTRY_VERIFY(probe.changes > 0);
        QVERIFY(probe.design.params["profile"][5].get<double>() < 0.5);
        // After the rebuild, the preset chips must select nothing.
        QTRY_COMPARE(qobject_cast<ChipSelector*>(view.widgetFor("preset"))->selectedChip(), nullptr);
        QCOMPARE(view.widgetFor("profile"), editor); // the same widget, never rebuilt under the pointer
    }

    // A widget kept from one panel to the next reports to the handler of the
    // latest description with its id, never to an earlier one.
    void keptWidgetsReportToTheLatestHandler()
    {
        // Each build makes a slider, chips, a toggle and a button row under fixed ids, with
        // handlers that record the build's tag.
        std::vector<std::string> calls;
        const auto panel = [&](const std::string& tag, bool withCrop) {
            PanelControl slider;
            slider.id = "s";
            slider.type = PanelControl::Type::slider;
            slider.slider = {QStringLiteral("S"), 0, 0, 10, "mm", 0, 10, "en"};
            slider.onSlide = [&calls, tag](double v) { calls.push_back(tag + " slide " + std::to_string(int(v))); };
            PanelControl chips;
            chips.id = "c";
            chips.type = PanelControl::Type::chips;
            chips.chips = {{QStringLiteral("a"), QStringLiteral("A")}, {QStringLiteral("b"), QStringLiteral("B")}};
            chips.onChoose = [&calls, tag](const QString& v) { calls.push_back(tag + " choose " + v.toStdString()); };
            PanelControl toggle = toggleControl("t", QStringLiteral("T"), {}, false,
                                                [&calls, tag](bool v) { calls.push_back(tag + " toggle " + std::to_string(v)); });
            PanelControl row;
            row.id = "r";
            row.type = PanelControl::Type::buttons;
            row.buttons.push_back({QStringLiteral("Photo"), 0, [&calls, tag] { calls.push_back(tag + " photo"); }});
            // The crop button is added with no action; only the second build gives it one.
            row.buttons.push_back({QStringLiteral("Crop"), 0, {}});
            if (withCrop)
                row.buttons.back().action = [&calls, tag] { calls.push_back(tag + " crop"); };
            return Panel{slider, chips, toggle, row};
        };
        PanelView view;
        view.resize(400, 600);
        view.show(panel("old", false));
        // Widgets from the first build, kept to compare after the rebuild; crop is the row
        // layout's second item.
        QWidget* const slider = view.widgetFor("s");
        auto* const crop = qobject_cast<QAbstractButton*>(view.widgetFor("r")->layout()->itemAt(1)->widget());
        QVERIFY(crop && !crop->isEnabled()); // no action: there but disabled
        // Rebuilt with the same ids; the slider must be the same widget, and crop must now be
        // enabled.
        view.show(panel("new", true));
        view.QWidget::show();
        QCOMPARE(view.widgetFor("s"), slider);
        QVERIFY(crop->isEnabled());
        // Each widget is used once; every record must carry "new", in this order, and none "old".
        qobject_cast<ParamSlider*>(slider)->moveTo(3);
        QTest::mouseClick(qobject_cast<ChipSelector*>(view.widgetFor("c"))->chips()[1], Qt::LeftButton);
        QTest::mouseClick(view.widgetFor("t"), Qt::LeftButton);
        for (int i = 0; i < 2; ++i)
            QTest::mouseClick(view.widgetFor("r")->layout()->itemAt(i)->widget(), Qt::LeftButton);
        QCOMPARE(calls, (std::vector<std::string>{"new slide 3", "new choose b", "new toggle 1", "new photo", "new crop"}));
    }

    // The base line: the base's hint, or the warning when the hole does not fit.
    void lampBaseLine()
    {
        // A standard base gives a hint line with that base's text.
        Probe probe(DesignKind::lamp);
        probe.with("base", "e27");
        PanelControl line = probe.get("base_line");
        QCOMPARE(line.type, PanelControl::Type::hint);
        QCOMPARE(line.label, en("base_hint_e27"));
        // A 120 mm custom hole with a 60 mm diameter turns the same line into a warning.
        probe.with("base", "custom").with("customHole", 120).with("diameter", 60);
        line = probe.get("base_line");
        QCOMPARE(line.type, PanelControl::Type::warning);
        QCOMPARE(line.label, QStringLiteral("The hole does not fit in the bottom of the lamp: make it wider at the "
                                            "bottom or choose another base."));
    }

    // A new figure mode corrects a size that does not suit it.
    void figureModeCorrectsTheSize_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<double>("size");
        QTest::addColumn<QString>("to");
        QTest::addColumn<double>("after");
        // A 120 mm stand becomes 50 as a keychain and a 40 mm keychain becomes 100 as a stand; 70
        // and 80 are kept in the cases shown.
        QTest::newRow("big to keychain") << "stand" << 120.0 << "keychain" << 50.0;
        QTest::newRow("small to stand") << "keychain" << 40.0 << "stand" << 100.0;
        QTest::newRow("keychain 70 to stand") << "keychain" << 70.0 << "stand" << 70.0;
        QTest::newRow("stand 70 to medal") << "stand" << 70.0 << "medal" << 70.0;
        QTest::newRow("stand 80 to keychain") << "stand" << 80.0 << "keychain" << 80.0;
    }
    void figureModeCorrectsTheSize()
    {
        QFETCH(QString, from);
        QFETCH(double, size);
        QFETCH(QString, to);
        QFETCH(double, after);
        Probe probe(DesignKind::figure);
        probe.with("mode", from.toStdString()).with("size", size);
        // The mode is chosen through a freshly built control, and both mode and size are checked
        // afterwards.
        probe.get("mode").onChoose(to);
        QCOMPARE(QString::fromStdString(probe.design.params["mode"].get<std::string>()), to);
        QCOMPARE(probe.number("size"), after);
    }

    // Standing figures have a height, the others a size; medallions no background.
    void figureLabels()
    {
        // A new figure is a standing one: its size slider is labelled height and the hint is the
        // stand's.
        Probe probe(DesignKind::figure);
        QCOMPARE(probe.get("size").slider.label, en("height"));
        QCOMPARE(probe.get("mode_hint").label, en("fig_hint_stand"));
        probe.with("mode", "medal");
        QCOMPARE(probe.get("size").slider.label, en("size"));
        // Medallions show none of the background controls, but keep the picture controls and the
        // photo row.
        for (const char* id : {"sec_background", "removeBg", "tolerance"})
            QVERIFY2(!probe.shows(id), id);
        QVERIFY(probe.shows("brightness") && probe.shows("invert") && probe.shows("photo_row"));
    }

    // The monument's size line: 0.6 wide without a photo, the photo's shape with one.
    void monumentSizeLine()
    {
        Probe probe(DesignKind::monument);
        // Read once from the default map, so both expected lines differ only in aspect.
        const MonumentParams p = MonumentParams::fromJson(probe.design.params);
        // The expected text: the monument's size for an aspect, each dimension formatted with no
        // decimals.
        const auto text = [&](double aspect) {
            const MonumentSize s = monumentSize(p, std::nullopt, aspect);
            return QString::fromStdString(Tr("en")("mon_size_info", {{"w", formatNumber(s.width, 0, "en")},
                                                                    {"d", formatNumber(s.depth, 0, "en")},
                                                                    {"h", formatNumber(s.height, 0, "en")}}));
        };
        QCOMPARE(probe.get("size_info").label, text(0.6));
        // A 400×200 photo gives aspect 400/200 = 2.0.
        probe.pixels = photo(400, 200);
        QCOMPARE(probe.get("size_info").label, text(2.0));
        // Makes sure the two expected lines differ, so the second comparison shows the photo had
        // an effect.
        QVERIFY(text(2.0) != text(0.6));
        QVERIFY(!probe.shows("brightness") && !probe.shows("invert"));
    }

    // Two photos: front and side labels, and the side photo asked for at once
    // when there is none, after the mode was written.
    void monumentTwoPhotoMode()
    {
        // In the default mode one tolerance and one photo section carry the plain labels.
        Probe probe(DesignKind::monument);
        QCOMPARE(probe.get("tolerance").slider.label, en("tolerance"));
        QCOMPARE(probe.get("sec_photo").label, en("sec_photo"));
        probe.choose("mode", "twoPhotos");
        QCOMPARE(probe.design.params["mode"].get<std::string>(), std::string("twoPhotos"));
        QCOMPARE(probe.sideAsked, 1);
        // The count was 1 when the request came, so the mode was written before the side photo was
        // asked for.
        QCOMPARE(probe.changesWhenSideAsked, 1);
        QCOMPARE(probe.get("tolerance").slider.label, en("mon_tol_front"));
        QCOMPARE(probe.get("tolerance2").slider.label, en("mon_tol_side"));
        QCOMPARE(probe.get("sec_photo").label, en("mon_photo_front"));
        QCOMPARE(probe.get("sec_photo_side").label, en("mon_photo_side"));
        // With a side photo already there, nothing is asked.
        Probe other(DesignKind::monument);
        // A side photo name is already set, so choosing the mode asks nothing.
        other.design.image2 = "side.png";
        other.choose("mode", "twoPhotos");
        QCOMPARE(other.sideAsked, 0);
    }

    // The canopy slider and the parts line show what will be built.
    void ceilingCanopyBelowThePlansMinimum()
    {
        // A canopy of 30 is written; the plan raises it above 40, and the slider shows the plan's
        // height, not the stored 30.
        Probe probe(DesignKind::fixture);
        probe.with("type", "ceiling").with("canopyH", 30);
        const FixturePlan plan = planFixture(FixtureParams::fromJson(probe.design.params));
        QVERIFY(plan.canopyHeight > 40);
        QCOMPARE(probe.get("canopyH").slider.value, plan.canopyHeight);
        // The plate's diameter is twice the canopy thread's crest radius less 1.5, and both
        // numbers are rounded to whole millimetres.
        QCOMPARE(probe.get("pieces").label,
                 QStringLiteral("To print: the ceiling plate (Ø %1 mm) and the canopy (Ø 110 × %2 mm).")
                     .arg(std::lround(2 * (plan.canopyThread.crestRadius - 1.5)))
                     .arg(std::lround(plan.canopyHeight)));
        // 80 is above the plan's minimum, so it is stored and shown unchanged.
        probe.slide("canopyH", 80);
        QCOMPARE(probe.number("canopyH"), 80.0);
        QCOMPARE(probe.get("canopyH").slider.value, 80.0);
    }

    void floorPartsLineAndBedWarning()
    {
        Probe probe(DesignKind::fixture, "en");
        // No type is written, and the parts line expected is the floor lamp's; a 260 mm base on a
        // 220 mm bed must raise the warning.
        probe.with("height", 1200).with("printerZ", 250).with("baseD", 260).with("bed", 220);
        const FixturePlan plan = planFixture(FixtureParams::fromJson(probe.design.params));
        QCOMPARE(probe.get("pieces").type, PanelControl::Type::body);
        QCOMPARE(probe.get("pieces").label,
                 QStringLiteral("To print: the base (Ø 260 mm), %1 identical tube sections of %2 mm and the head.")
                     .arg(plan.sections)
                     .arg(std::lround(plan.sectionLength + 14)));
        const PanelControl warning = probe.get("warning_fx_base_too_wide");
        QCOMPARE(warning.type, PanelControl::Type::warning);
        QCOMPARE(warning.label, QStringLiteral("The base does not fit your bed: make it smaller."));
        // The warning stands between the parts and the shopping line.
        const Panel panel = probe.panel();
        std::vector<std::string> ids;
        for (const PanelControl& c : panel)
            ids.push_back(c.id);
        // Index of an id in build order; an absent id gives the list's size and so counts as last.
        const auto at = [&](const char* id) { return std::find(ids.begin(), ids.end(), id) - ids.begin(); };
        QVERIFY(at("pieces") < at("warning_fx_base_too_wide"));
        QVERIFY(at("warning_fx_base_too_wide") < at("shop"));
        // A 300 mm bed takes the 260 mm base, so the warning goes away.
        probe.with("bed", 300);
        QVERIFY(!probe.shows("warning_fx_base_too_wide"));
    }

    // The warning colour reaches the screen.
    void warningLinesAreDrawnInTheWarningColour()
    {
        Probe probe(DesignKind::fixture);
        // A 300 mm base on a 150 mm bed, so the warning line is present.
        probe.with("baseD", 300).with("bed", 150);
        PanelView view;
        view.show(probe.panel());
        auto* label = qobject_cast<QLabel*>(view.widgetFor("warning_fx_base_too_wide"));
        QVERIFY(label);
        // The label's text colour must be the theme's warning colour, and its accessible name the
        // warning's text.
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor::fromRgba(color::warning));
        QCOMPARE(label->accessibleName(), QStringLiteral("The base does not fit your bed: make it smaller."));
    }

    // Input can queue up while the interface thread is busy: two controls of
    // one panel used before it is built again must both count.
    void controlsOfOnePanelDoNotUndoEachOther()
    {
        Probe probe(DesignKind::figure);
        // Every handler below comes from this single build, made before any change.
        const Panel panel = probe.panel();
        const auto of = [&](const char* id) {
            return *std::find_if(panel.begin(), panel.end(), [id](const PanelControl& c) { return c.id == id; });
        };
        // A handler that wrote back the map as it was when the panel was built would drop the
        // changes made before it; all five must remain.
        of("relief").onSlide(4.2);
        of("brightness").onSlide(0.25);
        of("contrast").onSlide(1.5);
        of("invert").onToggle(true);
        of("mode").onChoose(QStringLiteral("keychain"));
        const FigureParams p = FigureParams::fromJson(probe.design.params);
        QCOMPARE(p.relief, 4.2);
        QCOMPARE(p.brightness, 0.25);
        QCOMPARE(p.contrast, 1.5);
        QVERIFY(p.invert);
        QCOMPARE(p.mode, FigureMode::keychain);
        // The keychain choice also brought the default size to 50, as when changing from a large
        // stand.
        QCOMPARE(p.size, 50.0);
    }

    // Broken maps never fail: every panel builds from nothing.
    void panelsBuildFromABrokenMap()
    {
        // Each of these kinds gets a map that is an array, not an object, and must still build a
        // non-empty panel.
        for (const DesignKind kind : {DesignKind::lamp, DesignKind::figure, DesignKind::monument, DesignKind::fixture}) {
            Probe probe(kind);
            probe.design.params = Json::array({1, 2});
            QVERIFY(!probe.panel().empty());
        }
    }
};

// Creates the application and runs every private slot in turn; the moc include supplies the
// meta-object code for Q_OBJECT in this source file.
QTEST_MAIN(KindPanelsTest)
#include "kind_panels_test.moc"
