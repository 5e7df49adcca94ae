// Every design kind but the lithophane through the window as a person uses
// it: a kind card on the home screen, a photo from the (scripted) chooser for
// the kinds that take one, two or three controls moved with the mouse, the
// preview, the export with its name and destination questions, and then the
// files on disk read back and judged with the builders' own solid checker;
// and a picture dropped on the editor of each kind.
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <atomic>
#include <memory>

#include "core/kinds/figure.h"
#include "core/kinds/fixture.h"
#include "core/kinds/lamp.h"
#include "core/kinds/monument.h"
#include "support/solid_check.h"
#include "support/stl_read.h"
#include "ui/screens/editor/editor_panels.h"
#include "ui/screens/editor/editor_screen.h"
#include "ui/screens/home/home_screen.h"
#include "ui/shell/dialogs.h"
#include "ui/widgets/button.h"
#include "ui/widgets/chip.h"
#include "ui/widgets/chip_selector.h"
#include "ui/widgets/param_slider.h"
#include "ui/widgets/profile_editor.h"
#include "ui/widgets/toggle_row.h"
#include "ui_support.h"

using namespace vt;
using namespace vt::test;

Q_DECLARE_METATYPE(vt::DesignKind)

namespace {

// A photo as a user picks it, outside the library: a dark tower on white, so
// that the subject of figures and monuments stands out from its background.
QString writeTowerPhoto(const QTemporaryDir& dir, const QString& name, int w = 300, int h = 420)
{
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int y = h / 6; y < h - h / 10; ++y) {
        const int half = w / 8 + (y - h / 6) * w / (5 * h); // wider towards the foot
        for (int x = w / 2 - half; x < w / 2 + half; ++x)
            picture.setPixel(x, y, qRgb(50 + y % 40, 45, 60));
    }
    const QString path = dir.filePath(name);
    picture.save(path);
    return path;
}

// One run of the program on a fresh library (or on `stored`), its choosers
// answered from queues, the user's own files in a folder outside the library.
struct Session {
    explicit Session(const std::string& language, const Json& stored = {})
    {
        if (!stored.is_null())
            home.store(stored);
        app.emplace(home, language, true, &dialogs);
    }
    // The next photo the open question answers with, a tower w × h.
    void offerPhoto(const QString& name, int w = 300, int h = 420)
    {
        dialogs.opens.push_back(writeTowerPhoto(outside, name, w, h));
    }
    // The next file the save question answers with.
    QString saveAs(const QString& name)
    {
        dialogs.saves.push_back(outside.filePath(name));
        return dialogs.saves.back();
    }

    UiHome home;
    QTemporaryDir outside;
    ScriptedDialogs dialogs;
    std::optional<UiApp> app;
};

// Lets the window catch up between two input events, as it does between a
// person's: the panel is rebuilt on the event loop's next pass, and a control
// handled before that would still act on the values it was built with.
void settle()
{
    QTest::qWait(10);
}

// The point of a slider's track that stands for `value`.
QPoint trackPointFor(const ParamSlider& slider, double value)
{
    const ParamSlider::Spec& s = slider.spec();
    const QRectF track = slider.trackRect();
    const double f = (value - s.minimum) / (s.maximum - s.minimum);
    return QPointF(track.left() + f * track.width(), track.center().y()).toPoint();
}

// Drags the thumb from where it stands to `value`, through a point halfway.
void dragSlider(ParamSlider* slider, double value)
{
    QVERIFY(slider);
    settle(); // laid out
    const QPoint from = trackPointFor(*slider, slider->shownValue());
    const QPoint to = trackPointFor(*slider, value);
    QTest::mousePress(slider, Qt::LeftButton, {}, from);
    settle();
    QTest::mouseMove(slider, (from + to) / 2);
    settle();
    QTest::mouseMove(slider, to);
    settle();
    QTest::mouseRelease(slider, Qt::LeftButton, {}, to);
    settle();
}

void clickSlider(ParamSlider* slider, double value)
{
    QVERIFY(slider);
    settle();
    QTest::mouseClick(slider, Qt::LeftButton, {}, trackPointFor(*slider, value));
    settle();
}

Chip* chipOf(PanelView* panel, const std::string& id, const QString& value)
{
    auto* chips = qobject_cast<ChipSelector*>(panel->widgetFor(id));
    if (!chips)
        return nullptr;
    for (Chip* chip : chips->chips())
        if (chip->value() == value)
            return chip;
    return nullptr;
}

