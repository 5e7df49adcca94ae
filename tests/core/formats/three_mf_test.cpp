// The 3MF writer checked through lib3mf and libzip: what is written is what
// a slicer reads, names survive any text, the layout never overlaps, the
// thumbnail is a real PNG, and a failed write leaves nothing behind.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <numeric>
#include <set>

#include <sys/resource.h>
#include <sys/stat.h>

#include "core/formats/png_write.h"
#include "core/formats/three_mf.h"
#include "support/solid_check.h"
#include "support/temp_dir.h"
#include "support/three_mf_read.h"

namespace vt {
namespace {

namespace fs = std::filesystem;

// Builds a box centred on the origin in x and y and standing on z = 0, so boxMesh(80, 60, 20)
// spans x −40…40, y −30…30 and z 0…20; the layout tests rely on that centring.
Mesh boxMesh(double w, double d, double h)
{
    Mesh m;
    m.box(-w / 2, -d / 2, 0, w / 2, d / 2, h);
    return m;
}

// A strip of `n` triangles sharing their vertices, with coordinates whose
// shortest decimal forms are long: many chunks of text, every float exact.
Mesh strip(int n)
{
    Mesh m;
    std::int32_t a = m.addVertex(0, 0, 0), b = m.addVertex(0, 1.1f, 0.3f);
    // Each new vertex closes a triangle with the two before it, so n triangles use n + 2 vertices:
    // strip(50) has 52 vertices and 50 triangles. The y values alternate between −1/3 and 1.1, and
    // neither has a short decimal form.
    for (int i = 1; i <= n; ++i) {
        const std::int32_t c = m.addVertex(i * 0.1f + 1e-5f, (i % 2) ? -1.0f / 3 : 1.1f, i * 1e-4f);
        m.tri(a, b, c);
        // Slides the two-vertex window along, so neighbouring triangles share an edge.
        a = b;
        b = c;
    }
    return m;
}

// Builds a package the way the writer expects one. The copies are laid out first, because
// drawThumbnail needs the items to place each copy. The objects are moved into p, so the layout
// and the thumbnail both work on p.objects.
ThreeMfPackage packageOf(std::vector<ThreeMfObject> objects, std::string title = "Lamp")
{
    ThreeMfPackage p{std::move(title), applicationName(), todayDate(), std::move(objects), {}, {}};
    p.items = layOutOnBed(p.objects);
    p.thumbnailPng = encodePng(drawThumbnail(p.objects, p.items, ViewDescription{.yaw = -0.5, .pitch = 0.3, .zoom = kThumbnailZoom}));
    return p;
}

// Reads the whole file as raw bytes. A missing file gives an empty string rather than an error.
std::string fileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The count assertions end the check early on a mismatch, so the coordinate and triangle
// comparisons only run on meshes of equal size.
void expectSameMesh(const Mesh& read, const Mesh& written)
{
    ASSERT_EQ(read.vertexCount(), written.vertexCount());
    ASSERT_EQ(read.triangleCount(), written.triangleCount());
    const auto a = read.positions(), b = written.positions();
    // The comparison is exact, not within a tolerance: any rounding in the text form of a float
    // fails here.
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin())) << "every coordinate reads back as the same float";
    EXPECT_EQ(test::triangleList(read), test::triangleList(written));
}

// Bounds hold x, y, z minima at 0–2 and maxima at 3–5, and only x and y are compared. The
// inequalities are strict, so touching edges do not overlap: with a spanning x 0…10 and b spanning
// x 10…20, the test b[0] < a[3] is 10 < 10, which is false.
bool overlap(const Bounds& a, const Bounds& b)
{
    return a[0] < b[3] && b[0] < a[3] && a[1] < b[4] && b[1] < a[4];
}

// Gives each test its own temporary directory, so files from one test never meet another.
class ThreeMfFile : public ::testing::Test {
protected:
    test::TempDir dir;
};

