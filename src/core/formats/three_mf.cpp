/*
 * Writes a 3MF package: a zip archive of content types, relationships, the model XML, an optional
 * PNG thumbnail and, when objects carry parts or solid infill is asked, two slicer configuration
 * files. The model text is the heavy part. segmentsOf cuts it into fixed stretches, and
 * ModelDeflater's threads each claim segments, write them through ModelText and deflate them with
 * zlib. ModelSource then hands the joined stream to libzip as already compressed, while FileSink
 * routes libzip's output into a StagedFile that writeThreeMf opens, fills and finishes, leaving
 * the rename to the caller or to the path overload. layOutOnBed, drawThumbnail and todayDate
 * prepare values a package carries.
 */
#include "core/formats/three_mf.h"

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <charconv>
#include <cmath>
#include <ctime>
#include <exception>
#include <numeric>
#include <string_view>
#include <thread>
#include <utility>

#include <sys/types.h>
#include <unistd.h>

#include "core/render/render.h"

#ifndef VITRELLE_VERSION
#define VITRELLE_VERSION "0"
#endif

namespace vt {
namespace {

// Maps each extension in the package to its media type. Being a constant, it outlives zip_close,
// as the borrowing buffer source below needs.
constexpr char kContentTypes[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">\n"
    " <Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>\n"
    " <Default Extension=\"model\" ContentType=\"application/vnd.ms-package.3dmanufacturing-3dmodel+xml\"/>\n"
    " <Default Extension=\"png\" ContentType=\"image/png\"/>\n"
    "</Types>\n";

// Kept in three pieces so the thumbnail relationship is added only when the package has a
// thumbnail; writeThreeMf joins them.
constexpr char kRelationshipsStart[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
    " <Relationship Target=\"/3D/3dmodel.model\" Id=\"rel0\""
    " Type=\"http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel\"/>\n";
constexpr char kThumbnailRelationship[] =
    " <Relationship Target=\"/Metadata/thumbnail.png\" Id=\"rel1\""
    " Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/thumbnail\"/>\n";
constexpr char kRelationshipsEnd[] = "</Relationships>\n";

// std::to_chars without a precision writes the shortest text that reads back as the same value,
// whatever the locale, so coordinates round-trip exactly. 32 characters hold any float or double
// in that form.
void appendNumber(std::string& out, float value)
{
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    out.append(text, end);
}

void appendNumber(std::string& out, double value)
{
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    out.append(text, end);
}

void appendNumber(std::string& out, std::int64_t value)
{
    char text[24];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    out.append(text, end);
}

// The model text falls into segments of at most this many vertices or
// triangles (some 700 KB of text), each made and deflated on its own, so
// every core can take a share. The cut points depend on the meshes alone:
// however many threads work, the package comes out the same.
constexpr std::size_t kSegmentItems = 16384;

// One stretch of the model text: vertices or triangles [begin, end) of one
// object, with the text around them that belongs there. The first segment
// opens the model, the last one closes it with the build items.
struct Segment {
    enum class Part { vertices, triangles, none };
    Part part = Part::none;
    std::size_t object = 0;
    std::size_t begin = 0, end = 0;
};

// Each object gives its vertex segments and then its triangle segments, the order ModelText must
// write them in. A mesh of 40,000 vertices gives [0, 16384), [16384, 32768) and [32768, 40000).
// The do-while makes one empty segment for a zero count, so the object's opening and closing tags
// are still written.
std::vector<Segment> segmentsOf(const ThreeMfPackage& package)
{
    std::vector<Segment> segments;
    for (std::size_t o = 0; o < package.objects.size(); ++o) {
        const Mesh& mesh = *package.objects[o].mesh;
        for (const auto& [part, count] : {std::pair{Segment::Part::vertices, static_cast<std::size_t>(mesh.vertexCount())},
                                          std::pair{Segment::Part::triangles, static_cast<std::size_t>(mesh.triangleCount())}}) {
            std::size_t begin = 0;
            do {
                const std::size_t end = std::min(count, begin + kSegmentItems);
                segments.push_back({part, o, begin, end});
                begin = end;
            } while (begin < count);
        }
    }
    if (segments.empty())
        segments.push_back({}); // a package of no objects: the model's frame alone
    return segments;
}

// Writes the text of one segment.
class ModelText {
public:
    // Holds only a reference, so the package must outlive every write.
    explicit ModelText(const ThreeMfPackage& package) : package_(package) {}

    // first and last add the model's head and tail. An object's opening tags come with its vertex
    // segment that starts at 0, and each list's closing tags come with the segment that reaches
    // its end. The segments concatenated in order therefore form one document.
    void write(const Segment& segment, bool first, bool last, std::string& out) const
    {
        if (first)
            head(out);
        if (segment.part == Segment::Part::vertices) {
            // positions holds x, y, z for each vertex, so vertex i starts at 3·i.
            const auto positions = package_.objects[segment.object].mesh->positions();
            if (segment.begin == 0)
                objectStart(segment.object, out);
            for (std::size_t at = segment.begin * 3; at < segment.end * 3; at += 3) {
                out.append("<vertex x=\"");
                appendNumber(out, positions[at]);
                out.append("\" y=\"");
                appendNumber(out, positions[at + 1]);
                out.append("\" z=\"");
                appendNumber(out, positions[at + 2]);
                out.append("\"/>\n");
            }
            // Comparing with the whole array finds the final vertex segment; a mesh with no
            // vertices closes its list in its single empty segment.
            if (segment.end * 3 == positions.size())
                out.append("</vertices>\n<triangles>\n");
        } else if (segment.part == Segment::Part::triangles) {
            const auto indices = package_.objects[segment.object].mesh->triangles();
            for (std::size_t at = segment.begin * 3; at < segment.end * 3; at += 3) {
                out.append("<triangle v1=\"");
                appendNumber(out, static_cast<std::int64_t>(indices[at]));
                out.append("\" v2=\"");
                appendNumber(out, static_cast<std::int64_t>(indices[at + 1]));
                out.append("\" v3=\"");
                appendNumber(out, static_cast<std::int64_t>(indices[at + 2]));
                out.append("\"/>\n");
            }
            if (segment.end * 3 == indices.size())
                out.append("</triangles>\n</mesh>\n</object>\n");
        }
        if (last)
            build(out);
    }

private:
    void head(std::string& out) const
    {
        out.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<model unit=\"millimeter\" xml:lang=\"en-US\" xmlns=\"")
            .append(kThreeMfCoreNamespace)
            .append("\">\n");
        metadata(out, "Title", package_.title);
        metadata(out, "Application", package_.application);
        metadata(out, "CreationDate", package_.creationDate);
        out.append("<resources>\n");
    }

    static void metadata(std::string& out, const char* name, const std::string& value)
    {
        out.append("<metadata name=\"").append(name).append("\">").append(xmlEscaped(value)).append("</metadata>\n");
    }

    void objectStart(std::size_t object, std::string& out) const
    {
        // Object ids are the object's index plus one, and build items refer to them the same way.
        out.append("<object id=\"");
        appendNumber(out, static_cast<std::int64_t>(object + 1));
        out.append("\" type=\"model\" name=\"")
            .append(xmlEscaped(package_.objects[object].name))
            .append("\">\n<mesh>\n<vertices>\n");
    }

    void build(std::string& out) const
    {
        out.append("</resources>\n<build>\n");
        for (const ThreeMfItem& item : package_.items) {
            out.append("<item objectid=\"");
            appendNumber(out, static_cast<std::int64_t>(item.object + 1));
            out.append("\"");
            // A non-zero offset becomes a 3×4 matrix: the first nine numbers are the identity and
            // the last three the translation (x, y, 0).
            if (item.x != 0 || item.y != 0) {
                out.append(" transform=\"1 0 0 0 1 0 0 0 1 ");
                appendNumber(out, item.x);
                out.append(" ");
                appendNumber(out, item.y);
                out.append(" 0\"");
            }
            out.append("/>\n");
        }
        out.append("</build>\n</model>\n");
    }

    const ThreeMfPackage& package_;
};

// The model file deflated, ready for the archive: one raw deflate stream
// made of independently compressed segments. Every segment but the last ends
// on a byte boundary with an empty stored block (a sync flush), so the pieces
// join into one stream any inflater reads straight through, as parallel gzip
// tools join theirs; the CRC of the whole text is combined from the segments'.
struct DeflatedModel {
    // One deflated segment per piece, in segment order. textBytes and crc describe the
    // uncompressed text and deflatedBytes the joined pieces; libzip needs all three for the
    // entry's header.
    std::vector<std::string> pieces;
    std::uint64_t textBytes = 0;
    std::uint64_t deflatedBytes = 0;
    std::uint32_t crc = 0;
};

class ModelDeflater {
public:
    // segments_ is declared before results_, so it is built first and results_ gets one slot per
    // segment.
    ModelDeflater(const ThreeMfPackage& package, int level, const Progress& progress)
        : text_(package), segments_(segmentsOf(package)), level_(level), results_(segments_.size()),
          progress_(progress)
    {
    }

    // A stop was asked while the text was being made: nothing to write.
    bool stopped() const { return stopped_; }

    // Empty when out of memory, when zlib refused or when a stop was asked.
    std::optional<DeflatedModel> run(int threads)
    {
        std::vector<std::thread> helpers;
        // Starts no more threads than segments, and at least one. The calling thread works too, so
        // wanted − 1 helpers are started. A helper that cannot be started ends the starting, and
        // the threads already running share its segments.
        const std::size_t wanted = std::min<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)), segments_.size());
        for (std::size_t i = 1; i < wanted; ++i) {
            try {
                helpers.emplace_back([this] { work(); });
            } catch (const std::exception&) {
                break; // fewer threads to be had: the others take their share
            }
        }
        work();
        for (std::thread& helper : helpers)
            helper.join();
        // A failure in any worker, or a stop, voids the whole result, even where other segments
        // finished.
        if (failed_ || stopped_)
            return std::nullopt;

