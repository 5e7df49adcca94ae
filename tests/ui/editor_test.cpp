// The editor end to end on a real library, real photo files, real decoding
// and real build jobs, driven offscreen: the lithophane from the home screen
// to the exported file, the preview's timing rules, saving, leaving, undo,
// dropping a photo and the lithophane panel's rows.
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <future>
#include <semaphore>
#include <stdexcept>

#include "app/export_report.h"
#include "core/kinds/litho.h"
#include "support/held_export.h"
#include "support/solid_check.h"
#include "support/stl_read.h"
#include "ui/app_scope.h"
#include "ui/screens/crop_screen.h"
#include "ui/screens/editor/editor_panels.h"
#include "ui/screens/editor/editor_screen.h"
#include "ui/screens/home/home_screen.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/navigator.h"
#include "ui/shell/scaffold.h"
#include "ui/widgets/button.h"
#include "ui/widgets/chip.h"
#include "ui/widgets/chip_selector.h"
#include "ui/widgets/crop_area.h"
#include "ui/widgets/param_slider.h"
#include "ui/widgets/progress_panel.h"
#include "ui/widgets/toggle_row.h"
#include "ui/widgets/viewer3d.h"
#include "ui_support.h"

using namespace vt;
using namespace vt::test;

Q_DECLARE_METATYPE(vt::DesignKind)

namespace {

// A photo outside the library, as a user would pick it: a dark square on white.
QString writeOutsidePhoto(const QTemporaryDir& dir, const QString& name, int w = 400, int h = 300)
{
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int y = h / 4; y < 3 * h / 4; ++y)
        for (int x = w / 4; x < 3 * w / 4; ++x)
            picture.setPixel(x, y, qRgb(40, 40, 40));
    const QString path = dir.filePath(name);
    picture.save(path);
    return path;
}

VtDialog* openDialogOf(QWidget* window)
{
    for (VtDialog* d : window->findChildren<VtDialog*>())
        if (d->isVisible())
            return d;
    return nullptr;
}

void answerDialog(VtDialog* dialog, int choice)
{
    QVERIFY(dialog);
    QPointer<VtDialog> alive(dialog);
    dialog->answer(choice);
    QTRY_VERIFY(alive.isNull() || !alive->isVisible());
}

// A preview job that answers at once with the width it was asked for in its bounds.
PreviewData markedPreview(const BuildRequest& request)
{
    PreviewData data;
    const double width = request.params.value("width", 0.0);
    data.bounds = {0, 0, 0, float(width), 2, 3};
    return data;
}

// The build request the last packageJob was given.
BuildRequest lastExport;

// Writes what a 3MF export of a floor lamp writes: one package holding its
// three parts, each part named by it.
ExportResult packageJob(const BuildRequest& request)
{
    lastExport = request;
    const std::string file = request.base + ".3mf";
    const std::string path = request.dir + "/" + file;
    QFile out(QString::fromStdString(path));
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error(path + ": cannot write");
    out.write("PK\x03\x04 the parts");
    ExportResult result;
    result.bytes = std::uint64_t(out.size());
    for (const char* key : {"base", "pole", "head"})
        result.parts.push_back({path, file, key, std::string(key) == "pole" ? 3 : 1, {-5, -5, 0, 5, 5, 40}});
    return result;
}

std::vector<std::string> photoFiles(const UiHome& home)
{
    std::vector<std::string> out;
    for (const QString& f : QDir(home.photos()).entryList(QDir::Files, QDir::Name))
        out.push_back(f.toStdString());
    return out;
}

ParamSlider* slider(EditorScreen* editor, const std::string& key)
{
    return qobject_cast<ParamSlider*>(editor->panel()->widgetFor(key));
}

// A preview job that answers at once with the width of the photo it was
// given (the cropped photo) in its bounds.
PreviewData photoWidthPreview(const BuildRequest& request)
{
    PreviewData data;
    data.bounds = {0, 0, 0, float(request.pixels ? request.pixels->w() : 0), 2, 3};
    return data;
}

bool near(const CropRect& a, const CropRect& b)
{
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::abs(a[i] - b[i]) > 1e-9)
            return false;
    return true;
}

QString show(const CropRect& r)
{
    return QStringLiteral("[%1, %2, %3, %4]").arg(r[0]).arg(r[1]).arg(r[2]).arg(r[3]);
}

// The button of a panel row (a row of buttons) that reads `label`.
QAbstractButton* rowButton(EditorScreen* editor, const std::string& row, const QString& label)
{
    QWidget* widget = editor->panel()->widgetFor(row);
    if (!widget)
        return nullptr;
    for (auto* button : widget->findChildren<QAbstractButton*>())
        if (button->text() == label)
            return button;
    return nullptr;
}

// The library of most tests here: lithophane "d1" with photo "p.png".
void storeOneLithophane(UiHome& home)
{
    home.writePhoto(QStringLiteral("p.png"));
    home.store({{"designs", Json::array({designJson("d1", DesignKind::litho, "Lit", "p.png")})}});
}

// Opens a stored design in the editor and waits for its first preview.
EditorScreen* openStored(UiApp& app, const std::string& id, PreviewFeed::Job job = {})
{
    const Design* stored = app.state->designById(id);
    auto* editor = new EditorScreen(app.scope(), stored->clone(), false);
    if (job)
        editor->controller().setPreviewJob(std::move(job));
    QSignalSpy shown(editor, &EditorScreen::previewShown);
    app.nav()->push(editor);
    if (!shown.wait(20000))
        qWarning("no first preview");
    return editor;
}

// A file a user may pick as a photo that holds no picture.
QString writeJunkPhoto(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("these bytes are no picture at all") < 0)
        qWarning("cannot write %s", qPrintable(path));
    return path;
}

// The colour a widget paints at `at`, drawn alone (on transparency).
QColor paintedAt(QWidget* widget, QPoint at)
{
    return widget->grab().toImage().pixelColor(at);
}

// The export button's fill, sampled left of its icon and label.
QColor exportFill(EditorScreen* editor)
{
    PrimaryButton* button = editor->exportButton();
    return paintedAt(button, QPoint(10, button->height() / 2));
}

QString snackText(UiApp& app)
{
    return app.nav()->snackBar()->text();
}

QString en(const char* key)
{
    return QString::fromStdString(Tr("en")(key));
}