TEST_F(ThreeMfFile, SlicerReaderGetsEveryObjectItemAndTheMetadata)
{
    const Mesh base = boxMesh(80, 60, 20), tube = boxMesh(30, 30, 120), odd = strip(50);
    // Copies are 1, 3 and 1, so the package should hold five items.
    const ThreeMfPackage package =
        packageOf({{&base, "Base", 1}, {&tube, "Tube section", 3}, {&odd, "Strip", 1}}, "Floor lamp");
    const fs::path path = dir.path() / "fixture.3mf";
    // writeThreeMf returns an empty result on success and a message on failure, so ASSERT_FALSE
    // means the write worked.
    ASSERT_FALSE(writeThreeMf(package, path));

    const test::ThreeMfRead read = test::readThreeMf(path);
    // gtest only builds the streamed message when the assertion fails, so front() is never called
    // on an empty list.
    EXPECT_TRUE(read.warnings.empty()) << read.warnings.front();
    ASSERT_EQ(read.objects.size(), 3u);
    const Mesh* written[] = {&base, &tube, &odd};
    const char* names[] = {"Base", "Tube section", "Strip"};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(read.objects[i].name, names[i]);
        expectSameMesh(read.objects[i].mesh, *written[i]);
    }
    // Only a box is checked for being closed; the strip is an open surface.
    EXPECT_TRUE(test::isClosedSolid(read.objects[1].mesh));

    // One item per copy, each of its object, none overlapping another.
    std::vector<std::uint32_t> ids;
    for (const auto& item : read.items)
        ids.push_back(item.objectId);
    // Items follow the object order, and all copies of an object come together: one Base, three
    // Tube sections, then one Strip.
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{read.objects[0].id, read.objects[1].id, read.objects[1].id,
                                               read.objects[1].id, read.objects[2].id}));
    // Every pair of items is compared once, using each item's mesh bounds moved to its placement.
    for (std::size_t i = 0; i < read.items.size(); ++i)
        for (std::size_t j = i + 1; j < read.items.size(); ++j)
            EXPECT_FALSE(overlap(test::placedBounds(read, read.items[i]), test::placedBounds(read, read.items[j])))
                << "items " << i << " and " << j;

    EXPECT_EQ(read.metadata.at("Title"), "Floor lamp");
    EXPECT_EQ(read.metadata.at("Application"), applicationName());
    EXPECT_EQ(read.metadata.at("CreationDate"), todayDate());
    // The bytes must match exactly, which shows the reader found the same PNG the package carried.
    EXPECT_EQ(read.thumbnail, package.thumbnailPng) << "the thumbnail is linked from the package relationships";
}

TEST_F(ThreeMfFile, PackageHoldsTheFilesTheFormatExpects)
{
    const Mesh box = boxMesh(10, 10, 10);
    const ThreeMfPackage package = packageOf({{&box, "Box", 1}});
    const fs::path path = dir.path() / "box.3mf";
    ASSERT_FALSE(writeThreeMf(package, path));

    // Entries come back in the order they were written, which the next check pins down.
    const std::vector<test::ZipEntry> entries = test::readZipEntries(path);
    std::vector<std::string> names;
    for (const auto& entry : entries)
        names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "3D/3dmodel.model",
                                               "Metadata/thumbnail.png"}));
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.name);
        if (entry.name.ends_with(".png"))
            EXPECT_TRUE(entry.stored) << "a picture gains nothing from deflating";
        else
            EXPECT_TRUE(entry.deflated);
    }
    // Index 2 is the model, by the order checked above.
    const std::string& model = entries[2].bytes;
    EXPECT_NE(model.find(std::string("xmlns=\"") + kThreeMfCoreNamespace + "\""), std::string::npos);
    EXPECT_NE(model.find("unit=\"millimeter\""), std::string::npos);
    // A comma anywhere would mean numbers were written in a locale that uses a decimal comma.
    EXPECT_EQ(model.find(','), std::string::npos) << "no decimal comma";
    EXPECT_NE(entries[0].bytes.find("Extension=\"png\""), std::string::npos);
    EXPECT_NE(entries[1].bytes.find("relationships/metadata/thumbnail"), std::string::npos);
    // The directory holds only the package, so the writer has removed any temporary file it used.
    EXPECT_EQ(test::namesIn(dir.path()), std::vector<std::string>{"box.3mf"}) << "no temporary file stays";
}

