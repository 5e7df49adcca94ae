/*
 * Tests the binary STL writer: writeStl output must be an 80-byte header, a 32-bit facet count and
 * 50 bytes per facet, and stlBytes must predict that size. matchesMesh is the shared oracle
 * comparing a file's bytes with its Mesh, and the StlFile fixture gives each test a fresh
 * temporary folder plus roundTrip to write and read back. The tests cover facet normals and facet
 * counts around 20000. Failures must report the system reason and the path, leave the target as it
 * was and close every descriptor. The name must be replaced whole under a size limit, a symbolic
 * link or a racing writer; the tests also cover the umask-derived mode and acceptance by admesh,
 * and rely on /proc/self/fd, mkfifo, /dev/full and RLIMIT_FSIZE.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/mesh/lathe.h"
#include "core/formats/stl.h"
#include "core/mesh/voxels.h"
#include "support/solid_check.h"
#include "support/temp_dir.h"

namespace vt {
namespace {

namespace fs = std::filesystem;

// Reads the whole file into memory in binary mode, so bytes come back exactly as written.
std::vector<unsigned char> readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Copies sizeof(T) bytes at offset into a T with memcpy, which allows unaligned offsets such as 84
// + 50 * f + 48. The caller must keep offset + sizeof(T) within bytes, and values come out in host
// byte order.
template <typename T>
T readAt(const std::vector<unsigned char>& bytes, std::size_t offset)
{
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// Checks a written file against its mesh, byte by byte; names the first facet that differs.
::testing::AssertionResult matchesMesh(const std::vector<unsigned char>& bytes, const Mesh& mesh)
{
    // The size is checked first so every later fixed-offset read stays inside the vector.
    if (bytes.size() != stlBytes(mesh))
        return ::testing::AssertionFailure() << "file has " << bytes.size() << " bytes, stlBytes says "
                                             << stlBytes(mesh);
    const std::string text = "Vitrelle - Tesselon Marrowind";
    for (std::size_t i = 0; i < 80; ++i) {
        // Bytes 0 to 28 must be the 29 header text bytes with the top bit cleared, and bytes 29 to
        // 79 must be zero.
        const unsigned char expected = i < text.size() ? static_cast<unsigned char>(text[i]) & 0x7F : 0;
        if (bytes[i] != expected)
            return ::testing::AssertionFailure() << "header byte " << i << " is " << int(bytes[i]);
    }
    if (readAt<std::uint32_t>(bytes, 80) != mesh.triangleCount())
        return ::testing::AssertionFailure() << "count field " << readAt<std::uint32_t>(bytes, 80);

    const auto pos = mesh.positions();
    const auto tris = mesh.triangles();
    // Facet f starts at 84 + 50 * f (facet 2 at 184), with the normal at +0, corners at +12, +24
    // and +36, and a 16-bit attribute at +48.
    for (std::size_t f = 0; f < tris.size() / 3; ++f) {
        const std::size_t at = 84 + 50 * f;
        for (int corner = 0; corner < 3; ++corner) {
            const float* p = &pos[static_cast<std::size_t>(tris[3 * f + corner]) * 3];
            // Corners are compared as raw bytes, so the file must hold the mesh's floats bit for
            // bit.
            if (std::memcmp(bytes.data() + at + 12 + 12 * corner, p, 12) != 0)
                return ::testing::AssertionFailure() << "facet " << f << " corner " << corner << " differs";
        }
        if (readAt<std::uint16_t>(bytes, at + 48) != 0)
            return ::testing::AssertionFailure() << "facet " << f << " has attribute bytes";
        const double nx = readAt<float>(bytes, at), ny = readAt<float>(bytes, at + 4), nz = readAt<float>(bytes, at + 8);
        const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
        // A zero normal is accepted for degenerate facets, and any other must be unit length
        // within 1e-6; its direction is checked only by StlNormal.
        if (length != 0 && std::abs(length - 1) > 1e-6)
            return ::testing::AssertionFailure() << "facet " << f << " normal has length " << length;
    }
    return ::testing::AssertionSuccess();
}

class StlFile : public ::testing::Test {
protected:
    // Writes the mesh and reads the file back.
    std::vector<unsigned char> roundTrip(const Mesh& mesh, const std::string& name = "piece.stl")
    {
        // writeStl gives an empty optional on success and the reason text otherwise. The streamed
        // *error is evaluated only when the expectation fails, that is when a reason is present.
        const fs::path path = dir.path() / name;
        const auto error = writeStl(mesh, path);
        EXPECT_FALSE(error) << *error;
        return readBytes(path);
    }

    test::TempDir dir;
};

TEST_F(StlFile, EmptyMeshIsHeaderAndZeroCount)
{
    // With no facets the file is the header and a zero count, 84 bytes.
    const auto bytes = roundTrip(Mesh{});
    ASSERT_EQ(bytes.size(), 84u);
    EXPECT_EQ(readAt<std::uint32_t>(bytes, 80), 0u);
    EXPECT_TRUE(matchesMesh(bytes, Mesh{}));
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 29), "Vitrelle - Tesselon Marrowind");
}

TEST_F(StlFile, BoxAndTubeRoundTripBitForBit)
{
    Mesh box;
    box.box(-1.1, 2.2, 0.3, 4.4, 5.5, 6.6);
    EXPECT_TRUE(matchesMesh(roundTrip(box), box));
    Mesh tube;
    lathe(tube, {{0, constantRadius(10)}, {20, constantRadius(10)}}, {{0, constantRadius(5)}, {20, constantRadius(5)}},
          48);
    tube.placeOnBed();
    EXPECT_TRUE(matchesMesh(roundTrip(tube), tube));
}

struct NormalCase {
    std::string name;
    Vec3 a, b, c;
    float nx, ny, nz;
};

void PrintTo(const NormalCase& c, std::ostream* os) { *os << c.name; }

class StlNormal : public StlFile, public ::testing::WithParamInterface<NormalCase> {};

TEST_P(StlNormal, UnitNormalOrZero)
{
    const NormalCase& c = GetParam();
    Mesh m;
    const std::int32_t a = m.addVertex(c.a);
    const std::int32_t b = m.addVertex(c.b);
    m.tri(a, b, m.addVertex(c.c));
    const auto bytes = roundTrip(m);
    ASSERT_TRUE(matchesMesh(bytes, m));
    EXPECT_FLOAT_EQ(readAt<float>(bytes, 84), c.nx);
    EXPECT_FLOAT_EQ(readAt<float>(bytes, 88), c.ny);
    EXPECT_FLOAT_EQ(readAt<float>(bytes, 92), c.nz);
}

// The last three cases have zero area, so their expected normal is (0, 0, 0).
INSTANTIATE_TEST_SUITE_P(
    Stl, StlNormal,
    ::testing::ValuesIn(std::vector<NormalCase>{
        {"counterClockwiseInXY", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0, 0, 1},
        {"clockwiseInXY", {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, 0, 0, -1},
        {"largeAndOffOrigin", {100, 100, 50}, {100, 100, 80}, {100, 140, 50}, -1, 0, 0},
        {"slanted", {0, 0, 0}, {3, 0, 0}, {0, 0, 4}, 0, -1, 0},
        {"diagonal", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, float(1 / std::sqrt(3.0)), float(1 / std::sqrt(3.0)),
         float(1 / std::sqrt(3.0))},
        {"twoEqualVertices", {1, 2, 3}, {1, 2, 3}, {4, 5, 6}, 0, 0, 0},
        {"allEqualVertices", {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, 0, 0, 0},
        {"collinear", {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, 0, 0, 0},
    }),
    [](const auto& info) { return info.param.name; });

// n triangles, each told apart by its first corner's x.
Mesh numberedTriangles(int n)
{
    // Each triangle gets its own three vertices at x = i, so facet i's first corner holds x = i at
    // byte 84 + 50 * i + 12. Any skipped, repeated or reordered facet therefore shows up.
    Mesh m;
    for (int i = 0; i < n; ++i) {
        const std::int32_t a = m.addVertex(i, 0, 0);
        const std::int32_t b = m.addVertex(i, 1, 0);
        m.tri(a, b, m.addVertex(i, 0, 1));
    }
    return m;
}

class StlStaging : public StlFile, public ::testing::WithParamInterface<int> {};

TEST_P(StlStaging, EveryFacetOnceInOrderAcrossBufferBoundaries)
{
    const Mesh m = numberedTriangles(GetParam());
    const auto bytes = roundTrip(m);
    ASSERT_TRUE(matchesMesh(bytes, m));
    EXPECT_EQ(bytes.size(), 84u + 50u * static_cast<std::size_t>(GetParam()));
    for (int i = 0; i < GetParam(); ++i)
        ASSERT_EQ(readAt<float>(bytes, 84 + 50 * static_cast<std::size_t>(i) + 12), float(i)) << "facet " << i;
}

// The counts sit just below, at and above 20000, at its double, and at one count that is not a
// multiple of it.
INSTANTIATE_TEST_SUITE_P(Stl, StlStaging, ::testing::Values(1, 19999, 20000, 20001, 40000, 45678),
                         [](const auto& info) { return "triangles" + std::to_string(info.param); });

TEST_F(StlFile, RewritingTruncatesTheOldFile)
{
    // The first write makes a 15084-byte file (84 + 300 * 50). The second must leave exactly 184
    // bytes, so any kept tail of the old file fails.
    roundTrip(numberedTriangles(300));
    const Mesh small = numberedTriangles(2);
    const auto bytes = roundTrip(small);
    EXPECT_EQ(bytes.size(), 184u);
    EXPECT_TRUE(matchesMesh(bytes, small));
}

TEST(Stl, BytesAreHeaderPlusFiftyPerTriangle)
{
    EXPECT_EQ(stlBytes(Mesh{}), 84u);
    Mesh box;
    box.box(0, 0, 0, 1, 1, 1);
    EXPECT_EQ(stlBytes(box), 84u + 600u);
}

// Open descriptors of this process.
std::size_t openFiles()
{
    // The directory iterator holds a descriptor of its own while counting, but it does so on every
    // call, so before-and-after comparisons are unaffected.
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

struct Fault {
    std::string name;
    // target builds the path inside the test folder and may first create what stands there; reason
    // is text the error must contain.
    std::function<fs::path(const fs::path& dir)> target;
    std::string reason;
    fs::file_type left; // what stays at the target's name
};

void PrintTo(const Fault& c, std::ostream* os) { *os << c.name; }

class StlFault : public StlFile, public ::testing::WithParamInterface<Fault> {};

// writeStl on a worker with a bounded wait: a write that blocks (opening a pipe
// waits for a reader) is released by opening the pipe's other end, and fails.
std::optional<std::string> writeWithoutHanging(const Mesh& mesh, const fs::path& target)
{
    // The lambda captures mesh and target by reference, which stays valid because get() waits for
    // the task before this function returns.
    auto pending = std::async(std::launch::async, [&] { return writeStl(mesh, target); });
    if (pending.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
        ADD_FAILURE() << "the write blocked on " << target;
        // Opening the read end with O_NONBLOCK returns at once and lets a writer blocked opening
        // the pipe continue. Reading then drains the pipe so its writes cannot stall on a full
        // buffer.
        const int reader = ::open(target.c_str(), O_RDONLY | O_NONBLOCK);
        char sink[65536];
        // The loop runs until the task finishes; if open failed it only waits.
        while (pending.wait_for(std::chrono::milliseconds(10)) == std::future_status::timeout)
            if (reader >= 0)
                (void)!::read(reader, sink, sizeof sink);
        if (reader >= 0)
            ::close(reader);
    }
    return pending.get();
}

TEST_P(StlFault, ReturnsTheReasonLeavesTheTargetAndClosesTheFile)
{
    const fs::path target = GetParam().target(dir.path());
    Mesh box;
    box.box(0, 0, 0, 1, 1, 1);
    // Each fault is hit forty times, alternating a twelve-facet box and a 50000-facet mesh, so a
    // small write and a large one must both fail the same way.
    const Mesh large = numberedTriangles(50000);
    const std::size_t before = openFiles();
    const auto namesBefore = test::namesIn(dir.path());
    for (int round = 0; round < 20; ++round) {
        for (const Mesh* mesh : {static_cast<const Mesh*>(&box), &large}) {
            const auto error = writeWithoutHanging(*mesh, target);
            ASSERT_TRUE(error) << "the write must fail";
            EXPECT_NE(error->find(GetParam().reason), std::string::npos) << *error;
            EXPECT_NE(error->find(target.string()), std::string::npos) << *error;
        }
    }
    EXPECT_EQ(openFiles(), before);
    // symlink_status does not follow links, so it reports what stands at the name itself.
    EXPECT_EQ(fs::symlink_status(target).type(), GetParam().left);
    EXPECT_EQ(test::namesIn(dir.path()), namesBefore) << "no temporary file stays";
}

INSTANTIATE_TEST_SUITE_P(
    Stl, StlFault,
    ::testing::ValuesIn(std::vector<Fault>{
        {"missingFolder", [](const fs::path& dir) { return dir / "missing" / "piece.stl"; }, std::strerror(ENOENT),
         fs::file_type::not_found},
        {"pathIsAFolder",
         [](const fs::path& dir) {
             fs::create_directory(dir / "folder.stl");
             return dir / "folder.stl";
         },
         std::strerror(EISDIR), fs::file_type::directory},
        // A device is written into, never renamed over; writing into a pipe could block.
        {"deviceFull", [](const fs::path&) { return fs::path("/dev/full"); }, std::strerror(ENOSPC),
         fs::file_type::character},
        {"pipe",
         [](const fs::path& dir) {
             ::mkfifo((dir / "pipe.stl").c_str(), 0644);
             // A FIFO at the name is refused with the writer's own message rather than a system
             // reason, and the FIFO stays.
             return dir / "pipe.stl";
         },
         "not a regular file", fs::file_type::fifo},
    }),
    [](const auto& info) { return info.param.name; });

// A file-size limit makes a write fail part way, after the header and the first
// full staging buffer went through, even for root: a full disk in small.
TEST_F(StlFile, WriteFailingPartWayKeepsThePreviousFileWhole)
{
    const Mesh old = numberedTriangles(300);
    const std::vector<unsigned char> previous = roundTrip(old, "partial.stl");
    const Mesh m = numberedTriangles(70000);
    const fs::path path = dir.path() / "partial.stl";
    // 1500000 bytes is exactly 30000 facets of 50 bytes after the header. The 70000-facet file
    // needs 3500084 bytes, so the write must fail part way.
    const rlim_t limit = 84 + 1500000;
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, going past the limit makes the write fail with EFBIG instead of ending
    // the process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    const std::size_t before = openFiles();
    rlimit lowered = saved;
    lowered.rlim_cur = limit;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lowered), 0);
    const auto error = writeStl(m, path);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    ASSERT_TRUE(error);
    EXPECT_NE(error->find(std::strerror(EFBIG)), std::string::npos) << *error;
    EXPECT_EQ(openFiles(), before);
    EXPECT_TRUE(readBytes(path) == previous) << "the previous file is untouched";
    EXPECT_EQ(test::namesIn(dir.path()), std::vector<std::string>{"partial.stl"}) << "no temporary file stays";
}

TEST_F(StlFile, SymbolicLinkAtTheNameIsReplacedNotFollowed)
{
    const fs::path elsewhere = dir.path() / "elsewhere.txt";
    std::ofstream(elsewhere) << "keep me";
    fs::create_symlink(elsewhere, dir.path() / "piece.stl");
    const Mesh m = numberedTriangles(3);
    const auto bytes = roundTrip(m);
    EXPECT_TRUE(matchesMesh(bytes, m));
    EXPECT_EQ(fs::symlink_status(dir.path() / "piece.stl").type(), fs::file_type::regular);
    std::ifstream in(elsewhere);
    const std::string kept(std::istreambuf_iterator<char>(in), {});
    EXPECT_TRUE(kept == "keep me") << "the link's target was overwritten (" << kept.size() << " bytes)";
}

TEST_F(StlFile, NewFileGetsTheModeOfAnyNewFile)
{
    // The expected mode is 0666 with the mask bits removed: 022 gives 0644, 002 gives 0664 and 077
    // gives 0600.
    for (const mode_t mask : {mode_t(022), mode_t(002), mode_t(077)}) {
        SCOPED_TRACE(mask);
        const fs::path path = dir.path() / ("mode" + std::to_string(mask) + ".stl");
        // umask is process-wide, so it is restored right after the write, before any assertion can
        // return early.
        const mode_t previous = ::umask(mask);
        const auto error = writeStl(numberedTriangles(2), path);
        ::umask(previous);
        ASSERT_FALSE(error) << *error;
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
    }
}

// Writers of one name race each other while a reader watches: the name always
// holds one whole file, never a mix or a short one, and no temporary stays.
TEST_F(StlFile, ConcurrentWritersOfOneNameEachLeaveAWholeFile)
{
    const fs::path path = dir.path() / "shared.stl";
    // The two meshes differ in size, so a file mixing them or cut short fails matchesMesh for
    // both.
    const Mesh a = numberedTriangles(25000);
    const Mesh b = numberedTriangles(21000);
    // The name holds a whole file before the race starts, so the reader begins with something to
    // compare.
    ASSERT_FALSE(writeStl(a, path));
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    auto writer = [&](const Mesh& mesh) {
        for (int round = 0; round < 15; ++round)
            if (writeStl(mesh, path))
                ++failures;
    };
    std::thread first(writer, std::cref(a));
    std::thread second(writer, std::cref(b));
    int torn = 0;
    std::thread reader([&] {
        // done is set only after both writers have joined, so the reader watches for the whole
        // race.
        while (!done) {
            const auto bytes = readBytes(path);
            if (!matchesMesh(bytes, a) && !matchesMesh(bytes, b))
                ++torn;
        }
    });
    first.join();
    second.join();
    done = true;
    reader.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(torn, 0);
    const auto last = readBytes(path);
    EXPECT_TRUE(matchesMesh(last, a) || matchesMesh(last, b));
    EXPECT_EQ(test::namesIn(dir.path()), std::vector<std::string>{"shared.stl"});
}

TEST_F(StlFile, MissingFolderIsNotCreated)
{
    Mesh box;
    box.box(0, 0, 0, 1, 1, 1);
    EXPECT_TRUE(writeStl(box, dir.path() / "missing" / "piece.stl"));
    EXPECT_FALSE(fs::exists(dir.path() / "missing"));
}

TEST_F(StlFile, SuccessfulWritesLeaveNoDescriptorOpen)
{
    const Mesh m = numberedTriangles(25000);
    const std::size_t before = openFiles();
    for (int round = 0; round < 20; ++round)
        ASSERT_FALSE(writeStl(m, dir.path() / "again.stl"));
    EXPECT_EQ(openFiles(), before);
}

// What admesh reports, by the labels of its report ("Edges fixed", "Volume", ...);
// for the two-column facet table the first (original) column.
struct AdmeshReport {
    int status = -1;
    std::string text;
    std::map<std::string, double> values;

    double operator[](const std::string& label) const
    {
        const auto found = values.find(label);
        // A missing label gives NaN, which compares unequal to every number, so an EXPECT_EQ on an
        // absent label fails instead of passing silently.
        return found == values.end() ? std::nan("") : found->second;
    }
};

AdmeshReport runAdmesh(const std::string& options, const fs::path& file)
{
    AdmeshReport report;
    const std::string command = "admesh " + options + " '" + file.string() + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return report;
    char chunk[4096];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        report.text.append(chunk, n);
    // pclose returns the shell's wait status, so 0 means admesh exited with code 0; the status
    // stays -1 if popen failed.
    report.status = ::pclose(pipe);
    // A label is letters with inner spaces, followed by a colon and an integer or decimal number,
    // possibly negative. emplace never overwrites, so a label seen twice keeps its first value.
    static const std::regex field(R"(([A-Za-z][A-Za-z ]*[A-Za-z])\s*:\s*(-?[0-9]+(\.[0-9]+)?))");
    for (auto it = std::sregex_iterator(report.text.begin(), report.text.end(), field); it != std::sregex_iterator();
         ++it)
        report.values.emplace((*it)[1].str(), std::stod((*it)[2].str()));
    return report;
}

struct AdmeshCase {
    std::string name;
    std::function<void(Mesh&)> build;
};

void PrintTo(const AdmeshCase& c, std::ostream* os) { *os << c.name; }

class StlAdmesh : public StlFile, public ::testing::WithParamInterface<AdmeshCase> {};

// An independent reader must find the written solid closed, consistently wound
// and with its normals right, without repairing anything.
TEST_P(StlAdmesh, AcceptsTheFileWithoutRepairs)
{
    Mesh m;
    GetParam().build(m);
    m.placeOnBed();
    // The solid is checked as closed before writing, so a failure below points at the file rather
    // than the mesh.
    ASSERT_TRUE(test::isClosedSolid(m));
    const fs::path file = dir.path() / (GetParam().name + ".stl");
    ASSERT_FALSE(writeStl(m, file));

    // Checks only, nothing fixed: the edges as written.
    const AdmeshReport exact = runAdmesh("--exact", file);
    ASSERT_EQ(exact.status, 0) << exact.text;
    EXPECT_EQ(exact["Number of facets"], m.triangleCount()) << exact.text;
    EXPECT_EQ(exact["Backwards edges"], 0) << exact.text;
    EXPECT_EQ(exact["Total disconnected facets"], 0) << exact.text;

    // Every check and repair admesh has: none may find work to do.
    const AdmeshReport full = runAdmesh("", file);
    ASSERT_EQ(full.status, 0) << full.text;
    for (const char* label : {"Degenerate facets", "Edges fixed", "Facets removed", "Facets added", "Facets reversed",
                              "Backwards edges", "Normals fixed", "Total disconnected facets"})
        EXPECT_EQ(full[label], 0) << label << "\n" << full.text;
    EXPECT_EQ(full["Number of parts"], 1) << full.text;
    EXPECT_NEAR(full["Volume"], test::signedVolume(m), 1e-4 * test::signedVolume(m)) << full.text;
}

INSTANTIATE_TEST_SUITE_P(
    Stl, StlAdmesh,
    ::testing::ValuesIn(std::vector<AdmeshCase>{
        {"box", [](Mesh& m) { m.box(0, 0, 0, 12.5, 30, 7.25); }},
        {"latheTube",
         [](Mesh& m) {
             lathe(m, {{0, constantRadius(10)}, {20, constantRadius(10)}},
                   {{0, constantRadius(5)}, {20, constantRadius(5)}}, 48);
         }},
        // A tower like a monument's: the cells inside both a front and a side silhouette.
        {"voxelTower",
         [](Mesh& m) {
             // The front silhouette in x and z is full width in layers 0 and 1, x 1 to 4 up to
             // layer 5, and x 2 to 3 above. The side silhouette is full depth in layers 0 and 1,
             // then y 1 to 2.
             auto front = [](int x, int z) { return z < 2 || (z < 6 ? x >= 1 && x <= 4 : x >= 2 && x <= 3); };
             auto side = [](int y, int z) { return z < 2 || (y >= 1 && y <= 2); };
             voxels(m, 6, 4, 8, [&](int x, int y, int z) { return front(x, z) && side(y, z); }, 1.5, 0);
         }},
    }),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace vt