        DeflatedModel model;
        // Combines the CRCs in segment order. crc32_combine takes the CRC so far, the next piece's
        // CRC and that piece's length, and gives the CRC of the joined text without reading it
        // again.
        model.crc = static_cast<std::uint32_t>(::crc32(0, nullptr, 0));
        model.pieces.reserve(results_.size());
        for (Result& result : results_) {
            model.crc = static_cast<std::uint32_t>(
                ::crc32_combine(model.crc, result.crc, static_cast<z_off_t>(result.textBytes)));
            model.textBytes += result.textBytes;
            model.deflatedBytes += result.bytes.size();
            model.pieces.push_back(std::move(result.bytes));
        }
        return model;
    }

private:
    struct Result {
        std::string bytes;
        uLong crc = 0;
        std::size_t textBytes = 0;
    };

    void work()
    {
        z_stream stream{};
        // windowBits −15 selects raw deflate with no zlib header or trailer, the form a zip entry
        // stores. Memory level 8 is zlib's default. Each worker keeps one stream and resets it for
        // every segment.
        if (::deflateInit2(&stream, level_, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            failed_ = true;
            return;
        }
        try {
            // text and out are reused across segments, so each worker's buffers only grow to its
            // largest segment.
            std::string text, out;
            // The atomic counter hands each segment to exactly one worker. Each worker writes only
            // that segment's results_ slot, so the pieces keep segment order whatever order they
            // were made in.
            for (std::size_t i = next_++; i < segments_.size() && !failed_ && !stopped_; i = next_++) {
                text.clear();
                const bool last = i + 1 == segments_.size();
                text_.write(segments_[i], i == 0, last, text);
                Result& result = results_[i];
                result.textBytes = text.size();
                // The CRC of this segment alone, started from crc32's initial value; run combines
                // them later.
                result.crc = ::crc32(::crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(text.data()),
                                     static_cast<uInt>(text.size()));
                if (!deflateSegment(stream, text, last, out)) {
                    failed_ = true;
                    break;
                }
                // deflateReset zeroes total_out, so it counts this segment's bytes only.
                result.bytes.assign(out.data(), static_cast<std::size_t>(stream.total_out));
                // Helper threads must not throw: a stop is noted and ends every worker's loop.
                if (progress_.stopRequested())
                    stopped_ = true;
                else
                    progress_.note(static_cast<double>(++done_) / static_cast<double>(segments_.size()));
            }
        } catch (const std::bad_alloc&) {
            failed_ = true;
        }
        ::deflateEnd(&stream);
    }

    // The segment's raw deflate data into `out` (its first stream.total_out bytes).
    static bool deflateSegment(z_stream& stream, const std::string& text, bool last, std::string& out)
    {
        // Resetting keeps the allocated state but starts a fresh raw stream with no history, so
        // each segment is compressed independently.
        if (::deflateReset(&stream) != Z_OK)
            return false;
        // The bound covers a finished stream; a sync flush adds its empty block.
        out.resize(std::max<std::size_t>(out.size(), ::deflateBound(&stream, static_cast<uLong>(text.size())) + 64));
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
        stream.avail_in = static_cast<uInt>(text.size());
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = static_cast<uInt>(out.size());
        const int status = ::deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
        // The last segment must end the stream. Any other must have taken all its input and left
        // room in out, because with avail_out at zero deflate may still hold flush output it could
        // not write, and the piece would come out short.
        return last ? status == Z_STREAM_END : status == Z_OK && stream.avail_in == 0 && stream.avail_out > 0;
    }

    ModelText text_;
    std::vector<Segment> segments_;
    int level_;
    std::vector<Result> results_;
    Progress progress_;
    // next_ hands out segment indices and done_ counts finished ones for progress. failed_ and
    // stopped_ are checked by every worker's loop, so one worker's end stops the rest after their
    // current segment.
    std::atomic<std::size_t> next_{0};
    std::atomic<std::size_t> done_{0};
    std::atomic<bool> failed_{false};
    std::atomic<bool> stopped_{false};
};

// The deflated model as a libzip source that says it is deflated already,
// with its CRC and sizes: libzip then copies it into the archive unchanged.
class ModelSource {
public:
    explicit ModelSource(const DeflatedModel& model) : model_(model) { zip_error_init(&error_); }
    ~ModelSource() { zip_error_fini(&error_); }
    ModelSource(const ModelSource&) = delete;
    ModelSource& operator=(const ModelSource&) = delete;