void clickChip(PanelView* panel, const std::string& id, const QString& value)
{
    Chip* chip = chipOf(panel, id, value);
    QVERIFY2(chip, qPrintable(QString::fromStdString(id) + QLatin1Char(' ') + value));
    QTest::mouseClick(chip, Qt::LeftButton);
    settle();
}

void clickToggle(PanelView* panel, const std::string& id)
{
    auto* row = qobject_cast<ToggleRow*>(panel->widgetFor(id));
    QVERIFY(row);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(10, row->height() / 2));
    settle();
}

ParamSlider* sliderOf(EditorScreen* editor, const std::string& key)
{
    return qobject_cast<ParamSlider*>(editor->panel()->widgetFor(key));
}

// The labels of a photo row's buttons, in order.
QStringList rowLabels(PanelView* panel, const std::string& id)
{
    QStringList labels;
    if (QWidget* row = panel->widgetFor(id))
        for (SecondaryButton* b : row->findChildren<SecondaryButton*>(Qt::FindDirectChildrenOnly))
            labels << b->accessibleName();
    return labels;
}

KindCard* cardOf(HomeScreen* home, DesignKind kind)
{
    for (KindCard* card : home->kindCards())
        if (card->kind() == kind)
            return card;
    return nullptr;
}

// Taps the kind's card on the home screen and waits for the new editor's first preview.
EditorScreen* createFromHome(UiApp& app, DesignKind kind)
{
    auto* home = app.top<HomeScreen>();
    if (!home)
        return nullptr;
    KindCard* card = cardOf(home, kind);
    if (!card)
        return nullptr;
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(40, 40));
    auto* editor = app.top<EditorScreen>();
    if (!editor)
        return nullptr;
    QSignalSpy shown(editor, &EditorScreen::previewShown);
    if (!editor->preview() && !shown.wait(30000))
        qWarning("no first preview");
    return editor;
}

// Waits until the changes just made have been previewed: the debounce has
// run out and the newest request has come back.
bool previewed(EditorScreen* editor)
{
    QTest::qWait(EditorScreen::kPreviewDelayMs + 60);
    return QTest::qWaitFor([editor] { return !editor->busy(); }, 30000) && editor->preview();
}

// Exports as the user does (Ctrl+E), naming a new design `name` when asked,
// and waits for the end. The destination questions are answered by `dialogs`.
void exportNamed(EditorScreen* editor, const QString& name)
{
    QSignalSpy finished(editor, &EditorScreen::exportFinished);
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_E, Qt::ControlModifier);
    if (VtDialog* ask = editor->openDialogBox()) {
        QVERIFY(ask->field());
        ask->field()->setText(name);
        ask->answer(1);
    }
    QVERIFY(finished.wait(240000));
}

// The lines of the done dialog's text, as the user reads them.
QStringList doneLines(EditorScreen* editor)
{
    VtDialog* done = editor->openDialogBox();
    if (!done || !done->isVisible())
        return {};
    QStringList lines;
    for (const QLabel* paragraph : done->paragraphs())
        lines.push_back(QString(paragraph->text())
                            .replace(QChar(0x00A0), QLatin1Char(' '))
                            .replace(QChar(0x202F), QLatin1Char(' ')));
    return lines;
}

// A translated text as doneLines gives it back: no-break spaces become plain ones.
QString plain(const std::string& text)
{
    QString out = QString::fromStdString(text);
    out.replace(QChar(0x00A0), QLatin1Char(' ')).replace(QChar(0x202F), QLatin1Char(' '));
    return out;
}

// Reads an exported file back: binary STL whose size matches its triangle
// count (readStl refuses anything else), one or more closed shells turned outward.
Mesh checkedSolid(const QString& path, EdgeRule rule = EdgeRule::exactlyOnce)
{
    Mesh mesh;
    try {
        mesh = readStl(path.toStdString());
    } catch (const std::exception& e) {
        qWarning("%s", e.what());
        return {};
    }
    const auto closed = isClosedSolid(mesh, rule);
    if (!closed) {
        qWarning("%s: %s", qPrintable(path), closed.message());
        return {};
    }
    return mesh;
}

double extent(const Mesh& mesh, int axis)
{
    const Bounds b = mesh.bounds();
    return double(b[std::size_t(axis) + 3]) - double(b[std::size_t(axis)]);
}