// A piece printed in several filaments is one object whose parts are ranges
// of its triangles, each on its own slot; both slicers' configuration parts
// name them and ask for full infill, and a 3MF reader still reads the model.
TEST_F(ThreeMfFile, PartsAndFullInfillReachBothSlicersConfigurations)
{
    // Each box has 12 triangles, so after the append the plate has 24. The parts below cover
    // triangles 0–11 and 12–23.
    Mesh plate = boxMesh(20, 20, 1);
    const Mesh top = boxMesh(10, 10, 3);
    plate.append(top);
    const Mesh stand = boxMesh(5, 5, 5);
    // The part entries give a name, a triangle count and a slot. The Stand has no parts, so it
    // gets one volume named after itself on extruder 1, and its 2 copies become
    // instances_count="2".
    ThreeMfPackage package = packageOf({{&plate, "Plate", 1, {{"White", 12, 1}, {"Cyan & \"Co\"", 12, 3}}},
                                        {&stand, "Stand", 2}});
    package.solidInfill = true;
    const fs::path path = dir.path() / "colour.3mf";
    ASSERT_FALSE(writeThreeMf(package, path));

    const test::ThreeMfRead read = test::readThreeMf(path);
    EXPECT_TRUE(read.warnings.empty()) << read.warnings.front();
    ASSERT_EQ(read.objects.size(), 2u);
    expectSameMesh(read.objects[0].mesh, plate);

    std::map<std::string, std::string> entries;
    for (const test::ZipEntry& entry : test::readZipEntries(path))
        entries[entry.name] = entry.bytes;
    ASSERT_TRUE(entries.contains("Metadata/Slic3r_PE_model.config"));
    ASSERT_TRUE(entries.contains("Metadata/model_settings.config"));
    // The whole file is compared byte for byte. The part name's & and quotes must come out escaped
    // as &amp; and &quot;.
    EXPECT_EQ(entries["Metadata/Slic3r_PE_model.config"],
              R"(<?xml version="1.0" encoding="UTF-8"?>
<config>
 <object id="1" instances_count="1">
  <metadata type="object" key="name" value="Plate"/>
  <metadata type="object" key="fill_density" value="100%"/>
  <metadata type="object" key="fill_pattern" value="rectilinear"/>
  <volume firstid="0" lastid="11">
   <metadata type="volume" key="name" value="White"/>
   <metadata type="volume" key="volume_type" value="ModelPart"/>
   <metadata type="volume" key="extruder" value="1"/>
  </volume>
  <volume firstid="12" lastid="23">
   <metadata type="volume" key="name" value="Cyan &amp; &quot;Co&quot;"/>
   <metadata type="volume" key="volume_type" value="ModelPart"/>
   <metadata type="volume" key="extruder" value="3"/>
  </volume>
 </object>
 <object id="2" instances_count="2">
  <metadata type="object" key="name" value="Stand"/>
  <metadata type="object" key="fill_density" value="100%"/>
  <metadata type="object" key="fill_pattern" value="rectilinear"/>
  <volume firstid="0" lastid="11">
   <metadata type="volume" key="name" value="Stand"/>
   <metadata type="volume" key="volume_type" value="ModelPart"/>
   <metadata type="volume" key="extruder" value="1"/>
  </volume>
 </object>
</config>
)");
    // The other configuration is checked by fragments only, so its surrounding layout may vary.
    const std::string& bambu = entries["Metadata/model_settings.config"];
    for (const char* expected :
         {R"(<part id="1" subtype="normal_part" firstid="0" lastid="11">)",
          R"(<part id="2" subtype="normal_part" firstid="12" lastid="23">)",
          R"(<metadata key="name" value="Cyan &amp; &quot;Co&quot;"/>)", R"(<metadata key="extruder" value="3"/>)",
          R"(<metadata key="sparse_infill_density" value="100%"/>)"})
        EXPECT_NE(bambu.find(expected), std::string::npos) << expected;

    // Parts alone, without full infill, still name the slots and ask for nothing else.
    package.solidInfill = false;
    // Overwrites the same path; the checks below read the new file.
    ASSERT_FALSE(writeThreeMf(package, path));
    for (const test::ZipEntry& entry : test::readZipEntries(path))
        if (entry.name.ends_with(".config")) {
            EXPECT_EQ(entry.bytes.find("infill"), std::string::npos) << entry.name;
            // Slot 3 of the Cyan part must still be named when infill is off.
            EXPECT_NE(entry.bytes.find("value=\"3\""), std::string::npos) << entry.name;
        }
}