    static zip_int64_t callback(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        return static_cast<ModelSource*>(self)->handle(data, length, command);
    }

private:
    zip_int64_t handle(void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        switch (command) {
        case ZIP_SOURCE_OPEN:
            // Reset on open, so libzip can read the model again from its start.
            piece_ = 0;
            taken_ = 0;
            return 0;
        case ZIP_SOURCE_READ:
            return read(static_cast<char*>(data), length);
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &error_);
            if (!stat)
                return -1;
            zip_stat_init(stat);
            // The entry's date is the moment libzip asks for the stat.
            stat->mtime = std::time(nullptr);
            stat->size = model_.textBytes;
            stat->comp_size = model_.deflatedBytes;
            stat->crc = model_.crc;
            stat->comp_method = ZIP_CM_DEFLATE;
            stat->encryption_method = ZIP_EM_NONE;
            stat->valid |= ZIP_STAT_MTIME | ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC |
                           ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&error_, data, length);
        case ZIP_SOURCE_SUPPORTS:
            return ZIP_SOURCE_SUPPORTS_READABLE;
        default:
            zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    // Fills up to length bytes across piece boundaries, with piece_ and taken_ keeping the place
    // between calls. With pieces of 10 and 5 bytes, a read of 12 takes all of the first and 2 of
    // the second, leaving taken_ at 2. Once every piece is taken it returns 0, the end of the
    // data.
    zip_int64_t read(char* out, zip_uint64_t length)
    {
        zip_uint64_t done = 0;
        while (done < length && piece_ < model_.pieces.size()) {
            const std::string& piece = model_.pieces[piece_];
            const std::size_t n = std::min<std::size_t>(piece.size() - taken_, length - done);
            std::copy_n(piece.data() + taken_, n, out + done);
            taken_ += n;
            done += n;
            if (taken_ == piece.size()) {
                ++piece_;
                taken_ = 0;
            }
        }
        return static_cast<zip_int64_t>(done);
    }

