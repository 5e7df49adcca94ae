/*
 * Builds the stack model, enumerates every candidate stack once in the ColourSolver constructor,
 * and matches colours to them. The constructor fills parallel per-candidate arrays (layers_,
 * white_, light_, lab_) and byLightness_, which nearest() walks outward from the target's L.
 * match() memoises nearest() per cell of an sRGB grid in table_, and solve() calls match() cell by
 * cell, optionally diffusing the error. linearRgb samples the photo as the linear light solve
 * expects.
 */
#include "core/photo/colour_solver.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numeric>

#include "core/photo/tone_model.h"

namespace vt {

Rgb StackModel::light(std::span<const int> layers, int white) const
{
    assert(layers.size() == colours.size());
    Rgb out{};
    for (std::size_t c = 0; c < 3; ++c) {
        // Powers are summed as logs and exponentiated once; the white term counts only layers
        // beyond whiteMin, so whiteMin white with no colour gives exactly 1. Two extra white
        // layers of 0.1 mm through a filament passing 0.5 per mm give 0.5^0.2 ≈ 0.871.
        double logLight = (white - whiteMin) * layerHeight * std::log(filaments[relief].lightPerMm[c]);
        for (std::size_t k = 0; k < colours.size(); ++k)
            logLight += layers[k] * layerHeight * std::log(filaments[colours[k]].lightPerMm[c]);
        out[c] = std::exp(logLight);
    }
    return out;
}

StackModel stackModel(const std::vector<Filament>& filaments, int layers, double layerHeight, double t0, double t1)
{
    assert(layerHeight > 0 && t0 > 0 && t1 > t0);
    StackModel m;
    m.filaments = filaments;
    m.relief = reliefFilament(filaments);
    assert(m.relief >= 0);
    for (int i = 0; i < static_cast<int>(filaments.size()); ++i)
        if (i != m.relief)
            m.colours.push_back(i);
    m.layerHeight = layerHeight;
    m.maxLayers = std::max(layers, 0);
    // Computed as a double so (n + 1)^colours cannot overflow: with 3 colour filaments and 20
    // layers, 21³ = 9261 exceeds 4096 and the loop stops at 15, where 16³ = 4096 fits.
    auto combinations = [&](int n) {
        double total = 1;
        for (std::size_t k = 0; k < m.colours.size(); ++k)
            total *= n + 1;
        return total;
    };
    while (m.maxLayers > 0 && combinations(m.maxLayers) > kMaxLayerCombinations)
        --m.maxLayers;
    // Example: t0 = 0.8 mm, t1 = 3.0 mm at 0.1 mm layers give whiteMin = 8 and whiteMax = 30.
    m.whiteMin = std::max(1, static_cast<int>(std::lround(t0 / layerHeight)));
    m.whiteMax = std::max(m.whiteMin + 1, static_cast<int>(std::lround(t1 / layerHeight)));
    return m;
}

ColourSolver::ColourSolver(StackModel model) : model_(std::move(model))
{
    const std::size_t k = model_.colours.size();
    std::vector<int> counts(k, 0);
    // Candidates come in blocks, one per colour combination, each holding every white thickness in
    // order, so the set holds (maxLayers + 1)^colours × (whiteMax − whiteMin + 1) stacks. With no
    // colour filaments, counts is empty, the counter overflows at once, and only the white
    // thicknesses remain.
    for (;;) {
        for (int w = model_.whiteMin; w <= model_.whiteMax; ++w) {
            for (const int n : counts)
                layers_.push_back(static_cast<std::uint8_t>(n));
            white_.push_back(w);
            light_.push_back(model_.light(counts, w));
            lab_.push_back(labFromLinear(light_.back()));
        }
        // The next combination of colour layers, the first filament counting fastest.
        std::size_t i = 0;
        while (i < k && counts[i] == model_.maxLayers)
            counts[i++] = 0;
        if (i == k)
            break;
        ++counts[i];
    }
    byLightness_.resize(white_.size());
    std::iota(byLightness_.begin(), byLightness_.end(), 0u);
    // Stable, so candidates of equal L keep index order in the lightness list.
    std::stable_sort(byLightness_.begin(), byLightness_.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return lab_[a].L < lab_[b].L; });
}

std::span<const std::uint8_t> ColourSolver::layers(std::size_t i) const
{
    const std::size_t k = model_.colours.size();
    // layers_ is flat, k counts per candidate in `colours` order.
    return {layers_.data() + i * k, k};
}

std::size_t ColourSolver::nearest(const Lab& target) const
{
    // Outward from the target's lightness in both directions; a side stops
    // once its lightness difference alone rules out beating the best.
    const auto start = std::lower_bound(byLightness_.begin(), byLightness_.end(), target.L,
                                        [&](std::uint32_t i, double L) { return lab_[i].L < L; });
    std::ptrdiff_t up = start - byLightness_.begin();
    std::ptrdiff_t down = up - 1;
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(byLightness_.size());
    double best = INFINITY;
    std::size_t bestIndex = 0;
    auto consider = [&](std::uint32_t i) {
        const double d = ciede2000(target, lab_[i]);
        if (d < best || (d == best && i < bestIndex)) {
            best = d;
            bestIndex = i;
        }
    };
    bool upOpen = up < n, downOpen = down >= 0;
    while (upOpen || downOpen) {
        if (upOpen) {
            const std::uint32_t i = byLightness_[static_cast<std::size_t>(up)];
            // |ΔL| / kMaxLightnessWeight is a lower bound on the difference and grows as the walk
            // moves away from target.L, so once it exceeds best no later candidate on this side
            // can win; using > rather than >= still visits ties, keeping the lowest-index rule.
            if ((lab_[i].L - target.L) / kMaxLightnessWeight > best) {
                upOpen = false;
            } else {
                consider(i);
                upOpen = ++up < n;
            }
        }
        if (downOpen) {
            const std::uint32_t i = byLightness_[static_cast<std::size_t>(down)];
            if ((target.L - lab_[i].L) / kMaxLightnessWeight > best) {
                downOpen = false;
            } else {
                consider(i);
                downOpen = --down >= 0;
            }
        }
    }
    return bestIndex;
}

