/*
 * Reads a 3MF package in two ways. readThreeMf goes through lib3mf's C interface and collects
 * metadata, mesh objects, build items and the thumbnail into a ThreeMfRead. readZipEntries opens
 * the same file with libzip and returns each entry both decompressed and as stored; xmlFaults
 * feeds those entries to expat, and placedBounds pairs an item with its object. Handle releases
 * each lib3mf reference at scope exit, check turns a failing lib3mf result into
 * std::runtime_error, and utf8Text wraps lib3mf's two-call string getters.
 */
#include "support/three_mf_read.h"

#include <Model/COM/NMR_DLLInterfaces.h>
#include <expat.h>
#include <zip.h>

#include <memory>
#include <stdexcept>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace vt::test {
namespace {

using namespace NMR;

// Releases a lib3mf handle when it goes.
struct Handle {
    PLib3MFBase* base = nullptr;
    ~Handle()
    {
        if (base)
            lib3mf_release(base);
    }
};

// Any result other than LIB3MF_OK throws; the message is instance's last error when an instance is
// given and reports one, otherwise the numeric result.
void check(LIB3MFRESULT result, PLib3MFBase* instance, const char* what)
{
    if (result == LIB3MF_OK)
        return;
    DWORD code = 0;
    LPCSTR message = nullptr;
    if (instance)
        lib3mf_getlasterror(instance, &code, &message);
    throw std::runtime_error(std::string(what) + ": " + (message ? message : "lib3mf error " + std::to_string(result)));
}

template <typename Get>
std::string utf8Text(Get get)
{
    // The first call passes no buffer and only asks for the length; the second fills a buffer one
    // byte longer, leaving room for the terminator, and the string is then cut to the reported
    // length.
    ULONG needed = 0;
    get(nullptr, 0, &needed);
    std::string text(needed + 1, '\0');
    get(text.data(), needed + 1, &needed);
    text.resize(needed);
    return text;
}

} // namespace