    const DeflatedModel& model_;
    zip_error_t error_;
    std::size_t piece_ = 0;
    std::size_t taken_ = 0;
};

// The archive's bytes go into the staged file through its descriptor; libzip
// seeks back to complete each entry's header. Committing is left to the
// caller, so the package takes its name only when the whole export does.
class FileSink {
public:
    // Holds a reference, so the staged file must outlive the archive's zip_close.
    explicit FileSink(StagedFile& file) : file_(file) { zip_error_init(&error_); }
    ~FileSink() { zip_error_fini(&error_); }
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    static zip_int64_t callback(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        return static_cast<FileSink*>(self)->handle(data, length, command);
    }

    const std::optional<std::string>& failure() const { return failure_; }
    std::uint64_t size() const { return size_; }

private:
    zip_int64_t handle(void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        switch (command) {
        // The libzip set of commands a writable source answers. The ones that need nothing here
        // return 0 below.
        case ZIP_SOURCE_SUPPORTS:
            return ZIP_SOURCE_SUPPORTS_WRITABLE;
        case ZIP_SOURCE_STAT: {
            // An empty file: a new archive, nothing of an old one to read.
            auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &error_);
            if (!stat)
                return -1;
            zip_stat_init(stat);
            // Size 0 together with ZIP_TRUNCATE makes libzip start a new archive without reading
            // anything.
            stat->size = 0;
            stat->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_OPEN:
        case ZIP_SOURCE_READ:
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_SEEK:
        case ZIP_SOURCE_TELL:
        case ZIP_SOURCE_FREE:
        case ZIP_SOURCE_COMMIT_WRITE:
        case ZIP_SOURCE_ROLLBACK_WRITE:
        case ZIP_SOURCE_REMOVE:
            return 0;
        case ZIP_SOURCE_BEGIN_WRITE:
            position_ = 0;
            size_ = 0;
            return 0;
        case ZIP_SOURCE_WRITE:
            return write(data, length);
        case ZIP_SOURCE_SEEK_WRITE: {
            // libzip's helper turns the request's offset and whence into an absolute position,
            // from the current position and the size written so far.
            const zip_int64_t to = zip_source_seek_compute_offset(position_, size_, data, length, &error_);
            if (to < 0)
                return -1;
            // Writes go through the staged file's descriptor, so this seek sets where the next
            // write lands.
            if (::lseek(file_.fd(), static_cast<off_t>(to), SEEK_SET) < 0)
                return fail(file_.failure(errno));
            position_ = static_cast<std::uint64_t>(to);
            return 0;
        }
        case ZIP_SOURCE_TELL_WRITE:
            return static_cast<zip_int64_t>(position_);
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&error_, data, length);
        default:
            zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    zip_int64_t write(const void* data, zip_uint64_t length)
    {
        if (auto error = file_.write(data, length))
            return fail(std::move(*error));
        // After a seek back to rewrite a header, position_ can be below size_, so size_ keeps the
        // furthest byte written.
        position_ += length;
        size_ = std::max(size_, position_);
        return static_cast<zip_int64_t>(length);
    }

    // Keeps the first failure's text, which carries the path and the system's reason; libzip
    // itself only learns of a generic write error.
    zip_int64_t fail(std::string text)
    {
        if (!failure_)
            failure_ = std::move(text);
        zip_error_set(&error_, ZIP_ER_WRITE, 0);
        return -1;
    }

    StagedFile& file_;
    zip_error_t error_;
    std::optional<std::string> failure_;
    std::uint64_t position_ = 0;
    std::uint64_t size_ = 0;
};

bool finiteMesh(const Mesh& mesh)
{
    const auto positions = mesh.positions();
    return std::all_of(positions.begin(), positions.end(), [](float v) { return std::isfinite(v); });
}

// Adds one entry; the source is the archive's from then on, even on failure.
bool addEntry(zip_t* archive, const char* name, zip_source_t* source, zip_int32_t method, zip_uint32_t level)
{
    if (!source)
        return false;
    // On success the archive owns the source; on failure it is still the caller's and is freed
    // here. A failed compression setting leaves the entry added, and the false result stops
    // further adding.
    const zip_int64_t index = zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        return false;
    }
    return zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), method, level) == 0;
}

