#pragma once
// A minimal PNG encoder for the pictures the core makes itself (package
// thumbnails): 8-bit RGBA, no interlacing, every row unfiltered, the pixels
// deflated by zlib. Any PNG reader takes it.
#include <string>

#include "core/render/raster.h"

namespace vt {

// The whole file: signature, IHDR, one IDAT, IEND. An image without pixels
// (zero width or height) gives an empty string, as PNG has no such picture.
std::string encodePng(const RgbaImage& image);

} // namespace vt