// Names are the user's text: every character XML can carry reaches the slicer
// as it was typed; the rest arrive as U+FFFD, and none can break the XML
// around it, which a strict parser would refuse whole.
TEST_F(ThreeMfFile, NamesReadBackAsTypedWhateverTheyHold)
{
    // lib3mf 1.8 hands metadata text over without resolving entities (object
    // names it resolves), so the title of a name with markup characters is
    // checked with Qt's XML reader in the command-line tests instead.
    struct Case {
        // Label shown in the failure trace.
        const char* label;
        std::string name;
        std::string expected;
        // True for names whose title is not checked against lib3mf (see the note above).
        bool markup = false;
    };
    // Each case gives the typed name and what a reader must see. The control-character input is
    // split before "end" because a hex escape would swallow the e and f. In the broken UTF-8 case,
    // the three bytes after \xFF each become their own U+FFFD, four replacements in all after the
    // space.
    const std::vector<Case> cases{
        {"ampersand", "Tom & Jerry &amp;", "Tom & Jerry &amp;", true},
        {"angles", "<object id=\"9\">", "<object id=\"9\">", true},
        {"quotes", "say \"hi\" & 'bye'", "say \"hi\" & 'bye'", true},
        {"accents and emoji", "Lámpara de Señor Müller 🌙✨", "Lámpara de Señor Müller 🌙✨"},
        {"control characters", std::string("tab\there\x01\x1f") + "end", "tab\there\uFFFD\uFFFDend"},
        {"line breaks kept", "two\nlines\r", "two\nlines\r"},
        {"U+FFFE and U+FFFF", "a\xEF\xBF\xBE b\xEF\xBF\xBF", "a\uFFFD b\uFFFD"},
        {"U+FFFD itself and its neighbours", "\xEF\xBF\xBD\xEF\xBF\xBC", "\uFFFD\uFFFC"},
        {"noncharacters XML allows", "\xEF\xB7\x90 \xF0\x9F\xBF\xBE", "\uFDD0 \U0001FFFE"},
        {"broken UTF-8", "caf\xC3 \xFF\xED\xA0\x80!", "caf\uFFFD \uFFFD\uFFFD\uFFFD\uFFFD!"},
        {"empty", "", ""},
    };
    const Mesh box = boxMesh(10, 10, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Every case writes to the same path, replacing the file from the case before.
        const fs::path path = dir.path() / "named.3mf";
        // The name is used for both the object and the title, with two copies.
        ASSERT_FALSE(writeThreeMf(packageOf({{&box, c.name, 2}}, c.name), path));
        // Every XML part of the package must parse without a fault.
        EXPECT_EQ(test::xmlFaults(path), std::vector<std::string>{});
        const test::ThreeMfRead read = test::readThreeMf(path);
        ASSERT_EQ(read.objects.size(), 1u);
        EXPECT_EQ(read.objects[0].name, c.expected);
        if (!c.markup) {
            EXPECT_EQ(read.metadata.at("Title"), c.expected);
        }
        // Two copies give two items, whatever the name holds.
        EXPECT_EQ(read.items.size(), 2u);
    }
}

// The text is made and deflated in segments on several threads, joined into
// one deflate stream: a reader inflates it straight through (libzip checks
// the CRC on the way), and on any number of threads the same bytes are
// stored, so a package never depends on the machine that wrote it.
TEST_F(ThreeMfFile, LargeMeshIsTheSameTextHoweverItIsMadeAndCompressed)
{
    // 60000 triangles, 60002 vertices.
    const Mesh big = strip(60000); // several segments of text
    const Mesh box = boxMesh(5, 5, 5);
    const ThreeMfPackage package = packageOf({{&box, "First", 1}, {&big, "Big", 1}, {&box, "Last", 1}});
    std::string reference;
    std::map<int, std::string> storedAtLevel;
    // Fields are deflate level then thread count. Level 1 is written four ways and level 9 two
    // ways, so each level has more than one thread count to compare.
    for (const ThreeMfOptions options :
         {ThreeMfOptions{1, 1}, ThreeMfOptions{1, 2}, ThreeMfOptions{1, 5}, ThreeMfOptions{1, 0}, ThreeMfOptions{9, 1},
          ThreeMfOptions{9, 3}}) {
        SCOPED_TRACE(::testing::Message() << "level " << options.deflateLevel << ", threads " << options.threads);
        const fs::path path = dir.path() / "big.3mf";
        ASSERT_FALSE(writeThreeMf(package, path, options));
        // Index 2 is the model entry.
        const test::ZipEntry model = test::readZipEntries(path)[2];
        EXPECT_TRUE(model.deflated);
        // The first run sets the text that every other run must reproduce.
        if (reference.empty())
            reference = model.bytes;
        EXPECT_TRUE(model.bytes == reference) << model.bytes.size() << " bytes against " << reference.size();
        // try_emplace keeps the first compressed bytes seen at each level; later runs at that
        // level must match them exactly.
        const auto [stored, first] = storedAtLevel.try_emplace(options.deflateLevel, model.compressed);
        EXPECT_TRUE(first || stored->second == model.compressed) << "the stored bytes depend on the threads";
        // The repetitive model text must shrink to under a third of its size.
        EXPECT_LT(model.compressed.size(), model.bytes.size() / 3);
    }
    // Level 9 must actually compress better than level 1.
    EXPECT_LT(storedAtLevel.at(9).size(), storedAtLevel.at(1).size());
    // Reads the last file written, level 9 on three threads.
    const test::ThreeMfRead read = test::readThreeMf(dir.path() / "big.3mf");
    ASSERT_EQ(read.objects.size(), 3u);
    expectSameMesh(read.objects[1].mesh, big);
    EXPECT_EQ(read.objects[2].name, "Last");
}