// The object's parts as written: its own, or the whole mesh as one part.
std::vector<ThreeMfPart> partsOf(const ThreeMfObject& object)
{
    // Given parts must cover the mesh's triangles in order, with counts summing to its triangle
    // count. The configs derive each part's first and last triangle from these counts.
    if (!object.parts.empty()) {
        assert(std::accumulate(object.parts.begin(), object.parts.end(), std::size_t(0),
                               [](std::size_t n, const ThreeMfPart& p) { return n + p.triangles; }) ==
               static_cast<std::size_t>(object.mesh->triangleCount()));
        return object.parts;
    }
    // A single part spanning every triangle, so the result is never empty.
    return {{object.name, static_cast<std::size_t>(object.mesh->triangleCount()), 1}};
}

// The number of build items that place this object, reported as its instances_count.
std::size_t itemsOf(const ThreeMfPackage& package, std::size_t object)
{
    return static_cast<std::size_t>(std::count_if(package.items.begin(), package.items.end(),
                                                  [&](const ThreeMfItem& item) { return item.object == object; }));
}

void appendAttribute(std::string& out, const char* name, std::string_view value)
{
    // The value is escaped, quotes included, so it cannot end the attribute early.
    out.append(" ").append(name).append("=\"").append(xmlEscaped(value)).append("\"");
}

// PrusaSlicer's object settings for full infill: 100 % of a pattern that can
// fill whole (its default pattern cannot), and Bambu Studio's / OrcaSlicer's
// names for the same (their "zig-zag" is the rectilinear pattern).
constexpr std::pair<const char*, const char*> kPrusaSolidInfill[] = {{"fill_density", "100%"},
                                                                     {"fill_pattern", "rectilinear"}};
constexpr std::pair<const char*, const char*> kBambuSolidInfill[] = {{"sparse_infill_density", "100%"},
                                                                     {"sparse_infill_pattern", "zig-zag"}};

} // namespace

bool hasSlicerConfig(const ThreeMfPackage& package)
{
    // The two slicer configs are written only when some object has its own parts or the package
    // asks for solid infill.
    return package.solidInfill || std::any_of(package.objects.begin(), package.objects.end(),
                                              [](const ThreeMfObject& o) { return !o.parts.empty(); });
}

std::string prusaModelConfig(const ThreeMfPackage& package)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n";
    const auto metadata = [&](const char* indent, const char* type, const char* key, std::string_view value) {
        out.append(indent).append("<metadata type=\"").append(type).append("\" key=\"").append(key).append("\"");
        appendAttribute(out, "value", value);
        out.append("/>\n");
    };
    for (std::size_t i = 0; i < package.objects.size(); ++i) {
        const ThreeMfObject& object = package.objects[i];
        out.append(" <object id=\"").append(std::to_string(i + 1)).append("\" instances_count=\"");
        out.append(std::to_string(itemsOf(package, i))).append("\">\n");
        metadata("  ", "object", "name", object.name);
        if (package.solidInfill)
            for (const auto& [key, value] : kPrusaSolidInfill)
                metadata("  ", "object", key, value);
        // A volume's triangle ids are inclusive and run on from the previous volume: parts of 100,
        // 0 and 50 triangles give volumes 0–99 and 100–149. A part with no triangles is skipped,
        // since its last id would fall before its first.
        std::size_t first = 0;
        for (const ThreeMfPart& part : partsOf(object)) {
            if (part.triangles == 0)
                continue;
            out.append("  <volume firstid=\"").append(std::to_string(first)).append("\" lastid=\"");
            out.append(std::to_string(first + part.triangles - 1)).append("\">\n");
            metadata("   ", "volume", "name", part.name);
            metadata("   ", "volume", "volume_type", "ModelPart");
            metadata("   ", "volume", "extruder", std::to_string(part.extruder));
            out.append("  </volume>\n");
            first += part.triangles;
        }
        out.append(" </object>\n");
    }
    out.append("</config>\n");
    return out;
}

