// Pictures of every screen in the four languages, at 1280 × 720 and at twice
// the pixel density, written to <build>/gallery/ for a person to look at
// (clipped or overlapping texts, alignment, contrast, focus rings, sharpness).
// The checks here only make sure that each picture was drawn at all and that
// no panel is wider than its column.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <numbers>
#include <thread>

#include "app/design_build.h"
#include "app/files.h"
#include "core/build/build_job.h"
#include "core/kinds/litho.h"
#include "core/photo/tone_model.h"
#include "ui/app_scope.h"
#include "support/card_photo.h"
#include "support/image_fixtures.h"
#include "ui/screens/card_calibration.h"
#include "ui/screens/crop_screen.h"
#include "ui/screens/editor/editor_screen.h"
#include "ui/screens/filament_list.h"
#include "ui/screens/home/home_screen.h"
#include "ui/screens/settings_screen.h"
#include "ui/screens/splash_screen.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/navigator.h"
#include "ui/shell/scaffold.h"
#include "ui/widgets/button.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/progress_panel.h"
#include "ui/thumbnails.h"
#include "ui_support.h"

using namespace vt;
using namespace vt::test;

namespace {

// Builds the output folder path from the compile-time VITRELLE_BINARY_DIR macro and creates it,
// with any missing parents, on every call. Each save() therefore works whichever test slot runs
// first. The result of mkpath is not checked here, so a folder that cannot be made only shows up
// as the failed image save in save().
QString galleryDir()
{
    const QString dir = QStringLiteral(VITRELLE_BINARY_DIR "/gallery");
    QDir().mkpath(dir);
    return dir;
}

// Renders the widget offscreen into an image sized in device pixels. For example, a 1280 × 720
// widget at dpr 2 gives a 2560 × 1440 image. Because the image carries the same device pixel
// ratio, render() paints in logical coordinates at the higher density, so texts and icons come out
// sharp rather than scaled up.
QImage grabAt(QWidget* widget, double dpr)
{
    QImage image((QSizeF(widget->size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    // QImage leaves new pixel data uninitialised. The black fill makes any area the widget does
    // not paint come out black. A widget that paints nothing then yields a one-colour picture,
    // which save() rejects as blank.
    image.fill(Qt::black);
    widget->render(&image);
    return image;
}

// The window with `dialog` over it, dimmed behind, as the user sees them.
QImage grabWithDialog(QWidget* window, QWidget* dialog, double dpr)
{
    // The window is rendered on its own and the dialog is rendered separately and composited over
    // it. The picture then shows both, whatever the dialog's own window position is.
    QImage image = grabAt(window, dpr);
    // The dialog is sized to what its layout asks for before it is grabbed. Both the grab and the
    // centring below read this size.
    dialog->adjustSize();
    const QImage front = grabAt(dialog, dpr);
    QPainter painter(&image);
    // A painter on an image with a device pixel ratio works in logical units. So this rectangle
    // covers the whole image at either density, and an alpha of 110 of 255 dims the window without
    // hiding it.
    painter.fillRect(QRect(QPoint(), window->size()), QColor(0, 0, 0, 110));
    // Centres the dialog over the window. A 1280-wide window and a 400-wide dialog put its left
    // edge at 440. Dividing by 2.0 keeps half-pixel offsets instead of truncating them.
    painter.drawImage(QPointF((window->width() - dialog->width()) / 2.0, (window->height() - dialog->height()) / 2.0),
                      front);
    return image;
}

// Distinct colours in a picture, counted on a coarse grid: a blank or
// one-colour picture has very few.
int coarseColours(const QImage& image)
{
    // Samples every seventh pixel in both directions and masks each one with 0xF0F0F0. This keeps
    // the top four bits of red, green and blue and drops alpha, so 0xFF123456 becomes 0x103050.
    // Antialiasing and gentle gradients collapse into a few buckets, and only clearly different
    // colours add to the count.
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            seen.insert(image.pixel(x, y) & 0xF0F0F0);
    return int(seen.size());
}

void save(const QImage& image, const QString& name, const std::string& language, double dpr)
{
    const QString file = QStringLiteral("%1/%2_%3@%4x.png").arg(galleryDir(), name, QString::fromStdString(language)).arg(dpr);
    QVERIFY2(image.save(file), qPrintable(file));
    // At least nine colour buckets are required, so a blank or near one-colour picture fails. The
    // file has already been written at this point, so the suspect picture stays on disk for a
    // person to inspect.
    QVERIFY2(coarseColours(image) > 8, qPrintable(file + QStringLiteral(" looks blank")));
}

// Builds twelve designs, with ids g0 to g11 taken from their index. screens() relies on this when
// it asks to delete "g0". Each entry marked with a photo gets its own file in home, sized 300 +
// 40i by 220 + 13i with hue 37i mod 360. For example, entry 3 gets a 420 × 259 picture with hue
// 111.
Json libraryOfTwelve(UiHome& home)
{
    Json designs = Json::array();
    const struct {
        DesignKind kind;
        const char* name;
        bool photo;
    } entries[] = {
        {DesignKind::litho, "Grandma's garden", true},   {DesignKind::lamp, "Bedside lamp", false},
        {DesignKind::figure, "Luna the cat", true},      {DesignKind::monument, "Eiffel Tower", true},
        {DesignKind::fixture, "Living-room floor lamp", false},
        {DesignKind::litho, "", true},                   {DesignKind::litho, "Wedding day, 14 June", true},
        {DesignKind::lamp, "", false},                   {DesignKind::figure, "Keychain for Leo", true},
        {DesignKind::litho, "Sunset over the harbour at Cadaqués with the boats", true},
        {DesignKind::monument, "Cathedral", true},       {DesignKind::litho, "Old photo (missing file)", false},
    };
    int i = 0;
    for (const auto& e : entries) {
        std::string photo;
        if (e.photo) {
            photo = "foto_g" + std::to_string(i) + ".png";
            home.writePhoto(QString::fromStdString(photo), 300 + 40 * i, 220 + 13 * i,
                            QColor::fromHsv((i * 37) % 360, 160, 220));
        }
        // Entry 11 has no photo, so no file was written for it. It is then given a photo name that
        // was never written, so its card is drawn for a design whose photo file is absent.
        if (i == 11)
            photo = "foto_missing.jpg";
        designs.push_back(designJson("g" + std::to_string(i), e.kind, e.name, photo));
        ++i;
    }
    return designs;
}

// A photo-like picture: a sky fading to the horizon, a hill and a sun, so
// that the dimmed outside of a crop frame can be told from the inside.
QString writeLandscape(UiHome& home, const QString& name, int w, int h)
{
    // RGB32 has no alpha channel, and the gradient fill covers every pixel before the shapes are
    // drawn. The sun sits 68 % across and 42 % down. The hill ellipse is centred below the bottom
    // edge, at 1.25 h, so only its upper arc shows as a hill.
    QImage picture(w, h, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(40, 90, 170));
    sky.setColorAt(1, QColor(250, 190, 120));
    painter.fillRect(picture.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 230, 150));
    painter.drawEllipse(QPointF(w * 0.68, h * 0.42), h * 0.12, h * 0.12);
    painter.setBrush(QColor(40, 110, 60));
    painter.drawEllipse(QPointF(w * 0.35, h * 1.25), w * 0.7, h * 0.6);
    // Painting is ended before the image is written and before the function returns the path that
    // CropScreen opens.
    painter.end();
    // The photos folder of a fresh home may not exist yet, so it is created before the picture is
    // written into it.
    QDir().mkpath(home.photos());
    const QString path = home.photos() + QLatin1Char('/') + name;
    picture.save(path);
    return path;
}

// A photo with one plain subject on white, as monuments and figures want: a
// tower standing on a wider foot.
QString writeTower(UiHome& home, const QString& name, int w, int h)
{
    // An off-white background with a dark five-point outline, narrow at the top and widening to a
    // foot, plus a lighter rectangle in its lower middle. At 360 × 480 the apex lands at (180,
    // 38.4) and the foot runs from x 72 to 288 at y 441.6.
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(QColor(248, 246, 240));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(70, 62, 80));
    const QPolygonF tower({QPointF(w * 0.5, h * 0.08), QPointF(w * 0.62, h * 0.55), QPointF(w * 0.8, h * 0.92),
                           QPointF(w * 0.2, h * 0.92), QPointF(w * 0.38, h * 0.55)});
    painter.drawPolygon(tower);
    painter.setBrush(QColor(150, 140, 160));
    painter.drawRect(QRectF(w * 0.4, h * 0.62, w * 0.2, h * 0.3));
    painter.end();
    QDir().mkpath(home.photos());
    const QString path = home.photos() + QLatin1Char('/') + name;
    picture.save(path);
    return path;
}

// Nothing of the panel sticks out past the column's right edge, where the
// scroll area would cut it off.
bool panelFits(EditorScreen* editor)
{
    // Returns false when the editor has no scroll area, so a layout without one fails the check
    // instead of passing it. The panel's top-right corner is mapped into the viewport and compared
    // with the viewport's width. A panel 340 wide at x 10 in a 360-wide viewport reaches 350 and
    // fits. Only the horizontal extent is checked.
    auto* area = editor->findChild<QScrollArea*>();
    if (!area)
        return false;
    const int right = editor->panel()->mapTo(area->viewport(), QPoint(editor->panel()->width(), 0)).x();
    return right <= area->viewport()->width();
}

// The panel column whole, however far it scrolls, at the width the window
// gives it: the scroll area's content widget, as tall as its text needs.
QImage grabColumn(EditorScreen* editor, double dpr)
{
    // The panel's parent is taken as the scroll area's content widget. Its height becomes the
    // larger of its current height and what heightForWidth asks for, so the column is never
    // shrunk. The whole content is rendered, not just the part the viewport shows. The resize
    // stays on the live widget after the grab.
    QWidget* content = editor->panel()->parentWidget();
    const int width = content->width();
    content->resize(width, std::max(content->height(), content->heightForWidth(width)));
    return grabAt(content, dpr);
}

// An export that stands still at 42 % until it is cancelled.
ExportResult standingExport(const BuildRequest& request)
{
    // Reports 0.42 once, then calls check() every 2 ms. The loop has no break or return, so the
    // job ends only if check() does not return. The editor test counts on that once it calls
    // cancelExport.
    const Progress progress(request.control.get());
    progress.report(0.42);
    for (;;) {
        progress.check();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace

// QTest runs the private slots in the order they are declared. Each slot that has a matching _data
// slot runs once per data row.
class GalleryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before any test slot, so the toolkit is set up before the first widget is created.
    void initTestCase() { setUpToolkit(); }

    // One row per language. The other data slots call this one, so every per-language test uses
    // the same four rows.
    void screens_data()
    {
        QTest::addColumn<QString>("language");
        for (const char* language : {"es", "en", "fr", "de"})
            QTest::newRow(language) << QString::fromLatin1(language);
    }

    void screens()
    {
        QFETCH(QString, language);
        const std::string lang = language.toStdString();
        // Each density rebuilds all three scenes from a fresh home and app. The inner blocks
        // destroy each UiApp and UiHome before the next pair is made.
        for (const double dpr : {1.0, 2.0}) {
            {
                UiHome home;
                home.store(Json{{"language", lang}, {"designs", Json::array()}});
                // Unlike the later apps, this one is asked to show the splash, so the splash is
                // the top screen when it is grabbed.
                UiApp app(home, lang, /*skipSplash=*/false);
                QVERIFY(app.top<SplashScreen>());
                save(grabAt(app.window.get(), dpr), QStringLiteral("splash"), lang, dpr);
                // After go(), the test waits first for the home screen and then for the splash's
                // fade time plus 100 ms. The empty home is therefore grabbed after the fade has
                // ended.
                app.top<SplashScreen>()->go();
                QTRY_VERIFY(app.top<HomeScreen>());
                QTest::qWait(SplashScreen::kFadeMilliseconds + 100);
                save(grabAt(app.window.get(), dpr), QStringLiteral("home_empty"), lang, dpr);
            }
            {
                UiHome home;
                home.store(Json{{"language", lang}, {"designs", libraryOfTwelve(home)}});
                UiApp app(home, lang);
                auto* screen = app.top<HomeScreen>();
                QVERIFY(screen);
                // Waits until no thumbnails are pending, so the design cards are grabbed with
                // their pictures drawn.
                QTRY_COMPARE(app.window->scope().thumbnails().pendingCount(), 0);
                // Scrolled down to the designs.
                auto* area = screen->findChild<QScrollArea*>();
                QVERIFY(area);
                // Scrolls so the designs title sits 300 px below the viewport's top. A title at y
                // 900 in the content gives a scroll value of 600, unless the scroll bar clamps it.
                area->verticalScrollBar()->setValue(screen->designsTitle()->mapTo(area->widget(), QPoint()).y() - 300);
                // Focus given with the tab reason, so the first card is drawn with keyboard focus
                // as it would be when tabbing.
                screen->designCards().front()->setFocus(Qt::TabFocusReason);
                save(grabAt(app.window.get(), dpr), QStringLiteral("home_designs"), lang, dpr);

                // g0 is the first design written by libraryOfTwelve.
                VtDialog* dialog = screen->askDelete("g0");
                QVERIFY(dialog);
                QTRY_VERIFY(dialog->isVisible());
                save(grabWithDialog(app.window.get(), dialog, dpr), QStringLiteral("delete_dialog"), lang, dpr);
                // Rejecting the dialog here keeps it out of the snack and settings pictures that
                // follow.
                dialog->reject();

                // The snack shows the translation of "saved" in the row's language.
                app.nav()->showSnack(QString::fromStdString(app.state->tr()("saved")));
                save(grabAt(app.window.get(), dpr), QStringLiteral("snack"), lang, dpr);

                // The snack is hidden so it does not appear in the settings pictures.
                app.nav()->snackBar()->hide();
                screen->openSettings();
                QVERIFY(app.top<SettingsScreen>());
                app.top<SettingsScreen>()->languages()->chips().front()->setFocus(Qt::TabFocusReason);
                save(grabAt(app.window.get(), dpr), QStringLiteral("settings"), lang, dpr);

                // The file choices away from their defaults, the focus on the 3MF chip.
                auto* settings = app.top<SettingsScreen>();
                // These settings are changed through the state while the settings screen is
                // already open, so the picture shows the screen after it has updated for them.
                app.state->setSmallerFiles(true);
                app.state->setFileFormat(FileFormat::threeMf);
                auto* settingsArea = settings->findChild<QScrollArea*>();
                QVERIFY(settingsArea);
                // Scrolls the settings area until the file-format hint is in view.
                settingsArea->ensureWidgetVisible(settings->fileFormatHint());
                settings->fileFormats()->chips().back()->setFocus(Qt::TabFocusReason);
                save(grabAt(app.window.get(), dpr), QStringLiteral("settings_files"), lang, dpr);
            }
            {
                UiHome home;
                home.store(Json{{"language", lang}, {"designs", Json::array()}});
                UiApp app(home, lang);
                // The landscape is 1600 × 1067, and the same ratio, about 1.5, is passed to the
                // crop screen as the picture's aspect.
                const QString photo = writeLandscape(home, QStringLiteral("foto_crop.jpg"), 1600, 1067);
                auto* crop = new CropScreen(app.window->scope(), QFileInfo(photo), 1600.0 / 1067,
                                            {0.18, 0.12, 0.84, 0.8}, [] { return CropRect{0.1, 0.1, 0.9, 0.9}; });
                // The spy is attached before the push, so a photoLoaded emitted while the screen
                // is being pushed is still counted.
                QSignalSpy loaded(crop, &CropScreen::photoLoaded);
                app.nav()->push(crop);
                QVERIFY(loaded.wait(5000));
                save(grabAt(app.window.get(), dpr), QStringLiteral("crop"), lang, dpr);
                // Narrow: the buttons wrap, the photo fits by width.
                app.window->resize(420, 720);
                QTRY_COMPARE(crop->width(), 420);
                save(grabAt(app.window.get(), dpr), QStringLiteral("crop_narrow"), lang, dpr);
            }
        }
    }

    // The lithophane editor in each shape, lit and unlit, and its name,
    // leave and done dialogs.
    void editor_data() { screens_data(); }
    void editor()
    {
        QFETCH(QString, language);
        const std::string lang = language.toStdString();
        // A 480 × 320 photo with one flat colour is enough for the editor to build a preview.
        UiHome home;
        home.writePhoto(QStringLiteral("foto_e.png"), 480, 320, QColor(210, 170, 120));
        home.store(Json{{"language", lang},
                        {"designs", Json::array({designJson("e1", DesignKind::litho, "Grandma's garden", "foto_e.png")})}});
        UiApp app(home, lang);
        // The editor is given a clone() of the stored design rather than the stored object itself.
        const Design stored = app.state->designById("e1")->clone();
        auto* editor = new EditorScreen(app.scope(), stored, false);
        QSignalSpy shown(editor, &EditorScreen::previewShown);
        app.nav()->push(editor);
        // A preview can take a long while to build, so each wait on it allows up to 30 s.
        QVERIFY(shown.wait(30000));
        // For each lithophane shape, the test sets the shape in a copy of the current params,
        // waits for the preview built from it, and then grabs the screen lit and unlit.
        for (const std::string_view shape : kLithoShapeNames) {
            Json params = editor->session().design().params;
            params["shape"] = std::string(shape);
            editor->controller().setParams(params);
            QVERIFY(shown.wait(30000));
            for (const bool lit : {true, false}) {
                editor->setLit(lit);
                // Waits for the lit toggle's fade to end, so no picture is taken mid-transition.
                QTRY_VERIFY(!editor->litToggle()->fading());
                const QString name = QStringLiteral("editor_%1_%2").arg(QString::fromLatin1(shape.data(), qsizetype(shape.size())),
                                                                         lit ? QStringLiteral("lit") : QStringLiteral("unlit"));
                save(grabAt(app.window.get(), 1.0), name, lang, 1.0);
                // Every shape, lit and unlit, must keep the panel inside its column.
                QVERIFY2(panelFits(editor), qPrintable(name));
                if (shape == "flat" && lit)
                    save(grabAt(app.window.get(), 2.0), name, lang, 2.0);
            }
        }
        // Narrow: stacked.
        app.window->resize(720, 900);
        QTest::qWait(100);
        save(grabAt(app.window.get(), 1.0), QStringLiteral("editor_narrow"), lang, 1.0);
        app.window->resize(VitrelleApp::kWindowSize);
        QTest::qWait(100);

        // The shape changes made above are what leave this design changed, so going back asks the
        // leave question.
        editor->requestBack(); // changed: the leave question
        QTRY_VERIFY(editor->openDialogBox() && editor->openDialogBox()->isVisible());
        for (const double dpr : {1.0, 2.0})
            save(grabWithDialog(app.window.get(), editor->openDialogBox(), dpr), QStringLiteral("leave_dialog"), lang, dpr);
        editor->openDialogBox()->reject();
        // Either outcome counts as closed: the dialog may be gone or only hidden.
        QTRY_VERIFY(!editor->openDialogBox() || !editor->openDialogBox()->isVisible());

        // A long export: its progress over the preview, the focus on Cancel.
        editor->controller().setExportJob(&standingExport);
        QSignalSpy exported(editor, &EditorScreen::exportFinished);
        editor->exportButton()->setFocus(Qt::TabFocusReason);
        editor->controller().exportDesign();
        QTRY_VERIFY_WITH_TIMEOUT(editor->progressPanel()->isVisible(), 10000);
        // Waits until the progress label shows 42, the 0.42 reported by standingExport, before the
        // grabs.
        QTRY_VERIFY(editor->progressPanel()->findChild<QLabel*>()->text().contains(QStringLiteral("42")));
        for (const double dpr : {1.0, 2.0})
            save(grabAt(app.window.get(), dpr), QStringLiteral("export_progress"), lang, dpr);
        // Cancels the export and waits up to 30 s for exportFinished, so the standing job has
        // ended before the editor is used again.
        editor->controller().cancelExport();
        QVERIFY(exported.wait(30000));

        // A new litho design opened in a second editor; save(true) on it brings up the name
        // dialog.
        auto* fresh = new EditorScreen(app.scope(), Design("n1", DesignKind::litho), true);
        app.nav()->push(fresh);
        fresh->controller().save(true);
        QTRY_VERIFY(fresh->openDialogBox() && fresh->openDialogBox()->isVisible());
        for (const double dpr : {1.0, 2.0})
            save(grabWithDialog(app.window.get(), fresh->openDialogBox(), dpr), QStringLiteral("name_dialog"), lang, dpr);
        fresh->openDialogBox()->reject();
        QTRY_VERIFY(!fresh->openDialogBox() || !fresh->openDialogBox()->isVisible());
        // The fresh editor is left before the done dialogs are shown from the first editor.
        fresh->leave();

        ExportResult one;
        // One exported part with an empty key and one copy.
        one.parts.push_back({"/tmp/x/Grandma's garden.stl", "Grandma's garden.stl", "", 1, {-60, -2, 0, 60, 2, 81.4f}});
        // 3,460,000 bytes lies under the 20 MB mark noted below, so this done dialog has no line
        // about smaller files.
        one.bytes = 3'460'000;
        editor->showDone(one, QStringLiteral("/home/ana/Documents/Prints/Grandma's garden.stl"), FileOptions{});
        QTRY_VERIFY(editor->openDialogBox() && editor->openDialogBox()->isVisible());
        save(grabWithDialog(app.window.get(), editor->openDialogBox(), 1.0), QStringLiteral("done_dialog"), lang, 1.0);
        save(grabWithDialog(app.window.get(), editor->openDialogBox(), 2.0), QStringLiteral("done_dialog"), lang, 2.0);
        editor->openDialogBox()->reject();
        QTRY_VERIFY(!editor->openDialogBox() || !editor->openDialogBox()->isVisible());

        // A full-grid file over 20 MB: the line pointing at smaller files.
        one.bytes = 27'300'000;
        editor->showDone(one, QStringLiteral("/home/ana/Documents/Prints/Grandma's garden.stl"), FileOptions{});
        QTRY_VERIFY(editor->openDialogBox() && editor->openDialogBox()->isVisible());
        save(grabWithDialog(app.window.get(), editor->openDialogBox(), 1.0), QStringLiteral("done_dialog_big"), lang, 1.0);
        editor->openDialogBox()->reject();
        QTRY_VERIFY(!editor->openDialogBox() || !editor->openDialogBox()->isVisible());

        // A fixture's parts: one line each, with the copies to print.
        auto* fixture = new EditorScreen(app.scope(), Design("f1", DesignKind::fixture, {.name = "Floor lamp"}), true);
        QSignalSpy fixtureShown(fixture, &EditorScreen::previewShown);
        app.nav()->push(fixture);
        QVERIFY(fixtureShown.wait(30000));
        ExportResult parts;
        const struct {
            const char* key;
            int copies;
            Bounds bounds;
        } made[] = {{"base", 1, {-70, -70, 0, 70, 70, 18}},
                    {"pole", 3, {-12, -12, 0, 12, 12, 180}},
                    {"head", 1, {-30, -30, 0, 30, 30, 42}},
                    {"plate", 1, {-40, -40, 0, 40, 40, 4}},
                    {"canopy", 1, {-45, -45, 0, 45, 45, 25}}};
        // Builds one part per entry, so "pole" becomes "/tmp/x/Floor lamp - pole.stl" with 3
        // copies and the others with 1.
        for (const auto& part : made)
            parts.parts.push_back({std::string("/tmp/x/Floor lamp - ") + part.key + ".stl",
                                   std::string("Floor lamp - ") + part.key + ".stl", part.key, part.copies, part.bounds});
        parts.bytes = 5'800'000;
        fixture->showDone(parts, QStringLiteral("/home/ana/Documents/Prints"), FileOptions{});
        QTRY_VERIFY(fixture->openDialogBox() && fixture->openDialogBox()->isVisible());
        save(grabWithDialog(app.window.get(), fixture->openDialogBox(), 1.0), QStringLiteral("done_dialog_parts"), lang, 1.0);
        fixture->openDialogBox()->reject();
        QTRY_VERIFY(!fixture->openDialogBox() || !fixture->openDialogBox()->isVisible());

        // The same parts side by side in one 3MF package.
        for (ExportedPart& part : parts.parts) {
            part.path = "/tmp/x/Floor lamp.3mf";
            part.file = "Floor lamp.3mf";
        }
        parts.bytes = 1'900'000;
        // Compact mesh and the 3MF format are passed to showDone, so the dialog is drawn for those
        // file options.
        FileOptions package;
        package.mesh = MeshDetail::compact;
        package.format = FileFormat::threeMf;
        fixture->showDone(parts, QStringLiteral("/home/ana/Documents/Prints/Floor lamp.3mf"), package);
        QTRY_VERIFY(fixture->openDialogBox() && fixture->openDialogBox()->isVisible());
        save(grabWithDialog(app.window.get(), fixture->openDialogBox(), 1.0), QStringLiteral("done_dialog_3mf"), lang, 1.0);
        fixture->openDialogBox()->reject();
    }

    // A real photo's lithophane as the lit view shows it, with both tone
    // mappings, for filaments letting 30, 50 and 80 % through 1 mm, beside
    // the photo: a person judges whether the filament mapping's mid-tones
    // look like the photo's and how each filament's contrast range shows.
    void toneMappings()
    {
        // The sample photo is read from the source tree, relative to the test's source folder.
        QFile file(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../assets/samples/chelsea.jpg"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const std::optional<Pixels> photo = decodePixels(file, kEditSide);
        QVERIFY(photo);
        // The QImage wraps the decoded RGBA buffer with a stride of 4 bytes per pixel. copy()
        // gives it pixels of its own, independent of that buffer.
        const QImage original =
            QImage(photo->rgba().data(), photo->w(), photo->h(), photo->w() * 4, QImage::Format_RGBA8888).copy();

        // The sheet is four 420 × 300 cells across and two down, 1680 × 600 in all. Column 0 holds
        // the photo across both rows, columns 1 to 3 the three percentages, row 0 the linear
        // mapping and row 1 the filament mapping.
        constexpr int cellW = 420, cellH = 300;
        const double percents[] = {30, 50, 80};
        QImage sheet(cellW * 4, cellH * 2, QImage::Format_RGB32);
        sheet.fill(QColor(8, 14, 26));
        QPainter painter(&sheet);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The photo is scaled to fit 400 × 560, keeping its aspect, and centred in the first
        // column.
        const QImage shown = original.scaled(cellW - 20, 2 * cellH - 40, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter.drawImage(QPoint((cellW - shown.width()) / 2, (2 * cellH - shown.height()) / 2), shown);
        painter.setPen(Qt::white);

        PreviewPainter renderer;
        const LithoParams defaults;
        // The thickness span is never under 0.2. With tMin 0.8 and tMax 3.0 it is 2.2, and with
        // tMin 2.9 and tMax 3.0 it becomes 3.0 − 2.8 = 0.2.
        const double delta = defaults.tMax - std::min(defaults.tMin, defaults.tMax - 0.2);
        for (const ToneModel model : {ToneModel::linear, ToneModel::filament}) {
            const int row = model == ToneModel::linear ? 0 : 1;
            LithoParams p;
            p.toneModel = model;
            p.foot = false;
            for (std::size_t column = 0; column < std::size(percents); ++column) {
                // 30, 50 and 80 % become 0.3, 0.5 and 0.8 of the light let through per mm.
                const double perMm = percents[column] / 100;
                BuildRequest request;
                request.kind = DesignKind::litho;
                request.params = p.toJson();
                request.pixels = photo;
                request.lightPerMm = perMm;
                const PreviewData data = previewJob(request);
                RenderSettings view;
                view.width = cellW;
                view.height = cellH;
                view.lit = true;
                view.zoom = 1.45; // the plate, seen square on, fills its cell
                const QImage lit = toQImage(renderer.paint(data, view));
                // Column + 1 skips the photo's column. Column 2 in row 1 is drawn at (1260, 300).
                const QPoint at(cellW * int(column + 1), cellH * row);
                painter.drawImage(at, lit);
                // The label is built from kToneModelNames indexed by the enum's value, the
                // percentage, and contrastRange(0, delta, perMm) printed with one decimal.
                const QString label = QStringLiteral("%1 · %2 % · contrast %3 : 1")
                                          .arg(QString::fromStdString(std::string(kToneModelNames[std::size_t(model)])))
                                          .arg(percents[column])
                                          .arg(contrastRange(0, delta, perMm), 0, 'f', 1);
                painter.drawText(QRect(at + QPoint(10, 6), QSize(cellW - 20, 20)), Qt::AlignLeft, label);
            }
        }
        painter.end();
        save(sheet, QStringLiteral("tone_mappings"), "en", 1.0);
    }

    // A real photo as a colour lithophane: the photo beside the lit colour
    // plate and beside the grey lithophane, as the viewer draws them.
    void colourBesideGrey()
    {
        // The photo is loaded and wrapped exactly as in toneMappings.
        QFile file(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../assets/samples/chelsea.jpg"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const std::optional<Pixels> photo = decodePixels(file, kEditSide);
        QVERIFY(photo);
        const QImage original =
            QImage(photo->rgba().data(), photo->w(), photo->h(), photo->w() * 4, QImage::Format_RGBA8888).copy();

        // Three 480 × 360 cells side by side: the photo, the colour plate and the grey plate.
        constexpr int cellW = 480, cellH = 360;
        QImage sheet(cellW * 3, cellH, QImage::Format_RGB32);
        sheet.fill(QColor(8, 14, 26));
        QPainter painter(&sheet);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QImage shown = original.scaled(cellW - 20, cellH - 40, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter.drawImage(QPoint((cellW - shown.width()) / 2, (cellH - shown.height()) / 2), shown);
        painter.setPen(Qt::white);
        painter.drawText(QRect(10, 6, cellW - 20, 20), Qt::AlignLeft, QStringLiteral("photo"));

        PreviewPainter renderer;
        for (const ColorMode mode : {ColorMode::color, ColorMode::grey}) {
            LithoParams p;
            p.colorMode = mode;
            p.foot = false;
            BuildRequest request;
            request.kind = DesignKind::litho;
            request.params = p.toJson();
            request.pixels = photo;
            const PreviewData data = previewJob(request);
            RenderSettings view;
            view.width = cellW;
            view.height = cellH;
            view.lit = true;
            // Face on, as the print is held against a light.
            view.pitch = mode == ColorMode::color ? -std::numbers::pi / 2 : 0;
            view.zoom = 1.45;
            // The colour plate goes in the second cell and the grey one in the third.
            const QPoint at(cellW * (mode == ColorMode::color ? 1 : 2), 0);
            painter.drawImage(at, toQImage(renderer.paint(data, view)));
            painter.drawText(QRect(at + QPoint(10, 6), QSize(cellW - 20, 20)), Qt::AlignLeft,
                             mode == ColorMode::color ? QStringLiteral("colour, lit (default filaments)")
                                                      : QStringLiteral("grey, lit"));
        }
        painter.end();
        save(sheet, QStringLiteral("colour_beside_grey"), "en", 1.0);
    }

    // The editor of a real photo's colour lithophane in every language: the
    // panel with the colour controls, the lit view in colour and the unlit
    // one in the filaments' swatches, and the same plate in grey.
    void colourEditor_data() { screens_data(); }
    // A fresh home is given a copy of the sample photo and one colour lithophane design built from
    // the kind's default params.
    void colourEditor()
    {
        QFETCH(QString, language);
        const std::string lang = language.toStdString();
        UiHome home;
        QDir().mkpath(home.photos());
        // QFile::copy does not overwrite an existing file. The home here is new, so the copy is
        // expected to succeed, and the test stops if it does not.
        QVERIFY(QFile::copy(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../assets/samples/chelsea.jpg"),
                            home.photos() + QStringLiteral("/chelsea.jpg")));
        Json design = designJson("c1", DesignKind::litho, "Chelsea", "chelsea.jpg");
        Json params = Design::defaultParams(DesignKind::litho);
        params["colorMode"] = "color";
        design["params"] = params;
        home.store(Json{{"language", lang}, {"designs", Json::array({design})}});
        UiApp app(home, lang);
        auto* editor = new EditorScreen(app.scope(), app.state->designById("c1")->clone(), false);
        QSignalSpy shown(editor, &EditorScreen::previewShown);
        app.nav()->push(editor);
        // The colour preview is given up to 60 s, twice the grey editor's wait.
        QVERIFY(shown.wait(60000));
        QTest::qWait(100);
        for (const bool lit : {true, false}) {
            editor->setLit(lit);
            QTRY_VERIFY(!editor->litToggle()->fading());
            const QString name = lit ? QStringLiteral("editor_colour_lit") : QStringLiteral("editor_colour_unlit");
            QVERIFY2(panelFits(editor), qPrintable(name));
            save(grabAt(app.window.get(), 1.0), name, lang, 1.0);
        }
        // The whole panel column is grabbed after the lit and unlit views.
        save(grabColumn(editor, 1.0), QStringLiteral("panel_colour_column"), lang, 1.0);
        // Only German, the language with the longest texts, is also saved at twice the density.
        if (lang == "de")
            save(grabAt(app.window.get(), 2.0), QStringLiteral("editor_colour_unlit"), lang, 2.0);

        // The same params object is reused, so only colorMode changes between the two previews.
        params["colorMode"] = "grey";
        editor->controller().setParams(params);
        QVERIFY(shown.wait(60000));
        editor->setLit(true);
        QTRY_VERIFY(!editor->litToggle()->fading());
        save(grabAt(app.window.get(), 1.0), QStringLiteral("editor_colour_as_grey"), lang, 1.0);
    }

    // The settings' colour filaments in every language: the list with a
    // changed filament, a refused removal, and the edit dialog.
    void settingsFilaments_data() { screens_data(); }
    void settingsFilaments()
    {
        QFETCH(QString, language);
        const std::string lang = language.toStdString();
        UiHome home;
        home.store(Json{{"language", lang}, {"designs", Json::array()}});
        UiApp app(home, lang);
        app.top<HomeScreen>()->openSettings();
        auto* settings = app.top<SettingsScreen>();
        QVERIFY(settings);
        // The default filaments plus one more, so the list shows a filament beyond the defaults.
        std::vector<Filament> list = defaultFilaments();
        list.push_back({"Galaxy Black", {0x1E, 0x1E, 0x28}, {0.02, 0.02, 0.03}});
        // setFilaments reports whether the list was taken, and the test stops if it was not.
        QVERIFY(app.state->setFilaments(list));
        FilamentList* filaments = settings->filaments();
        auto* area = settings->findChild<QScrollArea*>();
        QVERIFY(area);
        QTest::qWait(50);
        // Scrolls so the add button is in view with margins of 50 and 40 px.
        area->ensureWidgetVisible(filaments->addButton(), 50, 40);
        // The remove button of row 0 is clicked, and the problem line is then scrolled into view
        // for the picture of the refused removal.
        filaments->rows()[0].remove->click();
        filaments->rows()[1].edit->setFocus(Qt::TabFocusReason);
        QTest::qWait(50);
        area->ensureWidgetVisible(filaments->problem(), 50, 40);
        for (const double dpr : {1.0, 2.0})
            save(grabAt(app.window.get(), dpr), QStringLiteral("settings_filaments"), lang, dpr);

        // Opens the edit dialog for row 1.
        filaments->edit(1);
        QVERIFY(filaments->dialog());
        QTRY_VERIFY(filaments->dialog()->isVisible());
        save(grabWithDialog(app.window.get(), filaments->dialog(), 1.0), QStringLiteral("filament_dialog"), lang, 1.0);
        // With the name cleared, answer(1) leaves the dialog open, so the refusal can be grabbed
        // over the window.
        filaments->nameField()->clear();
        filaments->dialog()->answer(1);
        save(grabWithDialog(app.window.get(), filaments->dialog(), 1.0), QStringLiteral("filament_dialog_refused"), lang,
             1.0);
        filaments->dialog()->reject();
    }

    // The calibration from a photo of the colour card in every language: the
    // buttons under the filaments, the fit of a blurred photo under an uneven
    // lamp beside the values in force, and the answer to a photo it cannot read.
    void calibrationDialog_data() { screens_data(); }
    void calibrationDialog()
    {
        QFETCH(QString, language);
        const std::string lang = language.toStdString();
        UiHome home;
        home.store(Json{{"language", lang}, {"designs", Json::array()}});
        UiApp app(home, lang);
        app.top<HomeScreen>()->openSettings();
        auto* settings = app.top<SettingsScreen>();
        QVERIFY(settings);
        auto* area = settings->findChild<QScrollArea*>();
        QVERIFY(area);
        QTest::qWait(50);
        area->ensureWidgetVisible(settings->calibrateButton(), 50, 120);
        settings->colourCardButton()->setFocus(Qt::TabFocusReason);
        save(grabAt(app.window.get(), 1.0), QStringLiteral("settings_calibration"), lang, 1.0);

        std::vector<Filament> truth = defaultFilaments();
        // The true light values of filaments 1 and 3 differ from the defaults, so the fit has
        // values to find that are not the ones in force.
        truth[1].lightPerMm = {0.06, 0.53, 0.83};
        truth[3].lightPerMm = {0.91, 0.70, 0.08};
        test::Camera camera;
        // The lamp falls off across the card: 0.55 at (0, 0), 0.9 at (1, 0), 0.45 at (0, 1) and
        // 0.8 at (1, 1).
        camera.lamp = [](double x, double y) { return 0.55 + 0.35 * x - 0.1 * y; };
        camera.blur = 3;
        camera.noise = 3;
        const ColourCard card = colourCard(defaultFilaments());
        const Tr tr(lang);
        // The first fit comes from a photographed card and the second from a plain white 600 × 400
        // picture. The names array pairs with this one by index.
        const Expected<ColourCardFit> fits[] = {fitColourCard(card, test::photograph(card, truth, camera)),
                                                fitColourCard(card, test::plainPixels(600, 400, kWhite))};
        const QString names[] = {QStringLiteral("calibration_dialog"), QStringLiteral("calibration_refused")};
        for (std::size_t i = 0; i < std::size(fits); ++i) {
            // The dialog's answer is ignored; each dialog is rejected after its grabs.
            VtDialog* dialog = openCalibrationDialog(settings, tr, defaultFilaments(), fits[i], [](bool) {});
            QTRY_VERIFY(dialog->isVisible());
            // The lines settle at the dialog's width once the layout has run.
            QTest::qWait(50);
            for (const double dpr : {1.0, 2.0})
                save(grabWithDialog(app.window.get(), dialog, dpr), names[i], lang, dpr);
            dialog->reject();
        }
    }

    // The background glow at unusual shapes, messages over the editor in its
    // wide and stacked layouts, and names from a hostile stored file in the
    // home list and the editor's title.
    void messagesAndNames()
    {
        // Only English is used. The glow pictures are named from the size, such as glow_1920x600.
        const std::string lang = "en";
        for (const QSize size : {QSize(1280, 720), QSize(1920, 600), QSize(500, 1000)}) {
            VtScaffold scaffold;
            scaffold.setBody(new QWidget);
            scaffold.resize(size);
            save(grabAt(&scaffold, 1.0), QStringLiteral("glow_%1x%2").arg(size.width()).arg(size.height()), lang, 1.0);
        }
        UiHome home;
        // The design is first built with an empty name, then its "name" key is removed, so the
        // stored entry has no name at all.
        Json missing = designJson("h5", DesignKind::monument, "");
        missing.erase("name");
        // The stored names carry a right-to-left override, a bell, an escape sequence, a tab and a
        // newline, a 10,000-character name, and an override between spaces.
        home.store(Json{{"language", lang},
                        {"designs", Json::array({designJson("h0", DesignKind::lamp, "Bedside lamp"),
                                                 designJson("h1", DesignKind::litho, "holiday\u202Elts.exe"),
                                                 designJson("h2", DesignKind::lamp, "bell\a\x1B[2Jtab\tnew\nline"),
                                                 designJson("h3", DesignKind::lamp, std::string(10000, 'W')),
                                                 designJson("h4", DesignKind::figure, " \u202E "), missing})}});
        UiApp app(home, lang);
        auto* screen = app.top<HomeScreen>();
        auto* area = screen->findChild<QScrollArea*>();
        // Scrolls so the designs title sits 200 px below the viewport's top.
        area->verticalScrollBar()->setValue(screen->designsTitle()->mapTo(area->widget(), QPoint()).y() - 200);
        save(grabAt(app.window.get(), 1.0), QStringLiteral("home_hostile_names"), lang, 1.0);
        area->verticalScrollBar()->setValue(0);
        app.nav()->showSnack(QString::fromStdString(app.state->tr()("saved")));
        QTest::qWait(20);
        save(grabAt(app.window.get(), 1.0), QStringLiteral("home_snack"), lang, 1.0);
        app.nav()->snackBar()->hide();

        // h3 is the design with the 10,000-character name, so the editor's title is drawn with it.
        auto* editor = new EditorScreen(app.scope(), app.state->designById("h3")->clone(), false);
        QSignalSpy shown(editor, &EditorScreen::previewShown);
        app.nav()->push(editor);
        QVERIFY(shown.wait(30000));
        QTest::qWait(100);
        save(grabAt(app.window.get(), 1.0), QStringLiteral("editor_long_name"), lang, 1.0);
        const QString message = QString::fromStdString(app.state->tr()("crop_auto_done"));
        // At each size the window is resized, given 100 ms to lay out, and then shows the snack
        // before the grab.
        for (const QSize size : {QSize(1280, 720), QSize(900, 700), QSize(600, 800)}) {
            app.window->resize(size);
            QTest::qWait(100);
            app.nav()->showSnack(message);
            QTest::qWait(20);
            save(grabAt(app.window.get(), 1.0), QStringLiteral("editor_snack_%1x%2").arg(size.width()).arg(size.height()),
                 lang, 1.0);
        }
        app.nav()->snackBar()->hide();
    }

    // The panels of the lamp, figure, monument and fixture in their main
    // modes: the editor as the window shows it and the whole panel column.
    void panels_data() { screens_data(); }
    // Each case merges its own params over the kind's defaults and says how many photos the design
    // gets.
    void panels()
    {
        QFETCH(QString, language);
        const std::string lang = language.toStdString();
        struct Case {
            const char* name;
            DesignKind kind;
            Json params; // over the kind's defaults
            int photos;
            bool twice = false; // also at twice the density (German, the longest texts)
        };
        const std::vector<Case> cases = {
            // A pattern, ribs and waves, and a custom hole wider than the lamp's foot.
            {"panel_lamp", DesignKind::lamp,
             {{"pattern", "diamonds"}, {"ribs", 12}, {"waves", 3}, {"base", "custom"}, {"customHole", 110}}, 0, true},
            {"panel_figure_stand", DesignKind::figure, {{"mode", "stand"}}, 1, true},
            {"panel_figure_medal", DesignKind::figure, {{"mode", "medal"}, {"size", 60}}, 1},
            {"panel_monument_one", DesignKind::monument, {{"mode", "symmetric"}}, 1},
            {"panel_monument_two", DesignKind::monument, {{"mode", "twoPhotos"}}, 2, true},
            // A base wider than the bed: the warning line shows.
            {"panel_fixture_floor", DesignKind::fixture, {{"type", "floor"}, {"baseD", 280}, {"bed", 220}}, 0, true},
            {"panel_fixture_ceiling", DesignKind::fixture, {{"type", "ceiling"}}, 0},
        };
        UiHome home;
        // Two tower photos: a 360 × 480 front and a narrower 240 × 480 side.
        writeTower(home, QStringLiteral("foto_front.png"), 360, 480);
        writeTower(home, QStringLiteral("foto_side.png"), 240, 480);
        Json designs = Json::array();
        for (const Case& c : cases) {
            Json params = Design::defaultParams(c.kind);
            for (const auto& [key, value] : c.params.items())
                params[key] = value;
            // The photo count picks the files: 0 gives none, 1 gives the front, and 2 gives the
            // front and the side.
            Json design = designJson(c.name, c.kind, "Gallery", c.photos > 0 ? "foto_front.png" : "",
                                     c.photos > 1 ? "foto_side.png" : "");
            design["params"] = params;
            designs.push_back(design);
        }
        home.store(Json{{"language", lang}, {"designs", designs}});
        UiApp app(home, lang);
        for (const Case& c : cases) {
            auto* editor = new EditorScreen(app.scope(), app.state->designById(c.name)->clone(), false);
            QSignalSpy shown(editor, &EditorScreen::previewShown);
            app.nav()->push(editor);
            QVERIFY(shown.wait(30000));
            QTest::qWait(100); // the panel follows on the next pass
            const QString name = QString::fromLatin1(c.name);
            QVERIFY2(panelFits(editor), qPrintable(name));
            save(grabAt(app.window.get(), 1.0), name, lang, 1.0);
            save(grabColumn(editor, 1.0), name + QStringLiteral("_column"), lang, 1.0);
            // Twice the density is saved only for cases marked for it, and only in German.
            if (c.twice && lang == "de") {
                save(grabAt(app.window.get(), 2.0), name, lang, 2.0);
                save(grabColumn(editor, 2.0), name + QStringLiteral("_column"), lang, 2.0);
            }
            // Narrow: the panel under the preview, as wide as the window.
            app.window->resize(720, 900);
            QTest::qWait(100);
            // At 720 × 900 the editor must no longer be side by side, and the panel must still fit
            // its column.
            QVERIFY2(!editor->sideBySide() && panelFits(editor), qPrintable(name));
            save(grabAt(app.window.get(), 1.0), name + QStringLiteral("_narrow"), lang, 1.0);
            app.window->resize(VitrelleApp::kWindowSize);
            QTest::qWait(100);
            // The editor is left and the test waits for the home screen, so the next case starts
            // from the same screen.
            editor->leave();
            QTRY_VERIFY(app.top<HomeScreen>());
        }
    }
};

// QTEST_MAIN creates the application object and runs every test slot in turn.
QTEST_MAIN(GalleryTest)
#include "gallery_test.moc"