// The segments' deflate streams end in sync flushes and only the last one is
// final: zlib inflates the stored data as one raw stream to its end.
TEST_F(ThreeMfFile, ModelIsOneDeflateStreamToItsEnd)
{
    const Mesh big = strip(40000);
    const fs::path path = dir.path() / "one.3mf";
    ASSERT_FALSE(writeThreeMf(packageOf({{&big, "Big", 1}}, "One"), path, ThreeMfOptions{1, 4}));
    const test::ZipEntry model = test::readZipEntries(path)[2];
    z_stream z{};
    // A window of −15 makes zlib read raw deflate data with no zlib header or checksum, which is
    // how the zip entry stores it.
    ASSERT_EQ(inflateInit2(&z, -15), Z_OK);
    // 16 spare bytes let a stream that decodes too long show up in the total_out check instead of
    // stopping at the buffer's end.
    std::string text(model.size + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(model.compressed.data()));
    z.avail_in = static_cast<uInt>(model.compressed.size());
    z.next_out = reinterpret_cast<Bytef*>(text.data());
    z.avail_out = static_cast<uInt>(text.size());
    // A single Z_FINISH call must reach the final block, so no segment may end the stream early.
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    EXPECT_EQ(z.avail_in, 0u) << "nothing stored after the final block";
    // The decoded length must equal the size recorded in the zip entry.
    EXPECT_EQ(z.total_out, model.size);
    inflateEnd(&z);
    text.resize(model.size);
    EXPECT_TRUE(text == model.bytes);
}