std::string bambuModelSettings(const ThreeMfPackage& package)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n";
    const auto metadata = [&](const char* indent, const char* key, std::string_view value) {
        out.append(indent).append("<metadata key=\"").append(key).append("\"");
        appendAttribute(out, "value", value);
        out.append("/>\n");
    };
    for (std::size_t i = 0; i < package.objects.size(); ++i) {
        const ThreeMfObject& object = package.objects[i];
        const std::vector<ThreeMfPart> parts = partsOf(object);
        out.append("  <object id=\"").append(std::to_string(i + 1)).append("\">\n");
        metadata("    ", "name", object.name);
        // partsOf never returns an empty list, so front() exists. The object's extruder is its
        // first part's, even when that part has no triangles.
        metadata("    ", "extruder", std::to_string(parts.front().extruder));
        if (package.solidInfill)
            for (const auto& [key, value] : kBambuSolidInfill)
                metadata("    ", key, value);
        // id counts from 1 and only counts the parts written; first and lastid work as in
        // prusaModelConfig.
        std::size_t first = 0, id = 0;
        for (const ThreeMfPart& part : parts) {
            if (part.triangles == 0)
                continue;
            out.append("    <part id=\"").append(std::to_string(++id)).append("\" subtype=\"normal_part\" firstid=\"");
            out.append(std::to_string(first)).append("\" lastid=\"").append(std::to_string(first + part.triangles - 1));
            out.append("\">\n");
            metadata("      ", "name", part.name);
            metadata("      ", "extruder", std::to_string(part.extruder));
            out.append("    </part>\n");
            first += part.triangles;
        }
        out.append("  </object>\n");
    }
    out.append("</config>\n");
    return out;
}

std::vector<ThreeMfItem> layOutOnBed(const std::vector<ThreeMfObject>& objects)
{
    std::vector<ThreeMfItem> items;
    double area = 0, widest = 0;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const Bounds b = objects[i].mesh->bounds();
        const double w = double(b[3]) - b[0], d = double(b[4]) - b[1];
        // Each object gives one item per copy, and at least one item. Every item adds to area its
        // footprint grown by the gap in x and y.
        for (int c = 0; c < std::max(objects[i].copies, 1); ++c) {
            items.push_back({i, 0, 0});
            area += (w + kLayoutGap) * (d + kLayoutGap);
        }
        widest = std::max(widest, w);
    }
    // A single item keeps its own coordinates, unmoved.
    if (items.size() <= 1)
        return items;

    // Rows about as long as the layout is deep, never shorter than the widest piece.
    const double rowLength = std::max(widest, std::sqrt(area));
    // Pieces go left to right, and a new row starts once the next piece would end past rowLength.
    // For four 40 × 40 pieces with gap G, area is 4·(40+G)², so rowLength is 2·(40+G). The third
    // piece would end at 2·(40+G)+40, so the pieces lie two by two.
    double x = 0, y = 0, rowDepth = 0, right = 0;
    for (ThreeMfItem& item : items) {
        const Bounds b = objects[item.object].mesh->bounds();
        const double w = double(b[3]) - b[0], d = double(b[4]) - b[1];
        // The first piece of a row never wraps, and since rowLength is at least the widest piece,
        // every piece fits an empty row.
        if (x > 0 && x + w > rowLength) {
            y += rowDepth + kLayoutGap;
            x = 0;
            rowDepth = 0;
        }
        // Subtracting the bounds' minimum puts the piece's lower corner at (x, y), whatever its
        // own origin.
        item.x = x - b[0];
        item.y = y - b[1];
        right = std::max(right, x + w);
        rowDepth = std::max(rowDepth, d);
        x += w + kLayoutGap;
    }
    const double depth = y + rowDepth;
    // Centres the whole layout on the origin, since right and depth measure its extent from (0,
    // 0).
    for (ThreeMfItem& item : items) {
        item.x -= right / 2;
        item.y -= depth / 2;
    }
    return items;
}