std::size_t ColourSolver::match(const Rgb& linear)
{
    // Allocated on first use: 64³ = 262144 entries, each filled on demand.
    if (table_.empty())
        table_.assign(static_cast<std::size_t>(kSteps) * kSteps * kSteps, -1);
    std::array<int, 3> q{};
    Rgb grid{};
    for (std::size_t c = 0; c < 3; ++c) {
        // The target is rounded in the sRGB encoding, and nearest() runs for the grid colour, not
        // the exact target: linear 0.5 encodes to about 0.735, times 63 ≈ 46.3, so q = 46.
        q[c] = static_cast<int>(std::lround(linearToSrgb(linear[c]) * (kSteps - 1)));
        grid[c] = srgbToLinear(static_cast<double>(q[c]) / (kSteps - 1));
    }
    // Red varies fastest, then green, then blue.
    std::int32_t& entry = table_[static_cast<std::size_t>(q[0] + kSteps * (q[1] + kSteps * q[2]))];
    if (entry < 0)
        entry = static_cast<std::int32_t>(nearest(labFromLinear(grid)));
    return static_cast<std::size_t>(entry);
}

std::vector<std::uint32_t> ColourSolver::solve(std::span<const Rgb> targets, int columns, int rows,
                                               std::span<const std::uint8_t> use, bool diffuse)
{
    const std::size_t count = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    assert(targets.size() == count && use.size() == count);
    std::vector<std::uint32_t> chosen(count, 0);
    // Errors carried to the current row and the next, with a cell of margin on either side.
    std::vector<Rgb> here(static_cast<std::size_t>(columns) + 2), next(here.size());
    for (int r = 0; r < rows; ++r) {
        // next is cleared before each row because the swap has just handed it the previous row's
        // spent buffer.
        std::fill(next.begin(), next.end(), Rgb{});
        for (int c = 0; c < columns; ++c) {
            const std::size_t i = static_cast<std::size_t>(c) + static_cast<std::size_t>(columns) * r;
            // Unused cells neither take nor pass on error; error already carried to them is
            // dropped.
            if (!use[i])
                continue;
            Rgb want = targets[i];
            if (diffuse)
                for (std::size_t ch = 0; ch < 3; ++ch)
                    want[ch] = std::clamp(want[ch] + here[static_cast<std::size_t>(c) + 1][ch], 0.0, 1.0);
            const std::size_t pick = match(want);
            chosen[i] = static_cast<std::uint32_t>(pick);
            if (!diffuse)
                continue;
            const std::size_t x = static_cast<std::size_t>(c) + 1;
            for (std::size_t ch = 0; ch < 3; ++ch) {
                // The four weights 7, 3, 5 and 1 sixteenths add up to the whole error, measured
                // from the clamped target.
                const double e = want[ch] - light_[pick][ch];
                here[x + 1][ch] += e * 7 / 16;
                next[x - 1][ch] += e * 3 / 16;
                next[x][ch] += e * 5 / 16;
                next[x + 1][ch] += e * 1 / 16;
            }
        }
        std::swap(here, next);
    }
    return chosen;
}

namespace {

Rgb linearRgbAt(const Pixels& pixels, int x, int y)
{
    x = std::clamp(x, 0, pixels.w() - 1);
    y = std::clamp(y, 0, pixels.h() - 1);
    const std::uint8_t* p =
        pixels.rgba().data() + 4 * (static_cast<std::size_t>(x) + static_cast<std::size_t>(pixels.w()) * y);
    // Straight alpha over white: a = 0 reads 1 in every channel, a = 1 the pixel itself.
    const double a = p[3] / 255.0;
    Rgb out{};
    for (std::size_t c = 0; c < 3; ++c)
        out[c] = srgbToLinear(p[c] / 255.0) * a + (1 - a);
    return out;
}

} // namespace

Rgb linearRgb(const Pixels& pixels, double u, double v)
{
    const int w = pixels.w(), h = pixels.h();
    if (w <= 0 || h <= 0)
        return {1, 1, 1};
    // A NaN fails t > 0.0 and becomes 0.
    auto clampTo = [](double t, int hi) { return t > 0.0 ? (t < hi ? t : double(hi)) : 0.0; };
    // Pixel centres sit at half-pixel positions: u = 0 gives −0.5, clamped to 0; u = 1 gives w −
    // 0.5, clamped to w − 1 with fx = 0, and the x0 + 1 neighbour is clamped back by linearRgbAt.
    const double x = clampTo(u * w - 0.5, w - 1);
    const double y = clampTo(v * h - 0.5, h - 1);
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    const Rgb a = linearRgbAt(pixels, x0, y0), b = linearRgbAt(pixels, x0 + 1, y0);
    const Rgb c = linearRgbAt(pixels, x0, y0 + 1), d = linearRgbAt(pixels, x0 + 1, y0 + 1);
    Rgb out{};
    for (std::size_t ch = 0; ch < 3; ++ch)
        out[ch] = (a[ch] * (1 - fx) + b[ch] * fx) * (1 - fy) + (c[ch] * (1 - fx) + d[ch] * fx) * fy;
    return out;
}

} // namespace vt