QStringList stlFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.stl")}, QDir::Files, QDir::Name);
}

} // namespace

class KindsEndToEndTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { setUpToolkit(); }

    // A lamp: a preset chip, a point of the silhouette dragged with the mouse,
    // the height slider and a hole pattern; the file is as tall as the slider says.
    void lampFromHomeToFile()
    {
        Session s("en");
        const QString target = s.saveAs(QStringLiteral("shade.stl"));
        EditorScreen* editor = createFromHome(*s.app, DesignKind::lamp);
        QVERIFY(editor && editor->preview());
        QCOMPARE(s.dialogs.openCalls, 0); // a lamp takes no photo
        PanelView* panel = editor->panel();

        clickChip(panel, "preset", QStringLiteral("globe"));
        QTRY_COMPARE(qobject_cast<ChipSelector*>(panel->widgetFor("preset"))->current(), QStringLiteral("globe"));
        QVERIFY(previewed(editor));

        // The second point from the top, dragged in by the mouse to 0.4 of the reach.
        auto* profile = qobject_cast<ProfileEditor*>(panel->widgetFor("profile"));
        QVERIFY(profile);
        QCOMPARE(profile->height(), int(ProfileGeometry::kHeight));
        const ProfileGeometry g = profile->geometry();
        const QPoint grab = g.point(profile->profile(), 4).toPoint();
        const QPoint drop(int(g.mid() + 0.4 * g.reach()), grab.y() + 30); // the height never follows
        QTest::mousePress(profile, Qt::LeftButton, {}, grab);
        settle();
        QTest::mouseMove(profile, (grab + drop) / 2);
        settle();
        QTest::mouseMove(profile, drop);
        settle();
        QTest::mouseRelease(profile, Qt::LeftButton, {}, drop);
        settle();
        QTRY_VERIFY(qobject_cast<ChipSelector*>(panel->widgetFor("preset"))->current().isEmpty());
        const LampParams dragged = LampParams::fromJson(editor->session().design().params);
        QVERIFY(std::abs(dragged.profile[4] - 0.4) < 0.01);
        QCOMPARE(dragged.profile[3], kProfilePresets[2].factors[3]);
        QCOMPARE(profile->profile()[4], dragged.profile[4]);

        dragSlider(sliderOf(editor, "height"), 220);
        QVERIFY(!panel->widgetFor("holeSize"));
        clickChip(panel, "pattern", QStringLiteral("diamonds"));
        QTRY_VERIFY(sliderOf(editor, "holeSize"));
        QVERIFY(previewed(editor));
        const LampParams p = LampParams::fromJson(editor->session().design().params);
        QVERIFY2(std::abs(p.height - 220) <= 2, qPrintable(QString::number(p.height)));
        QCOMPARE(p.height, std::round(p.height)); // whole millimetres
        QCOMPARE(p.pattern, HolePattern::diamonds);
        QTRY_COMPARE(editor->sizeLine()->text().section(QLatin1Char(' '), -2, -2), QString::number(p.height));

        exportNamed(editor, QStringLiteral("Hall shade"));
        QCOMPARE(s.dialogs.saveCalls, 1);
        QCOMPARE(s.app->state->designs().size(), std::size_t(1));
        QVERIFY(LampParams::fromJson(s.app->state->designs().front().params).profile == p.profile);
        const Mesh mesh = checkedSolid(target);
        QVERIFY(!mesh.empty());
        QVERIFY(std::abs(extent(mesh, 2) - p.height) < 1e-3);
        // The silhouette's smooth curve may swell up to a fifth past a point at 1.
        QVERIFY2(extent(mesh, 0) <= 1.2 * p.diameter + 1e-3, qPrintable(QString::number(extent(mesh, 0))));
        const QStringList lines = doneLines(editor);
        QVERIFY2(lines.contains(QStringLiteral("Size: %1 × %2 × %3 mm · %4 MB file.")
                                    .arg(std::lround(extent(mesh, 0)))
                                    .arg(std::lround(extent(mesh, 1)))
                                    .arg(std::lround(extent(mesh, 2)))
                                    .arg(QFileInfo(target).size() / 1048576.0, 0, 'f', 1)),
                 qPrintable(lines.join(QLatin1Char('|'))));
    }

    // Undo, redo, Ctrl+S and Ctrl+E in an editor without photos.
    void lampHistoryAndShortcuts()
    {
        Session s("en", {{"designs", Json::array({designJson("l1", DesignKind::lamp, "Desk")})}});
        s.saveAs(QStringLiteral("desk"));
        auto* homeScreen = s.app->top<HomeScreen>();
        QVERIFY(homeScreen);
        homeScreen->open("l1");
        auto* editor = s.app->top<EditorScreen>();
        QVERIFY(editor);
        QTRY_VERIFY(editor->preview());
        const LampParams start = LampParams::fromJson(editor->session().design().params);

        clickChip(editor->panel(), "base", QStringLiteral("custom"));
        QTRY_VERIFY(sliderOf(editor, "customHole"));
        dragSlider(sliderOf(editor, "ribs"), 12);
        QTRY_VERIFY(sliderOf(editor, "ribDepth"));
        const LampParams edited = LampParams::fromJson(editor->session().design().params);
        QCOMPARE(edited.base, LampBase::custom);
        QCOMPARE(edited.ribs, 12);
        QVERIFY(editor->session().dirty());

        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(LampParams::fromJson(editor->session().design().params).ribs, start.ribs);
        QCOMPARE(LampParams::fromJson(editor->session().design().params).base, LampBase::custom);
        QTRY_VERIFY(!sliderOf(editor, "ribDepth")); // the panel follows the history
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(LampParams::fromJson(editor->session().design().params).toJson() == start.toJson());
        QTRY_VERIFY(!sliderOf(editor, "customHole"));
        QVERIFY(!editor->session().dirty());
        QTest::keyClick(editor, Qt::Key_Y, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(LampParams::fromJson(editor->session().design().params).toJson() == edited.toJson());
        QTRY_VERIFY(sliderOf(editor, "ribDepth"));

        // Ctrl+S saves a named design without a question.
        QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!editor->openDialogBox());
        QVERIFY(!editor->session().dirty());
        QCOMPARE(LampParams::fromJson(s.app->state->designById("l1")->params).ribs, 12);

        exportNamed(editor, {});
        QCOMPARE(s.dialogs.saveCalls, 1);
        QVERIFY(!checkedSolid(s.outside.filePath(QStringLiteral("desk.stl"))).empty());
    }

    // A figure: a photo from the chooser, the keychain chip (which shrinks
    // the size), the relief slider and the background switch.
    void figureFromHomeToFile()
    {
        Session s("es");
        s.offerPhoto(QStringLiteral("gato.png"));
        const QString target = s.saveAs(QStringLiteral("llavero.stl"));
        EditorScreen* editor = createFromHome(*s.app, DesignKind::figure);
        QVERIFY(editor && editor->preview());
        QCOMPARE(s.dialogs.openCalls, 1);
        QVERIFY(editor->session().pixels(PhotoSlot::front).has_value());
        PanelView* panel = editor->panel();
        QCOMPARE(sliderOf(editor, "size")->spec().label, QStringLiteral("Altura"));

        clickChip(panel, "mode", QStringLiteral("keychain"));
        QTRY_COMPARE(sliderOf(editor, "size")->spec().label, QStringLiteral("Tamaño"));
        QCOMPARE(FigureParams::fromJson(editor->session().design().params).size, 50.0);
        clickSlider(sliderOf(editor, "relief"), 4);
        QVERIFY(sliderOf(editor, "tolerance"));
        clickToggle(panel, "removeBg");
        QTRY_VERIFY(!sliderOf(editor, "tolerance"));
        QVERIFY(previewed(editor));
        const FigureParams p = FigureParams::fromJson(editor->session().design().params);
        QCOMPARE(p.mode, FigureMode::keychain);
        QVERIFY(!p.removeBg);
        QVERIFY2(std::abs(p.relief - 4) <= 0.1, qPrintable(QString::number(p.relief)));
        QCOMPARE(sliderOf(editor, "relief")->valueText(), QString::fromStdString(formatNumber(p.relief, 1, "es")) + QStringLiteral(" mm"));

        exportNamed(editor, QStringLiteral("Llavero"));
        QCOMPARE(s.dialogs.saveCalls, 1);
        const Mesh mesh = checkedSolid(target);
        QVERIFY(!mesh.empty());
        // A keychain lies flat: its thickness is the plate and the relief.
        QVERIFY2(extent(mesh, 2) <= p.base + p.relief + 0.01, qPrintable(QString::number(extent(mesh, 2))));
        QVERIFY(!doneLines(editor).filter(QStringLiteral("Tamaño: ")).isEmpty());
    }

    // A monument from one photo: the depth slider in steps of 5 %, the base
    // switched off; the file is as tall as the slider says.
    void monumentWithOnePhotoFromHomeToFile()
    {
        Session s("fr");
        s.offerPhoto(QStringLiteral("tour.png"));
        const QString target = s.saveAs(QStringLiteral("tour.stl"));
        EditorScreen* editor = createFromHome(*s.app, DesignKind::monument);
        QVERIFY(editor && editor->preview());
        PanelView* panel = editor->panel();
        QVERIFY(!panel->widgetFor("photo_row_2"));

        dragSlider(sliderOf(editor, "height"), 90);
        clickSlider(sliderOf(editor, "depth"), 143);
        clickToggle(panel, "base");
        QTRY_VERIFY(!sliderOf(editor, "baseT"));
        QVERIFY(previewed(editor));
        const MonumentParams p = MonumentParams::fromJson(editor->session().design().params);
        QVERIFY(!p.base);
        QVERIFY2(std::abs(p.depth * 100 - 145) <= 5, qPrintable(QString::number(p.depth)));
        QCOMPARE(std::fmod(std::round(p.depth * 100), 5.0), 0.0);
        QVERIFY2(std::abs(p.height - 90) <= 2, qPrintable(QString::number(p.height)));

        exportNamed(editor, QStringLiteral("Tour"));
        const Mesh mesh = checkedSolid(target, EdgeRule::balanced);
        QVERIFY(!mesh.empty());
        QVERIFY2(std::abs(extent(mesh, 2) - p.height) <= 1, qPrintable(QString::number(extent(mesh, 2))));
        QVERIFY(!doneLines(editor).filter(QStringLiteral("Taille")).isEmpty());
    }

    // "With two photos" on a monument without a side photo asks for one at
    // once. Chosen: the preview is rebuilt with it straight away and the side
    // row offers changing and cropping; the export carries both photos.
    void monumentWithTwoPhotosFromHomeToFile()
    {
        Session s("de");
        s.offerPhoto(QStringLiteral("vorne.png"));
        s.offerPhoto(QStringLiteral("seite.png"), 200, 420);
        const QString target = s.saveAs(QStringLiteral("turm.stl"));
        EditorScreen* editor = createFromHome(*s.app, DesignKind::monument);
        QVERIFY(editor && editor->preview());
        PanelView* panel = editor->panel();
        QCOMPARE(s.dialogs.openCalls, 1);

        auto withSide = std::make_shared<std::atomic<int>>(0);
        editor->controller().setPreviewJob([withSide](const BuildRequest& request) {
            if (request.pixels2)
                ++*withSide;
            return previewJob(request);
        });
        clickChip(panel, "mode", QStringLiteral("twoPhotos"));
        QCOMPARE(s.dialogs.openCalls, 2); // asked at once
        QTRY_VERIFY(editor->session().pixels(PhotoSlot::side).has_value());
        QVERIFY(!editor->session().design().image2.empty());
        QVERIFY(previewed(editor));
        QVERIFY(withSide->load() >= 1);
        QTRY_COMPARE(rowLabels(panel, "photo_row_2"),
                     (QStringList{QStringLiteral("Seitenfoto ändern"), QStringLiteral("Zuschneiden")}));
        QVERIFY(sliderOf(editor, "tolerance2"));
        QVERIFY(!sliderOf(editor, "depth"));
        QCOMPARE(MonumentParams::fromJson(editor->session().design().params).mode, MonumentMode::twoPhotos);

        dragSlider(sliderOf(editor, "tolerance2"), 30);
        QVERIFY(previewed(editor));
        const MonumentParams p = MonumentParams::fromJson(editor->session().design().params);
        QVERIFY2(std::abs(p.tolerance2 - 0.3) <= 0.011, qPrintable(QString::number(p.tolerance2)));

        exportNamed(editor, QStringLiteral("Turm"));
        QCOMPARE(s.app->state->designs().front().image2, editor->session().design().image2);
        const Mesh mesh = checkedSolid(target, EdgeRule::balanced);
        QVERIFY(!mesh.empty());
        // The side photo is narrower than the front one: so is the model's depth.
        QVERIFY2(extent(mesh, 1) < extent(mesh, 0), qPrintable(QStringLiteral("%1 × %2").arg(extent(mesh, 0)).arg(extent(mesh, 1))));
    }

    // Cancelled, the mode stays at two photos and the side row offers the choice again.
    void monumentTwoPhotosCancelled()
    {
        Session s("fr");
        s.offerPhoto(QStringLiteral("face.png"));
        s.dialogs.opens.push_back(QString()); // the side photo: cancelled
        EditorScreen* editor = createFromHome(*s.app, DesignKind::monument);
        QVERIFY(editor && editor->preview());
        PanelView* panel = editor->panel();
        clickChip(panel, "mode", QStringLiteral("twoPhotos"));
        QCOMPARE(s.dialogs.openCalls, 2);
        QTRY_COMPARE(rowLabels(panel, "photo_row_2"),
                     QStringList{QString::fromStdString(Tr("fr")("mon_side_choose"))});
        QCOMPARE(MonumentParams::fromJson(editor->session().design().params).mode, MonumentMode::twoPhotos);
        QVERIFY(editor->session().design().image2.empty());
        QVERIFY(editor->exportButton()->isEnabled()); // the front photo alone still builds
        // The row's button asks again.
        QWidget* row = panel->widgetFor("photo_row_2");
        QTest::mouseClick(row->findChild<SecondaryButton*>(), Qt::LeftButton);
        QCOMPARE(s.dialogs.openCalls, 3);
    }

    // A picture dropped on the editor becomes the first photo of the kinds
    // that take one and is refused by the others.
    void dropOnTheEditor_data()
    {
        QTest::addColumn<DesignKind>("kind");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("figure") << DesignKind::figure << true;
        QTest::newRow("monument") << DesignKind::monument << true;
        QTest::newRow("lamp") << DesignKind::lamp << false;
        QTest::newRow("fixture") << DesignKind::fixture << false;
    }
    void dropOnTheEditor()
    {
        QFETCH(DesignKind, kind);
        QFETCH(bool, accepted);
        const std::string photo = accepted ? "old.png" : "";
        Session s("en", {{"designs", Json::array({designJson("d1", kind, "Mine", photo)})}});
        s.home.writePhoto(QStringLiteral("old.png")); // read when the editor opens
        s.app->top<HomeScreen>()->open("d1");
        auto* editor = s.app->top<EditorScreen>();
        QVERIFY(editor);
        QTRY_VERIFY_WITH_TIMEOUT(editor->preview(), 30000);
        const Json before = editor->session().design().toJson();

        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(writeTowerPhoto(s.outside, QStringLiteral("dropped.png"), 210, 330))});
        const QPoint at = editor->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(editor, &enter);
        QCOMPARE(enter.isAccepted(), accepted);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(editor, &drop);
        if (!accepted) {
            QTest::qWait(200);
            QVERIFY(editor->session().design().toJson() == before);
            QVERIFY(!editor->session().dirty());
            return;
        }
        QTRY_VERIFY(editor->session().design().image != "old.png");
        QTRY_COMPARE(editor->session().photo(PhotoSlot::front)->w(), 210);
        QVERIFY(editor->session().dirty());
        QVERIFY(previewed(editor));
        QVERIFY(editor->controller().undo()); // one step back to the stored photo
        QCOMPARE(editor->session().design().image, std::string("old.png"));
    }

    // Fixtures: one file per part, named in the interface language, the
    // tube's copies in its name; as many parts as the report lists.
    void fixtureFromHomeToFiles_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("parts"); // the file name endings, in the report's order
        QTest::newRow("floor, de") << QStringLiteral("de") << QStringLiteral("floor")
                                   << QStringList{QStringLiteral("_Fuss"), QStringLiteral("_Rohr"), QStringLiteral("_Kopf")};
        QTest::newRow("ceiling, fr") << QStringLiteral("fr") << QStringLiteral("ceiling")
                                     << QStringList{QStringLiteral("_Plaque_de_plafond"), QStringLiteral("_Rosace")};
    }
    void fixtureFromHomeToFiles()
    {
        QFETCH(QString, language);
        QFETCH(QString, type);
        QFETCH(QStringList, parts);
        const std::string lang = language.toStdString();
        const Tr tr(lang);
        Session s(lang);
        s.dialogs.folders.push_back(s.outside.path());
        EditorScreen* editor = createFromHome(*s.app, DesignKind::fixture);
        QVERIFY(editor && editor->preview());
        PanelView* panel = editor->panel();

        const bool floor = type == QStringLiteral("floor");
        if (floor) {
            dragSlider(sliderOf(editor, "height"), 1500);
            clickSlider(sliderOf(editor, "printerZ"), 200);
            // A base wider than the bed is only warned about.
            clickSlider(sliderOf(editor, "bed"), 150);
            QTRY_VERIFY(panel->widgetFor("warning_fx_base_too_wide"));
            clickSlider(sliderOf(editor, "bed"), 250);
            QTRY_VERIFY(!panel->widgetFor("warning_fx_base_too_wide"));
        } else {
            clickChip(panel, "type", type);
            QTRY_VERIFY(sliderOf(editor, "canopyD"));
            QVERIFY(!sliderOf(editor, "height"));
            dragSlider(sliderOf(editor, "canopyD"), 130);
            clickSlider(sliderOf(editor, "clearance"), 0.52);
        }
        QVERIFY(previewed(editor));
        const FixtureParams p = FixtureParams::fromJson(editor->session().design().params);
        const FixturePlan plan = planFixture(p);
        QCOMPARE(QString::fromLatin1(fixtureTypeName(p.type)), type);
        if (floor) {
            QCOMPARE(std::fmod(p.height, 10.0), 0.0);
            QVERIFY2(std::abs(p.height - 1500) <= 20, qPrintable(QString::number(p.height)));
            QCOMPARE(std::fmod(p.printerZ, 5.0), 0.0);
            QVERIFY(plan.sections >= 2);
        } else {
            QVERIFY2(std::abs(p.canopyD - 130) <= 2, qPrintable(QString::number(p.canopyD)));
            QVERIFY2(std::abs(p.clearance - 0.5) < 1e-9 || std::abs(p.clearance - 0.55) < 1e-9,
                     qPrintable(QString::number(p.clearance)));
        }

        exportNamed(editor, QStringLiteral("Salon"));
        QCOMPARE(s.dialogs.folderCalls, 1);
        QCOMPARE(s.dialogs.saveCalls, 0);
        const QStringList files = stlFiles(s.outside.path());
        QCOMPARE(files.size(), parts.size());
        const QStringList lines = doneLines(editor);
        QVERIFY2(lines.contains(plain(tr("export_parts", {{"n", std::to_string(parts.size())}}))),
                 qPrintable(lines.join(QLatin1Char('|'))));
        const QStringList partLines = lines.filter(QRegularExpression(QStringLiteral("^• ")));
        QCOMPARE(partLines.size(), parts.size());
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const bool pole = parts[i] == QStringLiteral("_Rohr");
            const QString file = QStringLiteral("Salon") + parts[i]
                                 + (pole ? QStringLiteral("_x%1").arg(plan.sections) : QString()) + QStringLiteral(".stl");
            QVERIFY2(files.contains(file), qPrintable(files.join(QLatin1Char(' '))));
            const Mesh mesh = checkedSolid(s.outside.filePath(file));
            QVERIFY2(!mesh.empty(), qPrintable(file));
            // The report's line for this part: its name and size as written.
            const QString size = QStringLiteral("%1 × %2 × %3 mm")
                                     .arg(std::lround(extent(mesh, 0)))
                                     .arg(std::lround(extent(mesh, 1)))
                                     .arg(std::lround(extent(mesh, 2)));
            QVERIFY2(partLines[i].contains(size), qPrintable(partLines[i] + QStringLiteral(" / ") + size));
            QCOMPARE(partLines[i].contains(QStringLiteral(" — ")), pole);
            if (pole)
                QVERIFY(partLines[i].endsWith(plain(tr("print_copies", {{"n", std::to_string(plan.sections)}}))));
            if (!floor && parts[i] == QStringLiteral("_Rosace")) {
                QVERIFY(std::abs(extent(mesh, 0) - p.canopyD) < 0.5);
                QVERIFY(std::abs(extent(mesh, 2) - plan.canopyHeight) < 0.5);
            }
        }
        if (floor) {
            // The size line over the preview is the plan's, as built.
            const auto size = fixtureSize(p, plan);
            QCOMPARE(editor->sizeLine()->text(), QStringLiteral("%1 × %1 × %2 mm")
                                                     .arg(std::lround(size[0]))
                                                     .arg(std::lround(size[2])));
        }
    }
};

QTEST_MAIN(KindsEndToEndTest)
#include "kinds_e2e_test.moc"