ThreeMfRead readThreeMf(const std::filesystem::path& path)
{
#if defined(__SANITIZE_ADDRESS__)
    // lib3mf 1.8 opens the package's entries with libzip and never closes
    // them; that leak is the reader's, not the writer's under test.
    const __lsan::ScopedDisabler readerLeaks;
#endif
    ThreeMfRead out;
    // Handles are released in reverse order of declaration, so the reader and the iterators go
    // before the model they came from.
    Handle model;
    check(lib3mf_createmodel(&model.base), nullptr, "create model");
    Handle reader;
    check(lib3mf_model_queryreader(model.base, "3mf", &reader.base), model.base, "reader");
    // The read result is kept while the reader's warnings are gathered, and only then checked,
    // which throws on failure.
    const LIB3MFRESULT read = lib3mf_reader_readfromfileutf8(reader.base, path.c_str());
    DWORD warnings = 0;
    lib3mf_reader_getwarningcount(reader.base, &warnings);
    for (DWORD i = 0; i < warnings; ++i) {
        DWORD code = 0;
        out.warnings.push_back(utf8Text([&](LPSTR b, ULONG n, ULONG* needed) {
            return lib3mf_reader_getwarningutf8(reader.base, i, &code, b, n, needed);
        }));
    }
    check(read, reader.base, "read");

    DWORD metadata = 0;
    check(lib3mf_model_getmetadatacount(model.base, &metadata), model.base, "metadata");
    for (DWORD i = 0; i < metadata; ++i) {
        const std::string key = utf8Text([&](LPSTR b, ULONG n, ULONG* needed) {
            return lib3mf_model_getmetadatakeyutf8(model.base, i, b, n, needed);
        });
        out.metadata[key] = utf8Text([&](LPSTR b, ULONG n, ULONG* needed) {
            return lib3mf_model_getmetadatavalueutf8(model.base, i, b, n, needed);
        });
    }

    Handle meshes;
    check(lib3mf_model_getmeshobjects(model.base, &meshes.base), model.base, "objects");
    // more starts false and movenext sets it; the loop ends when movenext fails or reports no
    // further object.
    for (BOOL more = false; lib3mf_resourceiterator_movenext(meshes.base, &more) == LIB3MF_OK && more;) {
        Handle object;
        check(lib3mf_resourceiterator_getcurrent(meshes.base, &object.base), meshes.base, "object");
        ThreeMfRead::Object& o = out.objects.emplace_back();
        DWORD id = 0;
        check(lib3mf_resource_getresourceid(object.base, &id), object.base, "id");
        o.id = id;
        o.name = utf8Text([&](LPSTR b, ULONG n, ULONG* needed) {
            return lib3mf_object_getnameutf8(object.base, b, n, needed);
        });
        DWORD vertexCount = 0, triangleCount = 0;
        check(lib3mf_meshobject_getvertexcount(object.base, &vertexCount), object.base, "vertices");
        check(lib3mf_meshobject_gettrianglecount(object.base, &triangleCount), object.base, "triangles");
        std::vector<MODELMESHVERTEX> vertices(vertexCount);
        std::vector<MODELMESHTRIANGLE> triangles(triangleCount);
        // The counts are checked first, so the bulk getters are only called when there is data to
        // fill.
        if (vertexCount > 0)
            check(lib3mf_meshobject_getvertices(object.base, vertices.data(), vertexCount, nullptr), object.base,
                  "vertices");
        if (triangleCount > 0)
            check(lib3mf_meshobject_gettriangleindices(object.base, triangles.data(), triangleCount, nullptr),
                  object.base, "triangles");
        // Vertices and triangles keep lib3mf's order, so the file's triangle indices address the
        // vertices added just before.
        o.mesh.reserveMore(vertexCount, triangleCount);
        for (const MODELMESHVERTEX& v : vertices)
            o.mesh.addVertex(v.m_fPosition[0], v.m_fPosition[1], v.m_fPosition[2]);
        for (const MODELMESHTRIANGLE& t : triangles)
            o.mesh.tri(static_cast<std::int32_t>(t.m_nIndices[0]), static_cast<std::int32_t>(t.m_nIndices[1]),
                       static_cast<std::int32_t>(t.m_nIndices[2]));
    }

    Handle items;
    check(lib3mf_model_getbuilditems(model.base, &items.base), model.base, "build");
    for (BOOL more = false; lib3mf_builditemiterator_movenext(items.base, &more) == LIB3MF_OK && more;) {
        Handle item;
        check(lib3mf_builditemiterator_getcurrent(items.base, &item.base), items.base, "item");
        ThreeMfRead::Item& i = out.items.emplace_back();
        DWORD id = 0;
        check(lib3mf_builditem_getobjectresourceid(item.base, &id), item.base, "item object");
        i.objectId = id;
        // transform starts zeroed; after the copy, indices 0 to 8 hold the 3 × 3 part and 9 to 11
        // hold the fourth column, the translation that placedBounds reads.
        MODELTRANSFORM transform{};
        check(lib3mf_builditem_getobjecttransform(item.base, &transform), item.base, "transform");
        // lib3mf keeps the matrix by columns of rows: m_fFields[row 0..2][column 0..3].
        for (int column = 0; column < 4; ++column)
            for (int row = 0; row < 3; ++row)
                i.transform[static_cast<std::size_t>(column * 3 + row)] = transform.m_fFields[row][column];
    }

    Handle thumbnail;
    // When lib3mf returns no thumbnail handle, out.thumbnail stays empty and reading still
    // succeeds.
    if (lib3mf_model_getpackagethumbnailattachment(model.base, false, &thumbnail.base) == LIB3MF_OK && thumbnail.base) {
        ULONG64 size = 0;
        check(lib3mf_attachment_getstreamsize(thumbnail.base, &size), thumbnail.base, "thumbnail");
        out.thumbnail.resize(size);
        if (size > 0)
            check(lib3mf_attachment_writetobuffer(thumbnail.base, reinterpret_cast<BYTE*>(out.thumbnail.data()), size),
                  thumbnail.base, "thumbnail");
    }
    return out;
}