TEST(ThreeMfLayout, CopiesAndPiecesNeverOverlapAndTheLayoutIsCentred)
{
    struct Case {
        const char* label;
        std::vector<std::array<double, 3>> pieces; // width, depth, copies
    };
    const std::vector<Case> cases{
        {"one piece stays where it is", {{120, 80, 1}}},
        {"one piece printed four times", {{40, 40, 4}}},
        {"floor lamp", {{220, 220, 1}, {32, 32, 5}, {90, 90, 1}}},
        {"ceiling lamp", {{150, 150, 1}, {110, 110, 1}}},
        {"long and thin", {{300, 5, 2}, {5, 300, 2}, {1, 1, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<Mesh> meshes;
        for (const auto& piece : c.pieces)
            meshes.push_back(boxMesh(piece[0], piece[1], 10));
        std::vector<ThreeMfObject> objects;
        std::size_t copies = 0;
        for (std::size_t i = 0; i < meshes.size(); ++i) {
            // The copy count rides in the third number of each piece.
            objects.push_back({&meshes[i], "p", static_cast<int>(c.pieces[i][2])});
            copies += static_cast<std::size_t>(c.pieces[i][2]);
        }
        const std::vector<ThreeMfItem> items = layOutOnBed(objects);
        ASSERT_EQ(items.size(), copies);
        std::vector<Bounds> placed;
        // Starts with inverted extremes, so the first placed piece sets every bound.
        Bounds all{1e9f, 1e9f, 0, -1e9f, -1e9f, 0};
        for (const ThreeMfItem& item : items) {
            Bounds b = meshes[item.object].bounds();
            // Moves the mesh bounds by the item's offset in x and y only.
            b[0] += float(item.x), b[3] += float(item.x), b[1] += float(item.y), b[4] += float(item.y);
            for (const Bounds& other : placed) {
                // On each axis this is the larger of the two one-sided gaps, and it is positive
                // only when the boxes are apart on that axis. For other spanning x 0…10 and b
                // spanning x 15…25: max(0−25, 15−10) = 5. At least one axis must keep kLayoutGap,
                // with 1e-3 allowed for float rounding.
                const float gapX = std::max(other[0] - b[3], b[0] - other[3]);
                const float gapY = std::max(other[1] - b[4], b[1] - other[4]);
                EXPECT_GE(std::max(gapX, gapY), kLayoutGap - 1e-3);
            }
            placed.push_back(b);
            all = {std::min(all[0], b[0]), std::min(all[1], b[1]), 0,
                   std::max(all[3], b[3]), std::max(all[4], b[4]), 0};
        }
        // The whole layout is centred on the bed origin: its minimum and maximum sum to zero on
        // each axis.
        EXPECT_NEAR(all[0] + all[3], 0, 1e-3);
        EXPECT_NEAR(all[1] + all[4], 0, 1e-3);
        if (copies == 1) {
            // A lone box is already centred, so it must not be moved at all.
            EXPECT_TRUE(items[0].x == 0 && items[0].y == 0);
        }
    }
}

// Decodes the encoder's output with zlib alone: signature, chunk CRCs, size,
// and the pixels row by row.
TEST(PngWrite, DecodesToTheSamePixels)
{
    RgbaImage image{5, 3, {}};
    for (int i = 0; i < 15; ++i)
        image.pixels.push_back(pixelWord(argb(i * 17, 255 - i * 9, i * i)));
    const std::string png = encodePng(image);
    ASSERT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));

    std::string idat;
    std::vector<std::string> types;
    // Each chunk is a 4-byte length, a 4-byte type, its data and a 4-byte CRC, so a chunk takes 12
    // + length bytes. The loop stops when fewer than 12 bytes remain.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const auto* p = reinterpret_cast<const unsigned char*>(png.data() + at);
        // PNG stores lengths big-endian.
        const std::uint32_t length = std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
        const std::string type = png.substr(at + 4, 4), data = png.substr(at + 8, length);
        const auto* c = p + 8 + length;
        const std::uint32_t crc = std::uint32_t(c[0]) << 24 | c[1] << 16 | c[2] << 8 | c[3];
        // A PNG CRC covers the type and the data, but not the length.
        EXPECT_EQ(crc, test::crc32(type + data)) << type;
        types.push_back(type);
        if (type == "IHDR") {
            // Width 5, height 3, bit depth 8, colour type 6 (RGBA), and zero compression, filter
            // and interlace methods.
            EXPECT_EQ(data, std::string("\0\0\0\5\0\0\0\3\x08\x06\0\0\0", 13));
        }
        if (type == "IDAT")
            idat += data;
        at += 12 + length;
    }
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    // Three rows of 1 filter byte plus 5 pixels × 4 bytes: 63 bytes.
    std::string raw(3 * (1 + 5 * 4), '\0');
    uLongf rawSize = raw.size();
    // The joined IDAT data is a zlib stream, so uncompress reads it whole.
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(raw.data()), &rawSize, reinterpret_cast<const Bytef*>(idat.data()),
                         idat.size()),
              Z_OK);
    ASSERT_EQ(rawSize, raw.size());
    for (std::size_t row = 0; row < 3; ++row) {
        EXPECT_EQ(raw[row * 21], '\0') << "no filter";
        const auto* decoded = reinterpret_cast<const unsigned char*>(raw.data() + row * 21 + 1);
        for (std::size_t x = 0; x < 5; ++x) {
            const std::uint32_t word = image.pixels[row * 5 + x];
            // Rebuilds the expected RGBA bytes from the pixel word, which keeps red at bits 16–23,
            // green at 8–15, blue at 0–7 and alpha at 24–31.
            const unsigned char rgba[4] = {static_cast<unsigned char>(word >> 16), static_cast<unsigned char>(word >> 8),
                                           static_cast<unsigned char>(word), static_cast<unsigned char>(word >> 24)};
            EXPECT_TRUE(std::equal(rgba, rgba + 4, decoded + 4 * x)) << "row " << row << " column " << x;
        }
    }
    // An image with no pixels encodes to nothing.
    EXPECT_TRUE(encodePng(RgbaImage{}).empty());
}

