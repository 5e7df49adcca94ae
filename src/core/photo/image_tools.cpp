/*
 * Holds the crop-rectangle helpers and the Pixels image: construction, JSON map reading and
 * writing, brightness sampling and cropping. byteCount guards 4·w·h against negative sizes and
 * size_t overflow. sizeEntry and readMap check the whole map form before either fromMap overload
 * builds a Pixels, so a map that passes also meets the constructor's size assertion.
 * normCrop(Json) only parses into a CropRect and then defers to normCrop(CropRect), which crop
 * also uses.
 */
#include "core/photo/image_tools.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>

namespace vt {

namespace {

// One shared empty array serves every default-constructed Pixels, so bytes_ is never null and
// rgba() and lumAt need no null check.
const std::shared_ptr<const Pixels::Bytes>& emptyBytes()
{
    static const auto empty = std::make_shared<const Pixels::Bytes>();
    return empty;
}

// 4·w·h for non-negative sizes, or nothing when it does not fit in size_t.
std::optional<std::size_t> byteCount(std::int64_t w, std::int64_t h)
{
    // Negative sizes are refused before the cast to size_t, where they would wrap to huge values;
    // e.g. w = 3, h = 2 gives 24.
    if (w < 0 || h < 0)
        return std::nullopt;
    std::size_t n = 0;
    if (__builtin_mul_overflow(static_cast<std::size_t>(w), static_cast<std::size_t>(h), &n)
        || __builtin_mul_overflow(n, std::size_t{4}, &n))
        return std::nullopt;
    return n;
}

// An integer entry of the map form within [0, INT_MAX]; reals, texts and
// out-of-range integers give nothing.
std::optional<int> sizeEntry(const Json& map, const char* key)
{
    auto it = map.find(key);
    if (it == map.end() || !it->is_number_integer())
        return std::nullopt;
    // nlohmann stores a non-negative parsed integer as unsigned, so it is read as uint64_t and a
    // value above INT64_MAX cannot come back negative.
    if (it->is_number_unsigned()) {
        auto v = it->get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
            return std::nullopt;
        return static_cast<int>(v);
    }
    auto v = it->get<std::int64_t>();
    if (v < 0 || v > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(v);
}

// Validates the map form; on success gives the size and the binary entry.
struct MapParts {
    int w;
    int h;
    const Json* rgba;
};

std::optional<MapParts> readMap(const Json& map)
{
    if (!map.is_object())
        return std::nullopt;
    auto w = sizeEntry(map, "w");
    auto h = sizeEntry(map, "h");
    auto rgba = map.find("rgba");
    if (!w || !h || rgba == map.end() || !rgba->is_binary())
        return std::nullopt;
    auto need = byteCount(*w, *h);
    // A longer binary is accepted and its extra bytes ignored; only a shorter one is refused.
    if (!need || rgba->get_binary().size() < *need)
        return std::nullopt;
    // The pointer points into `map` and stays usable only while that map lives unchanged.
    return MapParts{*w, *h, &*rgba};
}

} // namespace

CropRect normCrop(const CropRect& rect)
{
    CropRect r{};
    for (std::size_t i = 0; i < 4; ++i) {
        // NaN is caught here because std::clamp would pass it through unchanged.
        if (!std::isfinite(rect[i]))
            return kFullFrame;
        r[i] = std::clamp(rect[i], 0.0, 1.0);
    }
    // Swapped edges give a negative span and so also fall back to the full frame; e.g. [0, 0.1,
    // 0.5, 0.12] is 0.02 high and becomes kFullFrame.
    if (r[2] - r[0] < kMinCropSpan || r[3] - r[1] < kMinCropSpan)
        return kFullFrame;
    return r;
}

CropRect normCrop(const Json& value)
{
    if (!value.is_array() || value.size() != 4)
        return kFullFrame;
    CropRect r{};
    for (std::size_t i = 0; i < 4; ++i) {
        // is_number accepts integers too, so [0, 0, 1, 1] written with integers is read.
        if (!value[i].is_number())
            return kFullFrame;
        r[i] = value[i].get<double>();
    }
    return normCrop(r);
}

Json cropToJson(const CropRect& rect)
{
    return Json::array({rect[0], rect[1], rect[2], rect[3]});
}

Pixels::Pixels() : bytes_(emptyBytes()) {}

Pixels::Pixels(int w, int h, Bytes rgba)
    : Pixels(w, h, std::make_shared<const Bytes>(std::move(rgba)))
{
}

Pixels::Pixels(int w, int h, std::shared_ptr<const Bytes> rgba) : w_(w), h_(h), bytes_(std::move(rgba))
{
    assert(bytes_);
    [[maybe_unused]] auto need = byteCount(w, h);
    assert(need && bytes_->size() >= *need);
}

std::span<const std::uint8_t> Pixels::rgba() const
{
    // The length comes from w_ and h_, not from the array size, so trailing bytes are left out.
    return {bytes_->data(), static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_) * 4};
}

double Pixels::lumAt(int x, int y) const
{
    if (w_ <= 0 || h_ <= 0)
        return 1.0;
    x = std::clamp(x, 0, w_ - 1);
    y = std::clamp(y, 0, h_ - 1);
    const std::uint8_t* p = bytes_->data() + 4 * (static_cast<std::size_t>(x) + static_cast<std::size_t>(w_) * y);
    double a = p[3] / 255.0;
    // Alpha blends the weighted brightness with white: alpha 0 gives 1.0, and opaque black gives
    // 0.
    return (0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]) / 255.0 * a + (1.0 - a);
}