std::string applicationName()
{
    return std::string("Vitrelle ") + VITRELLE_VERSION;
}

std::string todayDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
    return text;
}

RgbaImage drawThumbnail(const std::vector<ThreeMfObject>& objects, const std::vector<ThreeMfItem>& items,
                        const ViewDescription& view)
{
    const RenderSettings settings = renderSettings(view, kThumbnailSize, kThumbnailSize);

    Renderer renderer;
    FramePainter painter;
    // One piece where it stands is drawn from its own buffers; several are
    // gathered into one mesh at their places on the bed.
    if (items.size() == 1 && items.front().x == 0 && items.front().y == 0) {
        const Mesh& mesh = *objects[items.front().object].mesh;
        return painter.paint(kThumbnailSize, kThumbnailSize, view.lit, renderer.render(previewOf(mesh), settings));
    }
    // Sized once: the copies of a fixture's tube add up to hundreds of
    // thousands of triangles, and growing by doubling would copy them again.
    std::size_t vertices = 0, corners = 0;
    // The counts come from light(), which holds one value per vertex, and from the index array,
    // which holds three corners per triangle.
    for (const ThreeMfItem& item : items) {
        vertices += objects[item.object].mesh->light().size();
        corners += objects[item.object].mesh->triangles().size();
    }
    Mesh all;
    all.reserveMore(vertices, corners / 3);
    for (const ThreeMfItem& item : items) {
        const Mesh& mesh = *objects[item.object].mesh;
        const auto positions = mesh.positions();
        const auto light = mesh.light();
        const auto triangles = mesh.triangles();
        // The piece's indices are shifted by the vertices already gathered, so they point at its
        // own copies.
        const std::int32_t first = all.vertexCount();
        // Only x and y move, so every item keeps its own height.
        for (std::size_t v = 0; v < light.size(); ++v)
            all.addVertex(positions[3 * v] + item.x, positions[3 * v + 1] + item.y, positions[3 * v + 2], light[v]);
        for (std::size_t t = 0; t < triangles.size(); t += 3)
            all.tri(first + triangles[t], first + triangles[t + 1], first + triangles[t + 2]);
    }
    return painter.paint(kThumbnailSize, kThumbnailSize, view.lit, renderer.render(previewOf(all), settings));
}

std::string xmlEscaped(std::string_view text)
{
    // Every byte or character that XML 1.0 does not allow becomes U+FFFD.
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
            // Both kinds of quote are escaped, so the result fits inside either kind of attribute
            // quotes.
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default:
                // XML 1.0 allows no control characters other than tab, line feed and carriage
                // return.
                if (c >= 0x20 || c == '\t' || c == '\n' || c == '\r')
                    out += static_cast<char>(c);
                else
                    out += kReplacement;
            }
            ++i;
            continue;
        }
        // A well-formed sequence: its lead byte's length, continuation bytes,
        // no overlong form, no surrogate, nothing past U+10FFFF.
        const std::size_t length = c >= 0xC2 && c <= 0xDF   ? 2
                                   : c >= 0xE0 && c <= 0xEF ? 3
                                   : c >= 0xF0 && c <= 0xF4 ? 4
                                                            : 0;
        // Lead bytes C0 and C1, which are always over-long, and F5 and above, which lie past
        // U+10FFFF, get length 0 and fail here. So does a sequence cut off by the end of the text.
        bool good = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; good && k < length; ++k)
            good = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (good) {
            const auto second = static_cast<unsigned char>(text[i + 1]);
            // These limit the second byte. After E0 it must be at least A0, and after F0 at least
            // 90, which rules out over-long forms; after ED it must be below A0, which rules out
            // surrogates; after F4 it must be below 90, which stays within U+10FFFF.
            good = !(c == 0xE0 && second < 0xA0) && !(c == 0xED && second >= 0xA0) && !(c == 0xF0 && second < 0x90) &&
                   !(c == 0xF4 && second >= 0x90);
        }
        // U+FFFE and U+FFFF are well-formed UTF-8 but no XML document may hold
        // them: a parser refuses the whole package, so they go as one character.
        const bool forbidden = good && length == 3 && c == 0xEF && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
                               static_cast<unsigned char>(text[i + 2]) >= 0xBE;
        if (forbidden) {
            out += kReplacement;
            i += length;
        } else if (good) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            // A bad byte is replaced alone and scanning resumes at the next one, so "\xC3(" gives
            // U+FFFD and then "(".
            out += kReplacement;
            ++i;
        }
    }
    return out;
}