// For a person to look at: the window (with `dialog` over it, dimmed
// behind) written as <name>.png to $VITRELLE_SHOTS_DIR, when that is set.
void shoot(QWidget* window, const QString& name, QWidget* dialog = nullptr)
{
    const QString dir = qEnvironmentVariable("VITRELLE_SHOTS_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QImage image(window->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    window->render(&image);
    if (dialog) {
        QImage front(dialog->size(), QImage::Format_ARGB32_Premultiplied);
        front.fill(Qt::black);
        dialog->render(&front);
        QPainter painter(&image);
        painter.fillRect(image.rect(), QColor(0, 0, 0, 110));
        painter.drawImage(QPoint((window->width() - dialog->width()) / 2, (window->height() - dialog->height()) / 2),
                          front);
    }
    image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

class EditorTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { setUpToolkit(); }

    // New lithophane -> photo -> automatic crop -> slider -> save with a name
    // -> export -> the file handed over -> the done dialog; the file on disk
    // is a closed solid.
    void lithophaneFromHomeToFile()
    {
        UiHome home;
        QTemporaryDir outside;
        ScriptedDialogs dialogs;
        dialogs.opens.push_back(writeOutsidePhoto(outside, QStringLiteral("cat.jpg")));
        const QString target = outside.filePath(QStringLiteral("mine"));
        dialogs.saves.push_back(target);
        UiApp app(home, "en", true, &dialogs);
        auto* homeScreen = app.top<HomeScreen>();
        QVERIFY(homeScreen);
        homeScreen->newDesign(DesignKind::litho);
        auto* editor = app.top<EditorScreen>();
        QVERIFY(editor);
        QSignalSpy shown(editor, &EditorScreen::previewShown);
        QVERIFY(shown.wait(20000));
        QCOMPARE(dialogs.openCalls, 1);
        QVERIFY(editor->session().pixels(PhotoSlot::front).has_value());
        QVERIFY(editor->session().design().crop != kFullFrame); // the white margins were cut away
        QCOMPARE(app.nav()->snackBar()->text(), QString::fromStdString(Tr("en")("crop_auto_done")));
        QVERIFY(editor->sizeLine()->isVisible());
        QVERIFY(editor->exportButton()->isEnabled());

        QTRY_VERIFY(slider(editor, "width"));
        slider(editor, "width")->moveTo(80.4);
        QVERIFY(shown.wait(20000));
        QCOMPARE(LithoParams::fromJson(editor->session().design().params).width, 80.0);
        QVERIFY(editor->session().dirty());

        QSignalSpy finished(editor, &EditorScreen::exportFinished);
        editor->controller().exportDesign(); // new: asks for the name first
        VtDialog* nameDialog = editor->openDialogBox();
        QVERIFY(nameDialog && nameDialog->field());
        QCOMPARE(nameDialog->field()->text(), QStringLiteral("Lithophane 1"));
        nameDialog->field()->setText(QStringLiteral("  Cat  "));
        answerDialog(nameDialog, 1);
        QVERIFY(finished.wait(60000));
        QVERIFY(!editor->session().dirty());
        QCOMPARE(app.state->designs().size(), std::size_t(1));
        QCOMPARE(app.state->designs().front().name, std::string("Cat"));
        QCOMPARE(dialogs.suggestedName, QStringLiteral("Cat.stl"));

        const QString file = target + QStringLiteral(".stl");
        QVERIFY(QFileInfo::exists(file));
        const Mesh mesh = readStl(file.toStdString());
        const auto closed = isClosedSolid(mesh);
        QVERIFY2(bool(closed), closed.message());
        VtDialog* done = editor->openDialogBox();
        QVERIFY(done && done->isVisible());
        QCOMPARE(done->paragraphs().front()->text(), file);
        QCOMPARE(done->paragraphs().at(done->paragraphs().size() - 2)->text(), QStringLiteral("Printing tips"));
        // Enter closes it: "Got it" has the focus, not a button that opens something.
        QCOMPARE(done->focusWidget(), done->findChild<QWidget*>(QStringLiteral("choice3")));
        answerDialog(done, 3);
    }

    void cancellingTheFirstPhotoClosesTheEditorUntouched()
    {
        UiHome home;
        home.store({{"designs", Json::array({designJson("d1", DesignKind::lamp, "Lamp")})}});
        ScriptedDialogs dialogs; // cancels
        UiApp app(home, "en", true, &dialogs);
        const Json before = app.state->toJson();
        app.top<HomeScreen>()->newDesign(DesignKind::litho);
        QPointer<EditorScreen> editor = app.top<EditorScreen>();
        QVERIFY(editor);
        QTRY_VERIFY(editor.isNull());
        QCOMPARE(dialogs.openCalls, 1);
        QVERIFY(app.top<HomeScreen>());
        QVERIFY(app.state->toJson() == before);
        QVERIFY(photoFiles(home).empty());
    }

    // A photo chosen while editing is named in the store before it is
    // copied. One the editor deletes on "discard" is taken off at once; one
    // left when the run ends without saving it (here the window goes without
    // being asked, as when the program is killed) stays named, and the next
    // start of the window removes it.
    void unsavedPhotoCopiesGoAtTheNextStart()
    {
        UiHome home;
        home.writePhoto(QStringLiteral("saved.png"));
        home.store({{"designs", Json::array({designJson("d1", DesignKind::litho, "Lit", "saved.png")})}});
        QTemporaryDir outside;
        ScriptedDialogs dialogs;
        dialogs.opens.push_back(writeOutsidePhoto(outside, QStringLiteral("a.jpg")));
        dialogs.opens.push_back(writeOutsidePhoto(outside, QStringLiteral("b.jpg")));
        const auto named = [&home] {
            const QVariant value =
                QSettings(home.storePath(), QSettings::IniFormat).value(QLatin1String(kUnsavedPhotosKey));
            std::vector<std::string> names;
            const Json list = Json::parse(value.toString().toStdString(), nullptr, false);
            if (list.is_array())
                for (const Json& item : list)
                    names.push_back(item.get<std::string>());
            return names;
        };
        // The chosen copy's name; empty when none came.
        const auto choose = [](EditorScreen* editor) {
            EditorController& controller = editor->controller();
            const std::string before = controller.session().photoName(PhotoSlot::front);
            controller.choosePhoto(PhotoSlot::front);
            const auto changed = [&] { return controller.session().photoName(PhotoSlot::front) != before; };
            return QTest::qWaitFor(changed, 10000) ? controller.session().photoName(PhotoSlot::front) : std::string();
        };
        std::string left;
        {
            UiApp app(home, "en", true, &dialogs);
            EditorScreen* editor = openStored(app, "d1", &markedPreview);
            const std::string discarded = choose(editor);
            QVERIFY(!discarded.empty());
            QCOMPARE(named(), std::vector<std::string>{discarded});
            QPointer<EditorScreen> alive(editor);
            editor->requestBack();
            answerDialog(editor->openDialogBox(), 1); // discard
            QTRY_VERIFY(alive.isNull());
            app.state->waitForSaves();
            QCOMPARE(named(), std::vector<std::string>{});

            left = choose(openStored(app, "d1", &markedPreview));
            QVERIFY(!left.empty());
            QCOMPARE(photoFiles(home), (std::vector<std::string>{left, "saved.png"}));
        }
        QCOMPARE(named(), std::vector<std::string>{left});

        const std::unique_ptr<AppState> state = AppState::load(home.storePath(), "en");
        AppOptions options;
        options.documentsFolder = home.documents();
        options.fileDialogs = &dialogs;
        options.skipSplash = true;
        options.removeUnsavedPhotoCopies = true;
        {
            VitrelleApp window(*state, options);
            QTRY_COMPARE(photoFiles(home), std::vector<std::string>{"saved.png"});
        }
        state->waitForSaves();
        QCOMPARE(named(), std::vector<std::string>{});
        QCOMPARE(state->designById("d1")->image, std::string("saved.png"));
    }

    void leaveGuardStaysSavesOrLeaves()
    {
        UiHome home;
        storeOneLithophane(home);
        UiApp app(home);
        EditorScreen* editor = openStored(app, "d1", &markedPreview);
        QTRY_VERIFY(slider(editor, "tMin"));
        // Clean: leaves at once.
        QVERIFY(!editor->session().dirty());
        slider(editor, "tMin")->moveTo(0.84);
        QCOMPARE(LithoParams::fromJson(editor->session().design().params).tMin, 0.8);
        QPointer<EditorScreen> alive(editor);
        editor->requestBack();
        answerDialog(editor->openDialogBox(), 0); // closed any other way: stay
        QVERIFY(alive);
        editor->requestBack();
        answerDialog(editor->openDialogBox(), 2); // save: a named design is not asked its name
        QTRY_VERIFY(alive.isNull());
        QCOMPARE(LithoParams::fromJson(app.state->designById("d1")->params).tMin, 0.8);
    }

    void defaultNamesCountTheKind()
    {
        UiHome home;
        home.store({{"designs", Json::array({designJson("a", DesignKind::litho, "A"),
                                             designJson("b", DesignKind::lamp, "B"),
                                             designJson("c", DesignKind::litho, "C")})}});
        UiApp app(home);
        auto* editor = new EditorScreen(app.scope(), Design("n1", DesignKind::litho), true);
        editor->controller().setPreviewJob(&markedPreview);
        QCOMPARE(editor->controller().defaultName(), QStringLiteral("Lithophane 3"));
        app.nav()->push(editor);
        // The save button on a new design asks; only spaces saves the default name.
        editor->controller().save(false);
        QVERIFY(editor->openDialogBox());
        QCOMPARE(editor->openDialogBox()->field()->text(), QStringLiteral("Lithophane 3"));
        editor->openDialogBox()->field()->setText(QStringLiteral("   "));
        answerDialog(editor->openDialogBox(), 1);
        QTRY_VERIFY(app.state->designById("n1"));
        QCOMPARE(app.state->designById("n1")->name, std::string("Lithophane 3"));
        delete editor->openDialogBox();
    }

    // One history step per finished drag; undo and redo restore the
    // parameters; saving keeps the history.
    void undoRedoStepsAreWholeDrags()
    {
        UiHome home;
        storeOneLithophane(home);
        UiApp app(home);
        EditorScreen* editor = openStored(app, "d1", &markedPreview);
        QTRY_VERIFY(slider(editor, "width"));
        const double start = LithoParams::fromJson(editor->session().design().params).width;
        const auto drag = [&](std::initializer_list<double> values) {
            ParamSlider* s = slider(editor, "width");
            for (double v : values) {
                slider(editor, "width")->moveTo(v);
                QCoreApplication::processEvents();
                QCOMPARE(slider(editor, "width"), s); // the dragged slider is never replaced
            }
            QTest::mouseRelease(s, Qt::LeftButton, {}, s->rect().center());
        };
        drag({130, 140, 150});
        drag({200, 210});
        QCOMPARE(LithoParams::fromJson(editor->session().design().params).width, 210.0);
        editor->controller().save(false);
        QVERIFY(!editor->session().dirty());
        QVERIFY(editor->controller().undo());
        QCOMPARE(LithoParams::fromJson(editor->session().design().params).width, 150.0);
        QVERIFY(editor->session().dirty());
        QVERIFY(editor->controller().undo());
        QCOMPARE(LithoParams::fromJson(editor->session().design().params).width, start);
        QVERIFY(!editor->controller().undo());
        QVERIFY(editor->controller().redo());
        QVERIFY(editor->controller().redo());
        QCOMPARE(LithoParams::fromJson(editor->session().design().params).width, 210.0);
        QVERIFY(!editor->session().dirty()); // back where it was saved
        QVERIFY(!editor->controller().redo());
        // The keys work as well.
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(LithoParams::fromJson(editor->session().design().params).width, 150.0);
        QTest::keyClick(editor, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(LithoParams::fromJson(editor->session().design().params).width, 210.0);
    }

    // While a slider of the panel is held, previews are drawn as during a
    // drag of the view; letting go draws in full again. A drag of the view
    // itself is the view's own.
    void holdingAPanelControlReducesThePreviewFrames()
    {
        UiHome home;
        storeOneLithophane(home);
        UiApp app(home);
        EditorScreen* editor = openStored(app, "d1", &markedPreview);
        QTRY_VERIFY(slider(editor, "width"));
        ParamSlider* width = slider(editor, "width");
        const QPoint on = width->trackRect().center().toPoint();
        QTest::mousePress(width, Qt::LeftButton, {}, on);
        QVERIFY(editor->viewer()->heldElsewhere());
        QTest::mouseMove(width, on + QPoint(30, 0));
        QVERIFY(editor->viewer()->heldElsewhere());
        QTest::mouseRelease(width, Qt::LeftButton, {}, on + QPoint(30, 0));
        QVERIFY(!editor->viewer()->heldElsewhere());

        const QPoint middle = editor->viewer()->rect().center();
        QTest::mousePress(editor->viewer(), Qt::LeftButton, {}, middle);
        QVERIFY(!editor->viewer()->heldElsewhere());
        QTest::mouseRelease(editor->viewer(), Qt::LeftButton, {}, middle);
    }

    // From the lithophane editor through the photo row's crop button to the
    // crop screen and back. Done hands the moved frame over: the editor crops
    // its photo again, builds a new preview, and undo brings the old frame
    // back. Leaving any other way changes nothing and leaves the editor clean.
    void cropScreenRoundTrip_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("taken");
        QTest::newRow("done") << QStringLiteral("done") << true;
        QTest::newRow("back button") << QStringLiteral("back") << false;
        QTest::newRow("escape") << QStringLiteral("escape") << false;
    }
    void cropScreenRoundTrip()
    {
        QFETCH(QString, way);
        QFETCH(bool, taken);
        UiHome home;
        home.writePhoto(QStringLiteral("p.png"), 400, 200);
        Json design = designJson("d1", DesignKind::litho, "Lit", "p.png");
        const CropRect before{0.1, 0.1, 0.9, 0.9};
        design["crop"] = Json::array({before[0], before[1], before[2], before[3]});
        home.store({{"designs", Json::array({design})}});
        UiApp app(home);
        EditorScreen* editor = openStored(app, "d1", &photoWidthPreview);
        QVERIFY(near(editor->session().design().crop, before));
        const int widthBefore = editor->session().pixels(PhotoSlot::front)->w();
        QCOMPARE(double(editor->preview()->bounds[3]), double(widthBefore));
        QVERIFY(!editor->session().dirty());

        QTRY_VERIFY(rowButton(editor, "photo_row", QStringLiteral("Crop")));
        QTest::mouseClick(rowButton(editor, "photo_row", QStringLiteral("Crop")), Qt::LeftButton);
        auto* crop = app.top<CropScreen>();
        QVERIFY(crop);
        QVERIFY(near(crop->rectangle(), before));
        // The frame from the keyboard: 3 % to the right, the bottom edge 5 % up.
        QTRY_COMPARE(QApplication::focusWidget(), crop->area());
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(crop->area(), Qt::Key_Right);
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(crop->area(), Qt::Key_Up, Qt::ShiftModifier);
        const CropRect moved{0.13, 0.1, 0.93, 0.85};
        QVERIFY2(near(crop->rectangle(), moved), qPrintable(show(crop->rectangle())));

        QSignalSpy shown(editor, &EditorScreen::previewShown);
        const quint64 generation = editor->generation();
        if (way == QLatin1String("done"))
            QTest::mouseClick(crop->doneButton(), Qt::LeftButton);
        else if (way == QLatin1String("back"))
            QTest::mouseClick(crop->scaffold()->backButton(), Qt::LeftButton);
        else
            QTest::keyClick(app.window.get(), Qt::Key_Escape);
        QTRY_COMPARE(app.top<EditorScreen>(), editor);

        if (!taken) {
            QTest::qWait(2 * EditorScreen::kPreviewDelayMs);
            QVERIFY2(near(editor->session().design().crop, before), qPrintable(show(editor->session().design().crop)));
            QCOMPARE(editor->session().pixels(PhotoSlot::front)->w(), widthBefore);
            QCOMPARE(editor->generation(), generation);
            QVERIFY(!editor->session().dirty());
            QVERIFY(!editor->session().canUndo());
            return;
        }
        QVERIFY(shown.wait(10000));
        QVERIFY2(near(editor->session().design().crop, moved), qPrintable(show(editor->session().design().crop)));
        const int widthMoved = editor->session().pixels(PhotoSlot::front)->w();
        QVERIFY2(std::abs(widthMoved - 0.8 * 400) <= 1, qPrintable(QString::number(widthMoved)));
        QCOMPARE(editor->session().pixels(PhotoSlot::front)->h(), int(std::lround(0.75 * 200)));
        QCOMPARE(double(editor->preview()->bounds[3]), double(widthMoved));
        QVERIFY(editor->session().dirty());

        QVERIFY(editor->controller().undo());
        QVERIFY(near(editor->session().design().crop, before));
        QVERIFY(shown.wait(10000));
        QCOMPARE(editor->session().pixels(PhotoSlot::front)->w(), widthBefore);
        QCOMPARE(double(editor->preview()->bounds[3]), double(widthBefore));
        QVERIFY(!editor->session().dirty()); // as stored
        QVERIFY(editor->controller().redo());
        QVERIFY(near(editor->session().design().crop, moved));
    }

    // An image file dropped on the editor becomes its first photo.
    void droppedImageReplacesTheFirstPhoto()
    {
        UiHome home;
        storeOneLithophane(home);
        QTemporaryDir outside;
        const QString dropped = writeOutsidePhoto(outside, QStringLiteral("drop.png"), 240, 240);
        UiApp app(home);
        EditorScreen* editor = openStored(app, "d1", &markedPreview);
        QSignalSpy shown(editor, &EditorScreen::previewShown);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(dropped)});
        const QPoint at = editor->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(editor, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(editor, &drop);
        QVERIFY(shown.wait(10000));
        QVERIFY(editor->session().design().image != "p.png");
        QVERIFY(QString::fromStdString(editor->session().design().image).endsWith(QStringLiteral(".png")));
        QCOMPARE(editor->session().photo(PhotoSlot::front)->w(), 240);
        QVERIFY(editor->session().dirty());
        // The saved photo is still the library's.
        QVERIFY(QFileInfo::exists(home.photos() + QStringLiteral("/p.png")));
    }

    // A picture dropped on a kind card that takes photos starts a design of
    // that kind with it; other cards and other files refuse the drop.
    void dropOnAKindCard_data()
    {
        QTest::addColumn<DesignKind>("kind");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("litho, png") << DesignKind::litho << QStringLiteral("a.png") << true;
        QTest::newRow("figure, jpg") << DesignKind::figure << QStringLiteral("a.JPG") << true;
        QTest::newRow("monument, png") << DesignKind::monument << QStringLiteral("a.png") << true;
        QTest::newRow("lamp") << DesignKind::lamp << QStringLiteral("a.png") << false;
        QTest::newRow("fixture") << DesignKind::fixture << QStringLiteral("a.png") << false;
        QTest::newRow("litho, text file") << DesignKind::litho << QStringLiteral("a.txt") << false;
    }
    void dropOnAKindCard()
    {
        QFETCH(DesignKind, kind);
        QFETCH(QString, file);
        QFETCH(bool, accepted);
        UiHome home;
        QTemporaryDir outside;
        const QString path = writeOutsidePhoto(outside, QStringLiteral("x.png"));
        QFile::rename(path, outside.filePath(file));
        ScriptedDialogs dialogs;
        UiApp app(home, "en", true, &dialogs);
        KindCard* target = nullptr;
        for (KindCard* c : app.top<HomeScreen>()->kindCards())
            if (c->kind() == kind)
                target = c;
        QVERIFY(target);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(outside.filePath(file))});
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &enter);
        QCOMPARE(enter.isAccepted(), accepted);
        if (!accepted)
            return;
        QDropEvent drop(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &drop);
        auto* editor = app.top<EditorScreen>();
        QVERIFY(editor);
        QCOMPARE(editor->session().design().kind, target->kind());
        QTRY_VERIFY(editor->session().photo(PhotoSlot::front).has_value());
        QCOMPARE(dialogs.openCalls, 0); // nothing was asked
        QVERIFY(!editor->session().design().image.empty());
    }

    // The panel reads the design, the language and the photos, nothing else:
    // a preview arriving or the lit switch leaves it as it is.
    void panelIsBuiltAgainOnlyWhenTheDesignChanges()
    {
        UiHome home;
        home.writePhoto(QStringLiteral("p.png"));
        home.store({{"designs", Json::array({designJson("d1", DesignKind::litho, "Lit", "p.png")})}});
        UiApp app(home);
        EditorScreen* editor = openStored(app, "d1", &markedPreview);
        QSignalSpy shown(editor, &EditorScreen::previewShown);
        QTRY_VERIFY(slider(editor, "width"));
        // A value no build of the panel would show marks the widget.
        const auto mark = [&] {
            ParamSlider::Spec spec = slider(editor, "width")->spec();
            spec.value = spec.maximum;
            slider(editor, "width")->setSpec(spec);
        };
        const double width = LithoParams::fromJson(editor->session().design().params).width;
        QVERIFY(width < slider(editor, "width")->spec().maximum);
        Json params = editor->session().design().params;
        params["tMin"] = 1.2;
        editor->controller().setParams(params);
        QTRY_COMPARE(slider(editor, "tMin")->shownValue(), 1.2);
        mark();
        QVERIFY(shown.wait(20000));
        editor->setLit(true);
        QTest::qWait(50);
        QCOMPARE(slider(editor, "width")->shownValue(), slider(editor, "width")->spec().maximum);
        params["tMin"] = 1.0;
        editor->controller().setParams(params);
        QTRY_COMPARE(slider(editor, "width")->shownValue(), width);
    }

    void lithophaneToneChipsReachThePreviewWithTheFilament()
    {
        UiHome home;
        home.writePhoto(QStringLiteral("p.png"));
        home.store({{"language", "fr"},
                    {kLightPerMmKey, 0.3},
                    {"designs", Json::array({designJson("d1", DesignKind::litho, "Lit", "p.png")})}});
        UiApp app(home, "fr");
        auto asked = std::make_shared<std::vector<BuildRequest>>();
        EditorScreen* editor = openStored(app, "d1", [asked](const BuildRequest& r) {
            asked->push_back(r);
            return markedPreview(r);
        });
        PanelView* panel = editor->panel();
        auto* models = qobject_cast<ChipSelector*>(panel->widgetFor("toneModel"));
        QVERIFY(models);
        QCOMPARE(models->current(), QStringLiteral("linear"));
        QStringList labels;
        for (Chip* chip : models->chips())
            labels << chip->text();
        QCOMPARE(labels, (QStringList{QStringLiteral("Paliers réguliers"), QStringLiteral("Adapté au filament")}));
        auto* hint = qobject_cast<QLabel*>(panel->widgetFor("tone_hint"));
        QVERIFY(hint);
        QCOMPARE(hint->accessibleName(), qs(Tr("fr")("tone_hint")));
        QVERIFY(!asked->empty());
        QCOMPARE(asked->back().lightPerMm, 0.3);

        // By keyboard: the chip that has the focus is chosen with the space bar.
        Chip* filament = models->chips().back();
        filament->setFocus(Qt::TabFocusReason);
        QTest::keyClick(filament, Qt::Key_Space);
        QTRY_COMPARE(LithoParams::fromJson(editor->session().design().params).toneModel, ToneModel::filament);
        QTRY_VERIFY(LithoParams::fromJson(asked->back().params).toneModel == ToneModel::filament);
        QCOMPARE(asked->back().lightPerMm, 0.3);
        QTRY_COMPARE(models->current(), QStringLiteral("filament"));
    }

    void lithophanePanelRows()
    {
        UiHome home;
        home.writePhoto(QStringLiteral("p.png"));
        Json params = Design::defaultParams(DesignKind::litho);
        params["shape"] = "cylinder";
        params["baseHole"] = 0;
        Json design = designJson("d1", DesignKind::litho, "Lit", "p.png");
        design["params"] = params;
        home.store({{"designs", Json::array({design})}, {"language", "de"}});
        UiApp app(home, "de");
        EditorScreen* editor = openStored(app, "d1", &markedPreview);
        PanelView* panel = editor->panel();
        QTRY_VERIFY(panel->widgetFor("cyl_base"));
        QVERIFY(!panel->widgetFor("baseHole"));
        QVERIFY(!panel->widgetFor("foot"));
        QCOMPARE(slider(editor, "width")->spec().label, QStringLiteral("Umfang"));
        QCOMPARE(slider(editor, "tMin")->valueText(), QStringLiteral("0,8 mm"));
        QCOMPARE(slider(editor, "brightness")->valueText(), QStringLiteral("0,00"));
        auto* base = qobject_cast<ToggleRow*>(panel->widgetFor("cyl_base"));
        QVERIFY(!base->value());
        base->click();
        QTRY_VERIFY(slider(editor, "baseHole"));
        QCOMPARE(LithoParams::fromJson(editor->session().design().params).baseHole, 40.0);
        QCOMPARE(slider(editor, "baseHole")->shownValue(), 40.0);
        // Cylinder to flat: the stand shows, the base hole keeps its value in the map.
        auto* shapes = qobject_cast<ChipSelector*>(panel->widgetFor("shape"));
        for (Chip* chip : shapes->chips())
            if (chip->value() == QStringLiteral("flat"))
                chip->click();
        QTRY_VERIFY(panel->widgetFor("foot"));
        QVERIFY(!panel->widgetFor("cyl_base"));
        QCOMPARE(editor->session().design().params.value("baseHole", 0.0), 40.0);
        QCOMPARE(slider(editor, "width")->spec().label, QStringLiteral("Breite"));
        QVERIFY(!panel->widgetFor("curveDeg"));
        for (Chip* chip : shapes->chips())
            if (chip->value() == QStringLiteral("curved"))
                chip->click();
        QTRY_VERIFY(panel->widgetFor("curveDeg"));
        // The information line follows the width.
        auto* info = qobject_cast<QLabel*>(panel->widgetFor("size_info"));
        const QString before = info->text();
        slider(editor, "width")->moveTo(250);
        QTRY_VERIFY(info->text() != before);
        const Pixels& pixels = *editor->session().pixels(PhotoSlot::front);
        const auto size = lithoSize(LithoParams::fromJson(editor->session().design().params), double(pixels.w()) / pixels.h());
        const Tr tr("de");
        QCOMPARE(info->text(), QString::fromStdString(tr("size_info", {{"w", formatNumber(size[0], 0, "de")},
                                                                       {"h", formatNumber(size[2], 0, "de")}})));
    }

    void sizeLineHasNoDecimals_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en") << QStringLiteral("en") << QStringLiteral("121 × 3 × 80 mm");
        QTest::newRow("de") << QStringLiteral("de") << QStringLiteral("121 × 3 × 80 mm");
    }
    void sizeLineHasNoDecimals()
    {
        QFETCH(QString, language);
        QFETCH(QString, expected);
        PreviewData data;
        data.bounds = {-60.25f, -1.5f, 0, 60.25f, 1.5f, 79.6f};
        QCOMPARE(sizeLabel(Design("d", DesignKind::litho), data, language.toStdString()), expected);
    }

    // A fixture's size is what its plan builds, whatever the preview's bounds say.
    void fixtureSizeLineComesFromThePlan()
    {
        PreviewData data;
        data.bounds = {-5, -5, 0, 5, 5, 10};
        const Design floor("f", DesignKind::fixture);
        QCOMPARE(sizeLabel(floor, data, "en"), QStringLiteral("200 × 200 × 1200 mm"));
        // A canopy lower than its thread allows is built, and shown, at the least height.
        Json params = Design::defaultParams(DesignKind::fixture);
        params["type"] = "ceiling";
        params["canopyH"] = 30.0;
        const Design ceiling("c", DesignKind::fixture, {.params = params});
        QCOMPARE(sizeLabel(ceiling, data, "en"), QStringLiteral("110 × 110 × 48 mm"));
    }

    // Side by side from 900 wide, stacked below, and back while editing.
    void layoutFollowsTheWindowWidth()
    {
        UiHome home;
        storeOneLithophane(home);
        UiApp app(home);
        EditorScreen* editor = openStored(app, "d1", &markedPreview);
        QVERIFY(editor->sideBySide());
        app.window->resize(700, 800);
        QTRY_VERIFY(!editor->sideBySide());
        QTRY_VERIFY(editor->viewer()->height() >= 220);
        QTRY_VERIFY(editor->viewer()->mapTo(editor, QPoint(0, editor->viewer()->height())).y()
                    <= editor->panel()->mapTo(editor, QPoint()).y());
        app.window->resize(1280, 720);
        QTRY_VERIFY(editor->sideBySide());
    }

    // A photo that cannot be decoded leaves no model of another photo behind:
    // the viewer is empty, the size line gone, the export and crop buttons
    // disabled, the export button faded to 30 % of its orange. Going back in
    // the history to the photo that worked brings its model and the export back.
    void unreadablePhotoLeavesNoStalePreview()
    {
        UiHome home;
        home.writePhoto(QStringLiteral("p.png"));
        writeJunkPhoto(home.photos() + QStringLiteral("/p.png"));
        home.store({{"designs", Json::array({designJson("d1", DesignKind::litho, "Lit", "p.png")})}});
        QTemporaryDir outside;
        const QString good = outside.filePath(QStringLiteral("good.png"));
        QImage picture(320, 200, QImage::Format_RGB32);
        picture.fill(QColor(200, 120, 60));
        QVERIFY(picture.save(good));
        ScriptedDialogs dialogs;
        dialogs.opens.push_back(good);
        UiApp app(home, "en", true, &dialogs);
        auto* editor = new EditorScreen(app.scope(), app.state->designById("d1")->clone(), false);
        app.nav()->push(editor);
        const QString failed = en("photo_failed") + QStringLiteral(" (") + home.photos() +
                               QStringLiteral("/p.png: not a JPEG, PNG, WebP, BMP or GIF picture that can be read)");
        QTRY_COMPARE(snackText(app), failed);

        // The saved photo is unreadable; a readable one is chosen and previewed.
        QSignalSpy shown(editor, &EditorScreen::previewShown);
        QTRY_VERIFY(rowButton(editor, "photo_row", QStringLiteral("Change the photo")));
        QTest::mouseClick(rowButton(editor, "photo_row", QStringLiteral("Change the photo")), Qt::LeftButton);
        QVERIFY(shown.wait(20000));
        const std::string chosen = editor->session().design().image;
        QVERIFY(chosen != "p.png");
        QVERIFY(editor->viewer()->data());
        QVERIFY(editor->exportButton()->isEnabled());
        const QColor orange = QColor::fromRgba(color::orange);
        QCOMPARE(exportFill(editor).rgba(), orange.rgba());

        // Back to the unreadable photo: nothing of the readable one stays.
        QVERIFY(editor->controller().undo());
        QCOMPARE(editor->session().design().image, std::string("p.png"));
        // The message of the first failure may still be up: wait for this
        // photo's own decoding to answer.
        QSignalSpy decoded(&editor->session(), &EditSession::photoChanged);
        QVERIFY(decoded.wait(20000));
        QTRY_COMPARE(snackText(app), failed);
        QTest::qWait(50);
        shoot(app.window.get(), QStringLiteral("unreadable_photo"));
        shoot(editor->exportButton(), QStringLiteral("export_button_disabled"));
        QVERIFY(!editor->session().photo(PhotoSlot::front));
        QVERIFY(!editor->preview());
        QVERIFY(!editor->viewer()->data());
        QVERIFY(!editor->busy());
        QVERIFY(!editor->sizeLine()->isVisible());
        QVERIFY(!editor->exportButton()->isEnabled());
        // As drawn over what lies under it (the corner, outside the rounded fill).
        const QColor faded = exportFill(editor);
        const QColor under = paintedAt(editor->exportButton(), QPoint(0, 0));
        const auto blend = [](int top, int below) { return 0.3 * top + 0.7 * below; };
        QVERIFY2(std::abs(faded.red() - blend(orange.red(), under.red())) <= 3
                     && std::abs(faded.green() - blend(orange.green(), under.green())) <= 3
                     && std::abs(faded.blue() - blend(orange.blue(), under.blue())) <= 3,
                 qPrintable(faded.name() + QStringLiteral(" over ") + under.name()));
        QTRY_VERIFY(rowButton(editor, "photo_row", QStringLiteral("Crop")));
        QTRY_VERIFY(!rowButton(editor, "photo_row", QStringLiteral("Crop"))->isEnabled());
        // Pressing the disabled export button starts nothing.
        QSignalSpy finished(editor, &EditorScreen::exportFinished);
        QTest::mouseClick(editor->exportButton(), Qt::LeftButton);
        QVERIFY(!editor->exporting());
        QTest::qWait(2 * EditorScreen::kPreviewDelayMs);
        QVERIFY(!editor->preview()); // no late answer of the readable photo's preview either

        // Forward again to the photo that worked: its model and the export return.
        shown.clear();
        QVERIFY(editor->controller().redo());
        QCOMPARE(editor->session().design().image, chosen);
        QVERIFY(shown.wait(20000));
        QVERIFY(editor->viewer()->data());
        QVERIFY(editor->sizeLine()->isVisible());
        QVERIFY(editor->exportButton()->isEnabled());
        QCOMPARE(exportFill(editor).rgba(), orange.rgba());
        QTRY_VERIFY(rowButton(editor, "photo_row", QStringLiteral("Crop"))->isEnabled());
        shoot(app.window.get(), QStringLiteral("unreadable_photo_undone"));
        shoot(editor->exportButton(), QStringLiteral("export_button_enabled"));
        QCOMPARE(finished.count(), 0);
    }

    // A saved design whose photo went missing after it was opened still
    // exports, from the picture the editor holds, and the done dialog says
    // so; with the photo there it says nothing of the kind.
    void exportWithoutTheOriginalPhotoSaysSo_data()
    {
        QTest::addColumn<bool>("gone");
        QTest::newRow("photo there") << false;
        QTest::newRow("photo gone") << true;
    }
    void exportWithoutTheOriginalPhotoSaysSo()
    {
        QFETCH(bool, gone);
        UiHome home;
        storeOneLithophane(home);
        QTemporaryDir outside;
        ScriptedDialogs dialogs;
        dialogs.saves = {outside.filePath(QStringLiteral("lit"))};
        UiApp app(home, "en", true, &dialogs);
        EditorScreen* editor = openStored(app, "d1");
        if (gone)
            QVERIFY(QFile::remove(home.photos() + QStringLiteral("/p.png")));
        QSignalSpy finished(editor, &EditorScreen::exportFinished);
        editor->controller().exportDesign();
        QVERIFY(finished.wait(60000));
        VtDialog* done = editor->openDialogBox();
        QVERIFY(done && done->isVisible());
        QStringList lines;
        for (const QLabel* label : done->paragraphs())
            lines << label->text();
        QCOMPARE(lines.contains(en("export_stand_in")), gone);
        QVERIFY(QFileInfo(outside.filePath(QStringLiteral("lit.stl"))).size() > 0);
        answerDialog(done, 3);
    }

    // The language changes while the file is being made: the done dialog,
    // made once it is ready, speaks the new one throughout.
    void doneDialogSpeaksTheLanguageOfTheMoment()
    {
        UiHome home;
        storeOneLithophane(home);
        QTemporaryDir outside;
        ScriptedDialogs dialogs;
        dialogs.saves = {outside.filePath(QStringLiteral("lit"))};
        UiApp app(home, "en", true, &dialogs);
        EditorScreen* editor = openStored(app, "d1");
        QSignalSpy finished(editor, &EditorScreen::exportFinished);
        editor->controller().exportDesign();
        QVERIFY(editor->exporting());
        app.state->setLanguage("de");
        QVERIFY(finished.wait(60000));
        VtDialog* done = editor->openDialogBox();
        QVERIFY(done && done->isVisible());
        const Tr de("de");
        QCOMPARE(done->windowTitle(), QString::fromStdString(de("export_done")));
        QStringList lines;
        for (const QLabel* label : done->paragraphs())
            lines << label->text();
        QVERIFY2(lines.at(1).startsWith(QStringLiteral("Größe: ")), qPrintable(lines.join(QLatin1Char('|'))));
        QCOMPARE(lines.at(lines.size() - 2), QString::fromStdString(de("tips_title")));
        QCOMPARE(lines.back(), QString::fromStdString(de("tips_litho")));
        QVERIFY(done->findChild<QAbstractButton*>(QStringLiteral("choice3")));
        QCOMPARE(done->findChild<QAbstractButton*>(QStringLiteral("choice3"))->text(), QString::fromStdString(de("ok")));
        answerDialog(done, 3);
    }

    // The done dialog reads as separate lines: where the files went (small,
    // muted), each line of the report, the slicer line, the tips' bold title
    // and the tips, each a label of its own in that order and spaced as before.
    void doneDialogIsOneLabelPerLine_data()
    {
        QTest::addColumn<int>("parts");
        QTest::addColumn<bool>("package");
        QTest::newRow("one file") << 1 << false;
        QTest::newRow("three parts") << 3 << false;
        QTest::newRow("three parts in one 3MF") << 3 << true;
    }
    void doneDialogIsOneLabelPerLine()
    {
        QFETCH(int, parts);
        QFETCH(bool, package);
        UiHome home;
        home.store({{"designs", Json::array({designJson("f1", DesignKind::fixture, "Hall")})}});
        UiApp app(home);
        EditorScreen* editor = openStored(app, "f1", &markedPreview);
        ExportResult result;
        const char* keys[] = {"base", "pole", "head"};
        for (int i = 0; i < parts; ++i) {
            const std::string file = package ? "Hall.3mf" : parts == 1 ? "Hall.stl" : "Hall_" + std::string(keys[i]) + ".stl";
            result.parts.push_back({"/tmp/x/" + file, file, keys[i], i == 1 ? 3 : 1, {-10, -10, 0, 10, 10, 40.4f}});
        }
        result.bytes = 2'000'000;
        FileOptions files;
        files.format = package ? FileFormat::threeMf : FileFormat::stl;
        const QString destination = QStringLiteral("/home/ana/Prints/Hall");
        editor->showDone(result, destination, files);
        VtDialog* done = editor->openDialogBox();
        QVERIFY(done && done->isVisible());
        QCOMPARE(done->windowTitle(), en("export_done"));
        shoot(app.window.get(), QStringLiteral("done_dialog_%1%2").arg(parts).arg(package ? QLatin1String("_3mf") : QLatin1String()), done);
        const ExportReport report = exportReport(result, DesignKind::fixture, files, Tr("en"));
        QStringList expected{destination};
        for (const std::string& line : report.lines)
            expected.push_back(QString::fromStdString(line));
        expected << QString::fromStdString(report.slicer) << QString::fromStdString(report.tipsTitle)
                 << QString::fromStdString(report.tips);
        // The package's size closes its list of parts.
        QCOMPARE(expected.size(), parts == 1 ? 5 : 4 + 1 + parts + (package ? 1 : 0));
        const std::vector<QLabel*>& labels = done->paragraphs();
        QCOMPARE(int(labels.size()), int(expected.size()));
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(labels[i]->text(), expected[i]);
            QCOMPARE(labels[i]->textFormat(), Qt::PlainText);
            QVERIFY(labels[i]->isVisible());
            QAccessibleInterface* node = accessible(labels[i]);
            QCOMPARE(node->role(), QAccessible::StaticText);
            QCOMPARE(node->text(QAccessible::Name), expected[i]);
        }
        // Read in this order: every line before the buttons, one after the other.
        QAccessibleInterface* dialogNode = accessible(done);
        int previous = -1;
        for (QLabel* label : labels) {
            const int at = dialogNode->indexOfChild(accessible(label));
            QVERIFY(at > previous);
            previous = at;
        }
        QVERIFY(previous < dialogNode->indexOfChild(accessible(done->findChild<QWidget*>(QStringLiteral("choice3")))));
        // The look: a small muted destination, body lines, a bold tips title.
        QCOMPARE(labels.front()->font().pixelSize(), VtTheme::font(TextStyle::hint).pixelSize());
        QCOMPARE(labels.front()->palette().color(QPalette::WindowText), VtTheme::textColor(TextStyle::hint));
        QCOMPARE(labels[1]->font().pixelSize(), VtTheme::font(TextStyle::body).pixelSize());
        QVERIFY(labels[labels.size() - 2]->font().weight() >= QFont::DemiBold);
        QVERIFY(labels.back()->font().weight() < QFont::DemiBold);
        const auto gapAbove = [&](std::size_t i) { return labels[i]->y() - labels[i - 1]->geometry().bottom() - 1; };
        QCOMPARE(gapAbove(1), 14);
        if (parts > 1)
            QCOMPARE(gapAbove(2), 4);
        QCOMPARE(gapAbove(labels.size() - 3), 10);
        QCOMPARE(gapAbove(labels.size() - 2), 18);
        QCOMPARE(gapAbove(labels.size() - 1), 4);
        answerDialog(done, 3);
    }

    // The export button names the format chosen in the settings, in every
    // language, and follows a change of it while the editor is open.
    void exportButtonNamesTheChosenFormat()
    {
        UiHome home;
        home.store({{"language", "fr"}, {"designs", Json::array({designJson("f1", DesignKind::fixture, "Hall")})}});
        UiApp app(home);
        EditorScreen* editor = openStored(app, "f1", &markedPreview);
        for (const std::string_view language : appLanguages) {
            app.state->setLanguage(language);
            const Tr tr(language);
            for (const FileFormat format : {FileFormat::threeMf, FileFormat::stl}) {
                app.state->setFileFormat(format);
                const QString label =
                    QString::fromStdString(tr(format == FileFormat::threeMf ? "export_3mf" : "export_stl"));
                QCOMPARE(editor->exportButton()->text(), label);
                QCOMPARE(accessible(editor->exportButton())->text(QAccessible::Name), label);
            }
        }
        QVERIFY(Tr("de")("export_3mf") != Tr("de")("export_stl"));
    }

    // With smaller files and 3MF chosen in the stored settings, the editor's
    // export asks the build for a compact mesh in a 3MF package, hands the
    // one package over through the save dialog and reports its parts.
    void exportTakesTheFileChoices()
    {
        UiHome home;
        home.store({{"language", "en"},
                    {"smallerFiles", true},
                    {"fileFormat", "3mf"},
                    {"designs", Json::array({designJson("f1", DesignKind::fixture, "Hall")})}});
        QTemporaryDir outside;
        ScriptedDialogs dialogs;
        const QString target = outside.filePath(QStringLiteral("lamp"));
        dialogs.saves.push_back(target);
        UiApp app(home, "en", true, &dialogs);
        EditorScreen* editor = openStored(app, "f1", &markedPreview);
        editor->controller().setExportJob(&packageJob);
        QCOMPARE(editor->exportButton()->text(), en("export_3mf"));
        lastExport = {};
        QSignalSpy finished(editor, &EditorScreen::exportFinished);
        editor->controller().exportDesign();
        QVERIFY(finished.wait(30000));

        QVERIFY(lastExport.files.mesh == MeshDetail::compact);
        QVERIFY(lastExport.files.format == FileFormat::threeMf);
        QCOMPARE(lastExport.files.tolerance, kDefaultTolerance);
        QCOMPARE(dialogs.saveCalls, 1);
        QCOMPARE(dialogs.folderCalls, 0);
        QCOMPARE(dialogs.suggestedName, QStringLiteral("Hall.3mf"));
        QCOMPARE(dialogs.saveFilter.label, QStringLiteral("3MF"));
        const QString file = target + QStringLiteral(".3mf");
        QVERIFY(QFileInfo::exists(file));
        QCOMPARE(QDir(outside.path()).entryList(QDir::Files), QStringList{QStringLiteral("lamp.3mf")});

        VtDialog* done = editor->openDialogBox();
        QVERIFY(done && done->isVisible());
        QStringList lines;
        for (const QLabel* label : done->paragraphs())
            lines << label->text();
        QCOMPARE(lines.front(), file);
        QVERIFY2(lines.contains(QString::fromStdString(Tr("en")("export_parts_3mf", {{"n", "3"}}))),
                 qPrintable(lines.join(QLatin1Char('|'))));
        QVERIFY2(lines.contains(en("open_in_slicer_3mf")), qPrintable(lines.join(QLatin1Char('|'))));
        answerDialog(done, 3);
    }

    // Back while an export is under way keeps the editor and says why; the
    // file is then handed over and reported, and Back leaves afterwards.
    void backDuringAnExportWaitsForTheHandOver()
    {
        UiHome home;
        storeOneLithophane(home);
        QTemporaryDir outside;
        ScriptedDialogs dialogs;
        const QString target = outside.filePath(QStringLiteral("lit"));
        dialogs.saves.push_back(target);
        UiApp app(home, "en", true, &dialogs);
        EditorScreen* editor = openStored(app, "d1");
        QSignalSpy finished(editor, &EditorScreen::exportFinished);
        editor->controller().exportDesign();
        QVERIFY(editor->exporting());
        editor->requestBack();
        QCOMPARE(snackText(app), en("export_wait"));
        QTest::keyClick(app.window.get(), Qt::Key_Escape);
        QCOMPARE(app.top<EditorScreen>(), editor);
        QVERIFY(finished.wait(60000));
        VtDialog* done = editor->openDialogBox();
        QVERIFY(done && done->isVisible());
        QCOMPARE(done->windowTitle(), en("export_done"));
        QVERIFY(QFileInfo::exists(target + QStringLiteral(".stl")));
        answerDialog(done, 3);
        QPointer<EditorScreen> alive(editor);
        editor->requestBack();
        QTRY_VERIFY(alive.isNull());
    }

    // An export that takes long shows its progress over the preview once it
    // has run half a second, with the focus on Cancel; Cancel by mouse or
    // keyboard ends it with nothing left in the export folder, not even a
    // temporary file, and the editor may export again.
    void aLongExportShowsItsProgressAndCancels_data()
    {
        QTest::addColumn<int>("way");
        QTest::newRow("click") << 0;
        QTest::newRow("enter") << 1;
        QTest::newRow("space") << 2;
        QTest::newRow("escape") << 3;
    }
    void aLongExportShowsItsProgressAndCancels()
    {
        QFETCH(int, way);
        UiHome home;
        storeOneLithophane(home);
        ScriptedDialogs dialogs;
        UiApp app(home, "en", true, &dialogs);
        EditorScreen* editor = openStored(app, "d1");
        editor->controller().setExportJob(&heldExport);
        resetHeldExport();
        ProgressPanel* panel = editor->progressPanel();
        QSignalSpy finished(editor, &EditorScreen::exportFinished);
        editor->exportButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(editor->exportButton(), Qt::Key_Space);
        QVERIFY(editor->exporting());
        QVERIFY(!panel->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(exportHeld(), 60000);
        QVERIFY(panel->geometry().intersects(editor->viewer()->geometry()));
        auto* cancel = panel->findChild<VtButton*>();
        QCOMPARE(QApplication::focusWidget(), cancel);
        QCOMPARE(accessible(cancel)->text(QAccessible::Name), en("cancel"));

        if (way == 0)
            QTest::mouseClick(cancel, Qt::LeftButton);
        else
            QTest::keyClick(cancel, way == 1 ? Qt::Key_Return : way == 2 ? Qt::Key_Space : Qt::Key_Escape);
        QVERIFY(finished.wait(60000));
        QVERIFY(!panel->isVisible());
        QVERIFY(!editor->exporting());
        QCOMPARE(app.top<EditorScreen>(), editor);
        QCOMPARE(dialogs.saveCalls, 0);
        QCOMPARE(QDir(app.scope().files().exportDir())
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList());
        QVERIFY(!editor->openDialogBox());
        QTRY_VERIFY(editor->exportButton()->isEnabled());
    }

    // Closing the window after using the editor, fifty times: with nothing to
    // lose the close is taken at once; with unsaved changes the unsaved
    // question appears and its answer closes the window; a close right after
    // a save waits for the write and then closes. Never nothing. The close
    // comes both as the window system's event and through close().
    void closingTheWindowIsNeverIgnored()
    {
        UiHome home;
        storeOneLithophane(home);
        UiApp app(home);
        QWidget* window = app.window.get();
        for (int round = 0; round < 50; ++round) {
            const QString where = QStringLiteral("round %1").arg(round);
            enum { untouched, changed, saved } const use = static_cast<decltype(untouched)>(round % 3);
            QPointer<EditorScreen> editor = openStored(app, "d1");
            QVERIFY2(editor && editor->preview(), qPrintable(where));
            if (use != untouched) {
                QTRY_VERIFY(slider(editor, "width"));
                slider(editor, "width")->moveTo(100 + round);
            }
            if (use == saved)
                editor->controller().save(false);

            bool accepted = false;
            if (round % 2 == 0) {
                QCloseEvent close;
                QCoreApplication::sendEvent(window->windowHandle(), &close);
                accepted = close.isAccepted();
            } else {
                accepted = window->close();
            }
            QCOMPARE(accepted, use == untouched);
            QVERIFY2(QTest::qWaitFor([&] { return !window->isVisible() || openDialogOf(window); }, 10000),
                     qPrintable(where));
            if (use == changed) {
                VtDialog* ask = openDialogOf(window);
                QVERIFY2(ask && window->isVisible(), qPrintable(where));
                QCOMPARE(ask->windowTitle(), en("unsaved_title"));
                // Alternately: stay, then close again and discard; or save.
                if ((round / 3) % 2 == 0) {
                    answerDialog(ask, 0);
                    QVERIFY(window->isVisible());
                    QVERIFY(!window->close());
                    answerDialog(openDialogOf(window), 1);
                } else {
                    answerDialog(ask, 2);
                }
                QTRY_VERIFY2(!window->isVisible(), qPrintable(where));
            }
            QVERIFY2(!window->isVisible(), qPrintable(where));
            QVERIFY(editor);
            // Up again for the next round, back on the home screen.
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            editor->leave();
            QTRY_VERIFY(editor.isNull());
        }
        app.state->waitForSaves();
        QCOMPARE(app.state->designs().size(), std::size_t(1));
    }
};

QTEST_MAIN(EditorTest)
#include "editor_test.moc"