double Pixels::lum(double u, double v) const
{
    if (w_ <= 0 || h_ <= 0)
        return 1.0;
    // Written so that NaN lands on 0 and infinities on the edges.
    auto clampTo = [](double t, int hi) { return t > 0.0 ? (t < hi ? t : double(hi)) : 0.0; };
    // Subtracting 0.5 puts pixel centres on integers: with w = 4, u = 0.125 gives x = 0, the
    // centre of pixel 0.
    double x = clampTo(u * w_ - 0.5, w_ - 1);
    double y = clampTo(v * h_ - 0.5, h_ - 1);
    int x0 = static_cast<int>(std::floor(x));
    int y0 = static_cast<int>(std::floor(y));
    double fx = x - x0;
    double fy = y - y0;
    double l00 = lumAt(x0, y0);
    // At the last column x0 + 1 is clamped back by lumAt, and fx is 0 there, so the weight of the
    // extra sample is zero.
    double l10 = lumAt(x0 + 1, y0);
    double l01 = lumAt(x0, y0 + 1);
    double l11 = lumAt(x0 + 1, y0 + 1);
    return (l00 * (1 - fx) + l10 * fx) * (1 - fy) + (l01 * (1 - fx) + l11 * fx) * fy;
}

double Pixels::aspect() const
{
    // A zero width with a non-zero height gives 0.
    return h_ == 0 ? 1.0 : static_cast<double>(w_) / h_;
}

Pixels Pixels::crop(const CropRect& rect) const
{
    CropRect r = normCrop(rect);
    if ((r[0] <= 0 && r[1] <= 0 && r[2] >= 1 && r[3] >= 1) || w_ <= 0 || h_ <= 0)
        return *this;
    // Edges round outward: w = 100, left 0.333 gives floor 33 and right 0.667 gives ceil 67, so
    // the crop is 34 pixels wide. The clamps keep it at least one pixel and inside the image.
    int px0 = std::clamp(static_cast<int>(std::floor(r[0] * w_)), 0, w_ - 1);
    int py0 = std::clamp(static_cast<int>(std::floor(r[1] * h_)), 0, h_ - 1);
    int px1 = std::clamp(static_cast<int>(std::ceil(r[2] * w_)), px0 + 1, w_);
    int py1 = std::clamp(static_cast<int>(std::ceil(r[3] * h_)), py0 + 1, h_);
    int cw = px1 - px0;
    int ch = py1 - py0;
    std::size_t rowBytes = 4 * static_cast<std::size_t>(cw);
    Bytes out(rowBytes * ch);
    const std::uint8_t* src = bytes_->data();
    // Rows are copied one at a time because each source row is w_ pixels long while the output
    // rows are cw long.
    for (int i = 0; i < ch; ++i)
        std::memcpy(out.data() + rowBytes * i,
                    src + 4 * (static_cast<std::size_t>(px0) + static_cast<std::size_t>(w_) * (py0 + i)), rowBytes);
    return Pixels(cw, ch, std::move(out));
}

Json Pixels::toMap() const
{
    auto bytes = rgba();
    Json map = Json::object();
    map["w"] = w_;
    map["h"] = h_;
    map["rgba"] = Json::binary(Bytes(bytes.begin(), bytes.end()));
    return map;
}

std::optional<Pixels> Pixels::fromMap(const Json& map)
{
    auto parts = readMap(map);
    if (!parts)
        return std::nullopt;
    const auto& bin = parts->rgba->get_binary();
    // The const overload has to copy the binary bytes into a new vector.
    return Pixels(parts->w, parts->h, Bytes(bin.begin(), bin.end()));
}

std::optional<Pixels> Pixels::fromMap(Json&& map)
{
    auto parts = readMap(map);
    if (!parts)
        return std::nullopt;
    // readMap has already found "rgba", so operator[] reaches that entry and adds nothing. Its
    // bytes are moved out, which leaves the caller's map without them.
    Bytes& bin = map["rgba"].get_binary();
    return Pixels(parts->w, parts->h, std::move(bin));
}

} // namespace vt