std::vector<ZipEntry> readZipEntries(const std::filesystem::path& path)
{
    int error = 0;
    // ZIP_CHECKCONS asks libzip for extra consistency checks on open; zip_discard closes the
    // read-only archive without writing anything.
    std::unique_ptr<zip_t, decltype(&zip_discard)> archive(zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error),
                                                           &zip_discard);
    if (!archive)
        throw std::runtime_error(path.string() + ": not a ZIP file (libzip error " + std::to_string(error) + ")");
    std::vector<ZipEntry> entries;
    // A negative count from libzip leaves the loop empty, so no entries are returned.
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &stat) != 0)
            throw std::runtime_error("cannot stat entry " + std::to_string(i));
        ZipEntry& entry = entries.emplace_back();
        entry.name = stat.name;
        entry.deflated = stat.comp_method == ZIP_CM_DEFLATE;
        entry.stored = stat.comp_method == ZIP_CM_STORE;
        entry.size = stat.size;
        entry.bytes.resize(stat.size);
        const auto index = static_cast<zip_uint64_t>(i);
        // Each entry is opened twice: once decompressed, where libzip checks the CRC, and once
        // with ZIP_FL_COMPRESSED for the raw stored bytes; a short read of either throws.
        std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip_fopen_index(archive.get(), index, 0), &zip_fclose);
        if (!file || zip_fread(file.get(), entry.bytes.data(), stat.size) != static_cast<zip_int64_t>(stat.size))
            throw std::runtime_error("cannot read entry " + entry.name);
        entry.compressed.resize(stat.comp_size);
        std::unique_ptr<zip_file_t, decltype(&zip_fclose)> raw(
            zip_fopen_index(archive.get(), index, ZIP_FL_COMPRESSED), &zip_fclose);
        if (!raw || zip_fread(raw.get(), entry.compressed.data(), stat.comp_size) !=
                        static_cast<zip_int64_t>(stat.comp_size))
            throw std::runtime_error("cannot read entry " + entry.name + " as stored");
    }
    return entries;
}

std::vector<std::string> xmlFaults(const std::filesystem::path& path)
{
    std::vector<std::string> faults;
    for (const ZipEntry& entry : readZipEntries(path)) {
        // PNG entries are skipped; every other entry is parsed as XML.
        if (entry.name.ends_with(".png"))
            continue;
        std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate(nullptr),
                                                                            &XML_ParserFree);
        if (!parser)
            throw std::runtime_error("expat cannot make a parser");
        // Each entry gets a fresh parser and is parsed in one call marked final, so an element
        // left unclosed at the end is reported as well; the line number is where expat stopped.
        if (XML_Parse(parser.get(), entry.bytes.data(), static_cast<int>(entry.bytes.size()), XML_TRUE) !=
            XML_STATUS_OK)
            faults.push_back(entry.name + ":" + std::to_string(XML_GetCurrentLineNumber(parser.get())) + ": " +
                             XML_ErrorString(XML_GetErrorCode(parser.get())));
    }
    return faults;
}

Bounds placedBounds(const ThreeMfRead& package, const ThreeMfRead::Item& item)
{
    // Uses the first object whose id matches and throws when none does. Only item.transform[9..11]
    // shifts min and max, so rotation or scale in the item does not change the box.
    for (const ThreeMfRead::Object& object : package.objects) {
        if (object.id != item.objectId)
            continue;
        Bounds b = object.mesh.bounds();
        for (int axis = 0; axis < 3; ++axis) {
            b[static_cast<std::size_t>(axis)] += item.transform[static_cast<std::size_t>(9 + axis)];
            b[static_cast<std::size_t>(axis + 3)] += item.transform[static_cast<std::size_t>(9 + axis)];
        }
        return b;
    }
    throw std::runtime_error("no object " + std::to_string(item.objectId));
}

} // namespace vt::test
