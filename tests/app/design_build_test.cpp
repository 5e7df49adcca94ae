/*
 * Tests for the app layer that turns a saved design into work for the geometry builder.
 * buildRequest crops each of the two photos by its own rectangle, and photos are kept only for
 * lithophane, figure and monument designs. setExportTarget fills in the output folder, a file-safe
 * base name and each part's translated file name, and those part names come from partFileNames.
 * Other tests check startingView, the first camera angle and lighting for each kind, and
 * loadDesignPhotos, which reads the saved photos at the side photoSide gives and reports the first
 * file it cannot decode.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include <map>
#include <string>

#include "app/design_build.h"
#include "app/files.h"
#include "core/kinds/fixture_parts.h"
#include "support/image_fixtures.h"
#include "test_env.h"

namespace vt {
namespace {

// Left half black, right half white, so a crop shows in the pixels.
Pixels halves(int w, int h)
{
    // The callback ignores y, so whole columns share a value: with w = 100, columns 0 to 49 are
    // black and 50 to 99 are white.
    return test::drawPixels(w, h, [w](int x, int) {
        const std::uint8_t v = x < w / 2 ? 0 : 255;
        return test::Rgba{v, v, v, 255};
    });
}

TEST(DesignBuild, RequestCarriesEachPhotoCroppedByItsOwnRectangle)
{
    // Crops are fractions of the photo. {0,0,0.5,1} on 100x40 gives 50x40. {0.5,0,1,0.5} on 60x60
    // gives 30x30 starting at column 30, which is in the white half.
    Design design("d", DesignKind::monument, {.crop = {0, 0, 0.5, 1}, .crop2 = {0.5, 0, 1, 0.5}});
    const BuildRequest request = buildRequest(design, halves(100, 40), halves(60, 60));
    EXPECT_EQ(request.kind, DesignKind::monument);
    EXPECT_EQ(request.params, design.params);
    ASSERT_TRUE(request.pixels && request.pixels2);
    EXPECT_EQ(request.pixels->w(), 50);
    EXPECT_EQ(request.pixels->h(), 40);
    // Column 49 is the last black column, so the crop keeps the full black half. Luminance runs
    // from 0 for black to 1 for white.
    EXPECT_EQ(request.pixels->lumAt(49, 0), 0.0) << "the black half is kept";
    EXPECT_EQ(request.pixels2->w(), 30);
    EXPECT_EQ(request.pixels2->h(), 30);
    EXPECT_EQ(request.pixels2->lumAt(0, 0), 1.0) << "the white half is kept";
    // The folder and part names stay empty until setExportTarget is called on the request.
    EXPECT_TRUE(request.dir.empty());
    EXPECT_TRUE(request.names.empty());
}

TEST(DesignBuild, KindsWithoutPhotosSendNone)
{
    for (const DesignKind kind : kDesignKinds) {
        SCOPED_TRACE(std::string(designKindName(kind)));
        const BuildRequest request = buildRequest(Design("d", kind), halves(8, 8), halves(8, 8));
        // The other kinds get no pixels even when photos are passed in.
        const bool photos = kind == DesignKind::litho || kind == DesignKind::figure || kind == DesignKind::monument;
        EXPECT_EQ(request.pixels.has_value(), photos);
        EXPECT_EQ(request.pixels2.has_value(), photos);
    }
}

// Every part the generator can hand out gets a file-safe name in every
// language, and the export names the files with them.
TEST(DesignBuild, PartNamesCoverEveryPartKeyAndAreFileSafe)
{
    for (const char* language : {"es", "en", "fr", "de"}) {
        SCOPED_TRACE(language);
        const auto names = partFileNames(Tr(language));
        // The equal size plus a hit for every key means the map holds exactly the part keys.
        ASSERT_EQ(names.size(), kFixturePartKeys.size());
        for (const std::string_view key : kFixturePartKeys) {
            const auto name = names.find(std::string(key));
            ASSERT_NE(name, names.end()) << key;
            EXPECT_FALSE(name->second.empty());
            // The set is slash, backslash (written twice), dot and space, so no name can make a
            // path, a hidden file or an extension.
            EXPECT_EQ(name->second.find_first_of("/\\\\. "), std::string::npos) << name->second;
        }
    }
    const std::map<std::string, std::string> english{
        {"base", "Base"}, {"pole", "Tube"}, {"head", "Head"}, {"plate", "Ceiling_plate"}, {"canopy", "Canopy"}};
    EXPECT_EQ(partFileNames(Tr("en")), english);
    EXPECT_EQ(partFileNames(Tr("es")).at("canopy"), "Floron") << "accents taken off";
    EXPECT_EQ(partFileNames(Tr("de")).at("base"), "Fuss");
}

TEST(DesignBuild, ExportTargetNamesTheBaseFileSafely)
{
    struct Case {
        const char* name;
        const char* base;
    };
    // The apostrophe is dropped and the inner space becomes an underscore. An empty name and a
    // path-only name fall back to the default base. Outer spaces are trimmed, but accented letters
    // are kept.
    const Case cases[] = {{"Grandma's lamp", "Grandmas_lamp"}, {"", "Vitrelle"}, {"../..", "Vitrelle"}, {"  Ñandú  ", "Ñandú"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A lamp needs no photos, so none are passed.
        BuildRequest request = buildRequest(Design("d", DesignKind::lamp), std::nullopt, std::nullopt);
        setExportTarget(request, "/tmp/out", c.name, Tr("fr"));
        EXPECT_EQ(request.dir, "/tmp/out");
        EXPECT_EQ(request.base, c.base);
        EXPECT_EQ(request.names, partFileNames(Tr("fr")));
    }
}

TEST(DesignBuild, ViewerStartsAsEachKindIsBestSeen)
{
    struct Case {
        const char* name;
        DesignKind kind;
        Json params;
        ViewDescription view;
    };
    // Only a lithophane starts lit and turned less far. For a figure, the mode parameter picks the
    // pitch: a keychain or medal is seen from higher up, while a fixture is seen from lower down.
    const Case cases[] = {
        {"litho", DesignKind::litho, Json::object(), {.lit = true, .yaw = -0.3, .pitch = 0.3}},
        {"lamp", DesignKind::lamp, Json::object(), {.lit = false, .yaw = -0.5, .pitch = 0.3}},
        {"standing figure", DesignKind::figure, Json{{"mode", "stand"}}, {.lit = false, .yaw = -0.5, .pitch = 0.3}},
        {"keychain", DesignKind::figure, Json{{"mode", "keychain"}}, {.lit = false, .yaw = -0.5, .pitch = 0.9}},
        {"medal", DesignKind::figure, Json{{"mode", "medal"}}, {.lit = false, .yaw = -0.5, .pitch = 0.9}},
        {"fixture", DesignKind::fixture, Json::object(), {.lit = false, .yaw = -0.5, .pitch = 0.15}},
        {"monument", DesignKind::monument, Json::object(), {.lit = false, .yaw = -0.5, .pitch = 0.3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ViewDescription view = startingView(c.kind, c.params);
        // The values are compared exactly, so they must equal these literals.
        EXPECT_EQ(view.yaw, c.view.yaw);
        EXPECT_EQ(view.pitch, c.view.pitch);
        EXPECT_EQ(view.lit, c.view.lit);
    }
}

TEST(DesignBuild, SavedPhotosLoadUncroppedAndAnUnreadableOneIsNamed)
{
    Files files(test::freshDir());
    files.dir(QStringLiteral("fotos"));
    QImage image(40, 20, QImage::Format_RGBA8888);
    image.fill(Qt::gray);
    ASSERT_TRUE(image.save(files.imagePath(QStringLiteral("front.png"))));
    {
        QFile broken(files.imagePath(QStringLiteral("side.jpg")));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
    }

    Design good("d", DesignKind::monument, {.image = "front.png", .crop = {0, 0, 0.5, 1}});
    // The 40x20 photo is smaller than the editor side, so its width stays 40, and the crop is not
    // applied on load.
    const DesignPhotos loaded = loadDesignPhotos(files, good, photoSide(false));
    ASSERT_TRUE(loaded.photo);
    EXPECT_EQ(loaded.photo->w(), 40) << "uncropped";
    // With image2 empty, no second photo is loaded.
    EXPECT_FALSE(loaded.photo2);
    EXPECT_FALSE(loaded.unreadable) << "a photo not named is no failure";

    Design broken("d", DesignKind::monument, {.image = "front.png", .image2 = "side.jpg"});
    // The front photo still loads. The message has the form path, ": ", then kNotAPicture.
    const DesignPhotos failed = loadDesignPhotos(files, broken, photoSide(true));
    EXPECT_TRUE(failed.photo);
    EXPECT_FALSE(failed.photo2);
    ASSERT_TRUE(failed.unreadable);
    EXPECT_EQ(*failed.unreadable,
              files.imagePath(QStringLiteral("side.jpg")) + QStringLiteral(": ") + QLatin1String(kNotAPicture));

    Design lamp("d", DesignKind::lamp, {.image = "front.png"});
    // A lamp loads no photos even though it names one.
    const DesignPhotos none = loadDesignPhotos(files, lamp, photoSide(true));
    EXPECT_FALSE(none.photo);
    EXPECT_FALSE(none.unreadable);
}

TEST(DesignBuild, PhotoSidesAreTheEditorsAndTheExports)
{
    EXPECT_EQ(photoSide(false), 640);
    EXPECT_EQ(photoSide(true), 2048);
}

} // namespace
} // namespace vt