TEST(ThreeMfThumbnail, ShowsThePiecesOverTheViewersBackground)
{
    const Mesh box = boxMesh(40, 40, 40);
    const std::vector<ThreeMfObject> objects{{&box, "Box", 2}};
    for (const bool lit : {false, true}) {
        const RgbaImage image = drawThumbnail(objects, layOutOnBed(objects), {.lit = lit, .yaw = -0.5, .pitch = 0.3, .zoom = kThumbnailZoom});
        ASSERT_EQ(image.width, kThumbnailSize);
        ASSERT_EQ(image.height, kThumbnailSize);
        // Same size as the thumbnail, holding only the background, so any differing pixel is one
        // the pieces drew.
        RgbaImage empty{kThumbnailSize, kThumbnailSize, std::vector<std::uint32_t>(image.pixels.size())};
        paintBackground(empty, lit);
        // inner_product with plus and not_equal_to counts the positions where the two pictures
        // differ.
        const auto differing = std::inner_product(image.pixels.begin(), image.pixels.end(), empty.pixels.begin(),
                                                  std::size_t(0), std::plus<>(), std::not_equal_to<>());
        // More than a twentieth of the pixels must differ.
        EXPECT_GT(differing, image.pixels.size() / 20) << "the pieces cover a good part of the picture";
    }
}

// Counts the process's open descriptors under /proc (Linux). The listing includes the iterator's
// own descriptor, but it does so on every call, so comparing two counts stays fair.
std::size_t openFiles()
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

// A failure anywhere leaves whatever the name held before, no temporary file
// and no open descriptor, and says why in the system's words.
TEST_F(ThreeMfFile, FailedWritesLeaveThePreviousFileAndSayWhy)
{
    // The large strip makes a model big enough that the 2,000,000-byte limit stops the write part
    // way through.
    const Mesh small = boxMesh(10, 10, 10), big = strip(200000);
    const fs::path kept = dir.path() / "kept.3mf";
    ASSERT_FALSE(writeThreeMf(packageOf({{&small, "Old", 1}}), kept));
    const std::string previous = fileBytes(kept);
    Mesh broken = boxMesh(1, 1, 1);
    // One coordinate made NaN, which the writer must refuse.
    broken.positionBuffer[4] = std::numeric_limits<float>::quiet_NaN();

    struct Case {
        const char* label;
        std::function<fs::path()> target;
        const Mesh* mesh;
        std::string reason;
        // No file size limit unless a case sets one.
        rlim_t sizeLimit = RLIM_INFINITY;
    };
    // Created before the names are recorded, so the folder is part of the expected listing.
    fs::create_directory(dir.path() / "folder.3mf");
    const std::vector<Case> cases{
        {"disk full", [] { return fs::path("/dev/full"); }, &small, std::strerror(ENOSPC)},
        {"missing folder", [&] { return dir.path() / "missing" / "x.3mf"; }, &small, std::strerror(ENOENT)},
        {"name is a folder", [&] { return dir.path() / "folder.3mf"; }, &small, std::strerror(EISDIR)},
        {"file size limit part way", [&] { return kept; }, &big, std::strerror(EFBIG), 2000000},
        {"coordinate not a number", [&] { return kept; }, &broken, "not a finite number"},
    };
    const auto namesBefore = test::namesIn(dir.path());
    // Going past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. Ignored, it makes
    // the write fail with EFBIG instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::size_t before = openFiles();
        rlimit saved{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit lowered = saved;
        // Taking the smaller value never raises the limit; RLIM_INFINITY leaves it as it was.
        lowered.rlim_cur = std::min(c.sizeLimit, saved.rlim_cur);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lowered), 0);
        const auto error = writeThreeMf(packageOf({{c.mesh, "New", 1}}), c.target());
        ::setrlimit(RLIMIT_FSIZE, &saved);
        ASSERT_TRUE(error) << "the write must fail";
        EXPECT_NE(error->find(c.reason), std::string::npos) << *error;
        // The message must name the path it failed on.
        EXPECT_NE(error->find(c.target().string()), std::string::npos) << *error;
        EXPECT_EQ(openFiles(), before);
        EXPECT_EQ(test::namesIn(dir.path()), namesBefore) << "no temporary file stays";
        // Every failure, the NaN one included, targets or sits beside kept, and the old bytes must
        // survive all of them.
        EXPECT_TRUE(fileBytes(kept) == previous) << "the previous package is untouched";
    }
    std::signal(SIGXFSZ, previousHandler);
}

} // namespace
} // namespace vt
