#pragma once
// Decoded photos and crop rectangles.
//
// A `Pixels` is an immutable RGBA image: row by row from the top, each row
// left to right, four bytes per pixel (R, G, B, A), no row padding; pixel
// (x, y) starts at byte 4·(x + w·y). Its bytes are held through a shared
// pointer, so copies (also between threads) share them and never duplicate
// them. Brightness weighs R, G, B by 0.299, 0.587, 0.114 and composites over
// white: a fully transparent pixel reads 1.0.
//
// A crop rectangle is [left, top, right, bottom] as fractions of the photo's
// width and height from its top-left corner, each in [0, 1], at least 0.04
// wide and high. [0, 0, 1, 1] is the whole photo and the answer for anything
// unusable, so a rectangle survives decoding the photo at another size.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/params/json.h"

namespace vt {

using CropRect = std::array<double, 4>;

inline constexpr CropRect kFullFrame{0.0, 0.0, 1.0, 1.0};

// Smallest width and height a crop rectangle may have, as a fraction.
inline constexpr double kMinCropSpan = 0.04;

// Any value -> a valid crop rectangle; never fails. A list of exactly four
// finite numbers is clamped into [0, 1]; the result is kept when it is at
// least kMinCropSpan wide and high (swapped edges are not reordered), else,
// like for every other value, the whole frame.
CropRect normCrop(const Json& value);
CropRect normCrop(const CropRect& rect);

// The same rectangle as a JSON list of four reals.
Json cropToJson(const CropRect& rect);

class Pixels {
public:
    using Bytes = std::vector<std::uint8_t>;

    // The empty 0 × 0 image (reads white everywhere).
    Pixels();
    // `rgba` must hold at least 4·w·h bytes (asserted); bytes beyond are ignored.
    Pixels(int w, int h, Bytes rgba);
    Pixels(int w, int h, std::shared_ptr<const Bytes> rgba);

    int w() const { return w_; }
    int h() const { return h_; }
    // The first 4·w·h bytes.
    std::span<const std::uint8_t> rgba() const;
    // The shared byte array itself (may be longer than 4·w·h).
    const std::shared_ptr<const Bytes>& bytes() const { return bytes_; }

    // Brightness of pixel (x, y) in [0, 1], coordinates clamped into the image.
    double lumAt(int x, int y) const;
    // Bilinear brightness at (u, v): u = 0 left edge, 1 right edge; v = 0 top,
    // 1 bottom; pixel centres lie at half-integers. Non-finite positions read
    // as the nearest edge (NaN as 0).
    double lum(double u, double v) const;
    // w / h, or 1 when h is 0.
    double aspect() const;
    // The part inside the rectangle (normalised by normCrop), its edges rounded
    // outward to whole pixels and at least 1 × 1. The whole frame, or an empty
    // image, returns this image itself, sharing its bytes.
    Pixels crop(const CropRect& rect) const;

    // Map form {"w": int, "h": int, "rgba": binary}. nlohmann's binary value
    // owns its bytes, so this copies them once.
    Json toMap() const;
    // Tolerant reading of the map form: integer "w" and "h" (a real 3.0 is not
    // an integer) that are not negative and whose 4·w·h fits, and a binary
    // "rgba" of at least 4·w·h bytes; anything else gives nothing.
    static std::optional<Pixels> fromMap(const Json& map);
    // The same, taking over the binary bytes of a map that is no longer needed.
    static std::optional<Pixels> fromMap(Json&& map);

private:
    int w_ = 0;
    int h_ = 0;
    std::shared_ptr<const Bytes> bytes_;
};

} // namespace vt
