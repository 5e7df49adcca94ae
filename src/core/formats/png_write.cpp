#include "core/formats/png_write.h"

#include <zlib.h>

#include <cstdint>
#include <new>
#include <string_view>

namespace vt {
namespace {

void putBigEndian(std::string& out, std::uint32_t value)
{
    out.push_back(static_cast<char>(value >> 24));
    out.push_back(static_cast<char>(value >> 16 & 0xFF));
    out.push_back(static_cast<char>(value >> 8 & 0xFF));
    out.push_back(static_cast<char>(value & 0xFF));
}

// Length, type, data, and the CRC-32 of type and data.
void putChunk(std::string& out, std::string_view type, std::string_view data)
{
    putBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = out.size();
    out.append(type).append(data);
    const auto* covered = reinterpret_cast<const Bytef*>(out.data() + typeAt);
    putBigEndian(out, static_cast<std::uint32_t>(crc32(0, covered, static_cast<uInt>(out.size() - typeAt))));
}

} // namespace

std::string encodePng(const RgbaImage& image)
{
    if (image.width <= 0 || image.height <= 0)
        return {};
    const auto width = static_cast<std::size_t>(image.width);
    const auto height = static_cast<std::size_t>(image.height);

    // Each row is its filter byte (0: none) and then its pixels, R, G, B, A
    // from each 0xAARRGGBB word.
    const std::size_t rowBytes = width * 4;
    std::string raw;
    raw.reserve((rowBytes + 1) * height);
    for (std::size_t y = 0; y < height; ++y) {
        raw.push_back('\0');
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint32_t word = image.pixels[y * width + x];
            raw.push_back(static_cast<char>((word >> 16) & 0xFF));
            raw.push_back(static_cast<char>((word >> 8) & 0xFF));
            raw.push_back(static_cast<char>(word & 0xFF));
            raw.push_back(static_cast<char>(word >> 24));
        }
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                  static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw std::bad_alloc(); // the output has room by compressBound, so only memory can run out
    packed.resize(packedSize);

    std::string header;
    putBigEndian(header, static_cast<std::uint32_t>(width));
    putBigEndian(header, static_cast<std::uint32_t>(height));
    header.append({8, 6, 0, 0, 0}); // 8 bits per channel, RGBA, deflate, adaptive filters, no interlace

    std::string out("\x89PNG\r\n\x1a\n", 8);
    putChunk(out, "IHDR", header);
    putChunk(out, "IDAT", packed);
    putChunk(out, "IEND", {});
    return out;
}

} // namespace vt