std::optional<std::string> writeThreeMf(const ThreeMfPackage& package, StagedFile& file,
                                        const ThreeMfOptions& options)
{
    // Checked before the file is opened, so a NaN or infinite coordinate leaves nothing on disk.
    for (const ThreeMfObject& object : package.objects)
        if (!finiteMesh(*object.mesh))
            return file.target().string() + ": a coordinate is not a finite number";

    std::string relationships = kRelationshipsStart;
    if (!package.thumbnailPng.empty())
        relationships += kThumbnailRelationship;
    relationships += kRelationshipsEnd;
    // Both read by zip_close below, so they live until then.
    const bool config = hasSlicerConfig(package);
    const std::string prusaConfig = config ? prusaModelConfig(package) : std::string();
    const std::string bambuConfig = config ? bambuModelSettings(package) : std::string();

    if (auto error = file.open())
        return error;

    // Out-of-range levels are clamped to zlib's 1 … 9. The model deflater and libzip's other
    // deflated entries use the same level.
    const auto level = std::clamp(options.deflateLevel, 1, 9);
    // hardware_concurrency may return 0, hence the floor of one thread.
    const int threads = options.threads > 0 ? options.threads
                                            : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // Making and deflating the text is the work; the archive only copies it.
    ModelDeflater deflater(package, level, options.progress.part(0, 0.95));
    const std::optional<DeflatedModel> deflated = deflater.run(threads);
    if (!deflated) {
        file.discard();
        // The temporary file is removed before Cancelled is thrown, so a stopped export leaves
        // nothing behind. Any other empty result is reported as out of memory.
        if (deflater.stopped())
            throw Cancelled{};
        return file.target().string() + ": out of memory";
    }

    std::optional<std::string> error;
    FileSink sink(file);
    ModelSource model(*deflated);
    zip_error_t zipError;
    zip_error_init(&zipError);
    // libzip writes through FileSink into the staged file. sink and model are locals here, so they
    // outlive zip_close and zip_discard, which both use them.
    zip_source_t* target = zip_source_function_create(&FileSink::callback, &sink, &zipError);
    zip_t* archive = target ? zip_open_from_source(target, ZIP_CREATE | ZIP_TRUNCATE, &zipError) : nullptr;
    if (!archive) {
        error = file.target().string() + ": " + zip_error_strerror(&zipError);
        // zip_open_from_source failed, so the source is still this function's to free.
        if (target)
            zip_source_free(target);
    } else {
        const auto zipLevel = static_cast<zip_uint32_t>(level);
        // The && chain stops at the first entry that fails. Each buffer source borrows its data
        // (freep 0), and that data stays alive until zip_close.
        bool added = addEntry(archive, "[Content_Types].xml",
                              zip_source_buffer(archive, kContentTypes, sizeof kContentTypes - 1, 0), ZIP_CM_DEFLATE,
                              zipLevel) &&
                     addEntry(archive, "_rels/.rels",
                              zip_source_buffer(archive, relationships.data(), relationships.size(), 0), ZIP_CM_DEFLATE,
                              zipLevel) &&
                     // Deflated already: the entry takes the source's own method.
                     addEntry(archive, "3D/3dmodel.model", zip_source_function(archive, &ModelSource::callback, &model),
                              ZIP_CM_DEFAULT, 0);
        if (added && !package.thumbnailPng.empty())
            added = addEntry(archive, "Metadata/thumbnail.png",
                             zip_source_buffer(archive, package.thumbnailPng.data(), package.thumbnailPng.size(), 0),
                             ZIP_CM_STORE, 0);
        if (added && hasSlicerConfig(package))
            added = addEntry(archive, "Metadata/Slic3r_PE_model.config",
                             zip_source_buffer(archive, prusaConfig.data(), prusaConfig.size(), 0), ZIP_CM_DEFLATE,
                             level) &&
                    addEntry(archive, "Metadata/model_settings.config",
                             zip_source_buffer(archive, bambuConfig.data(), bambuConfig.size(), 0), ZIP_CM_DEFLATE,
                             level);
        // zip_close is where libzip writes the entries, so most write errors appear here. The
        // sink's own text is preferred because it holds the path and the system's reason.
        // zip_discard then frees the archive without writing.
        if (!added || zip_close(archive) != 0) {
            if (sink.failure())
                error = sink.failure();
            else
                error = file.target().string() + ": " + zip_error_strerror(zip_get_error(archive));
            zip_discard(archive);
        }
    }
    zip_error_fini(&zipError);
    if (!error)
        error = file.finish();
    if (error)
        file.discard();
    else
        options.progress.note(1);
    return error;
}

std::optional<std::string> writeThreeMf(const ThreeMfPackage& package, const std::filesystem::path& path,
                                        const ThreeMfOptions& options)
{
    StagedFile file(path);
    // This form commits at once. On any error the temporary file is already gone and whatever the
    // path held stays as it was.
    if (auto error = writeThreeMf(package, file, options))
        return error;
    return file.commit();
}

} // namespace vt
