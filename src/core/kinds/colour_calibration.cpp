/*
 * Reads a photo of the colour card and fits each filament's light through 1 mm. fitColourCard
 * first checks that a patch's middle spans enough pixels, then averages every patch's middle into
 * linear light with meanLinear, and marks readings outside the camera's range as unused. For each
 * channel it builds least-squares normal equations on log light from the used patches and solves
 * them with solve. The solution gives every patch a fitted value, an RMS residual and each
 * filament's clamped light per mm. cardRefusal sorts refusals by matching the same string
 * constants that fitColourCard fails with, so the two must change together.
 */
#include "core/kinds/colour_calibration.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/photo/tone_model.h"

namespace vt {
namespace {

// A patch's middle: this fraction of its edge is left out on every side.
constexpr double kPatchInset = 0.25;
// Pixels across a patch's middle, at the least, for a reading to mean anything.
constexpr int kMinPixelsAcross = 2;
// Light outside this range is the camera's floor or its clipping, not the card.
constexpr double kDarkest = 0.002, kBrightest = 0.97;
// The reasons of a refusal, which cardRefusal tells apart.
constexpr std::string_view kTooSmall = "the photo is too small to read the card's patches";
// This reason is only a suffix: the full reason starts with "the patches of " and the filament's
// name, so cardRefusal matches both ends instead of the whole string.
constexpr std::string_view kUnreadable = " are too dark or too bright in the photo to be measured";
constexpr std::string_view kMisplaced = "the photo does not show the card's patches where they should be";
// The lamp's field: 1, x, y, x², x·y, y² over the card scaled to [-1, 1].
constexpr int kFieldTerms = 6;

// Averages linear light over the pixels whose centres lie in the patch's middle half. On a 75 mm
// card photographed 750 px wide, a patch from 6.5 to 14.5 mm is inset 2 mm to 8.5…12.5 mm, which
// is 85…125 px; subtracting 0.5 and taking ceil and floor keeps pixels 85 to 124. The range is
// clamped to the photo. If no pixel is left, the zero sums are divided by 1 and the reading is
// black.
Rgb meanLinear(const Pixels& photo, const ColourCard& card, const ColourCardPatch& patch)
{
    const double dx = (patch.x1 - patch.x0) * kPatchInset, dy = (patch.y1 - patch.y0) * kPatchInset;
    const auto px = [&](double x) { return x / card.width * photo.w(); };
    const auto py = [&](double y) { return y / card.height * photo.h(); };
    const int x0 = static_cast<int>(std::ceil(px(patch.x0 + dx) - 0.5));
    const int x1 = static_cast<int>(std::floor(px(patch.x1 - dx) - 0.5));
    const int y0 = static_cast<int>(std::ceil(py(patch.y0 + dy) - 0.5));
    const int y1 = static_cast<int>(std::floor(py(patch.y1 - dy) - 0.5));
    const auto rgba = photo.rgba();
    Rgb sum{};
    int count = 0;
    for (int y = std::max(y0, 0); y <= std::min(y1, photo.h() - 1); ++y)
        for (int x = std::max(x0, 0); x <= std::min(x1, photo.w() - 1); ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * photo.w() + x) * 4;
            for (std::size_t c = 0; c < 3; ++c)
                sum[c] += srgbToLinear(rgba[at + c] / 255.0);
            ++count;
        }
    for (double& s : sum)
        s /= std::max(count, 1);
    return sum;
}

// Solves the symmetric system a·x = b (n × n, row-major) by Gaussian
// elimination with partial pivoting; false when it is singular.
bool solve(std::vector<double>& a, std::vector<double>& b, int n)
{
    // scale makes the singularity test relative: a pivot no bigger than 1e-12 of the largest entry
    // counts as zero, whatever the units. An all-zero matrix fails at the first column.
    double scale = 0;
    for (double v : a)
        scale = std::max(scale, std::abs(v));
    for (int col = 0; col < n; ++col) {
        int pivot = col;
        for (int r = col + 1; r < n; ++r)
            if (std::abs(a[r * n + col]) > std::abs(a[pivot * n + col]))
                pivot = r;
        if (std::abs(a[pivot * n + col]) <= 1e-12 * scale)
            return false;
        if (pivot != col) {
            for (int k = 0; k < n; ++k)
                std::swap(a[col * n + k], a[pivot * n + k]);
            std::swap(b[col], b[pivot]);
        }
        for (int r = col + 1; r < n; ++r) {
            const double f = a[r * n + col] / a[col * n + col];
            for (int k = col; k < n; ++k)
                a[r * n + k] -= f * a[col * n + k];
            b[r] -= f * b[col];
        }
    }
    // Back substitution leaves the solution in b.
    for (int r = n - 1; r >= 0; --r) {
        double s = b[r];
        for (int k = r + 1; k < n; ++k)
            s -= a[r * n + k] * b[k];
        b[r] = s / a[r * n + r];
    }
    return true;
}

} // namespace

Expected<ColourCardFit> fitColourCard(const ColourCard& card, const Pixels& photo)
{
    if (card.patches.empty())
        return fail("the card has no patches");
    const ColourCardPatch& first = card.patches.front();
    // Only the first patch is measured, because colourCard gives every patch one size. Its middle,
    // half the edge after the inset, must span kMinPixelsAcross in its narrower direction: an 8 mm
    // patch at 0.4 px/mm gives 3.2 × 0.5 = 1.6 px and is refused.
    const double across = std::min((first.x1 - first.x0) / card.width * photo.w(),
                                   (first.y1 - first.y0) / card.height * photo.h()) *
                          (1 - 2 * kPatchInset);
    if (across < kMinPixelsAcross)
        return fail(std::string(kTooSmall));

    ColourCardFit fit;
    fit.filaments = card.filaments;
    fit.patches.resize(card.patches.size());
    for (std::size_t i = 0; i < card.patches.size(); ++i) {
        PatchReading& reading = fit.patches[i];
        reading.measured = meanLinear(photo, card, card.patches[i]);
        // A reading is used only when all three channels are strictly inside the range, which also
        // keeps every later log finite.
        reading.used = std::all_of(reading.measured.begin(), reading.measured.end(),
                                   [](double v) { return v > kDarkest && v < kBrightest; });
    }

    // Unknowns: the field's terms, then log light per mm of each colour
    // filament (in card.colours order) and of the white.
    const int colours = static_cast<int>(card.colours.size());
    const int n = kFieldTerms + colours + 1;
    // Builds a patch's row of the design matrix. It holds the field's six terms at the patch
    // centre (mid-width gives x = 0), the colour filament's thickness in mm in that filament's
    // column, and the white's thickness in the last column.
    auto terms = [&](const ColourCardPatch& patch) {
        std::vector<double> row(static_cast<std::size_t>(n), 0);
        const double x = (patch.x0 + patch.x1) / card.width - 1, y = (patch.y0 + patch.y1) / card.height - 1;
        const double field[kFieldTerms] = {1, x, y, x * x, x * y, y * y};
        std::copy(std::begin(field), std::end(field), row.begin());
        if (patch.colourLayers > 0) {
            const auto at = std::find(card.colours.begin(), card.colours.end(), patch.filament) - card.colours.begin();
            row[static_cast<std::size_t>(kFieldTerms + at)] = patch.colourLayers * card.layerHeight;
        }
        row[static_cast<std::size_t>(n - 1)] = patch.whiteLayers * card.layerHeight;
        return row;
    };

    // Every filament needs patches of its own that can be read.
    for (int k = 0; k <= colours; ++k) {
        const int filament = k < colours ? card.colours[static_cast<std::size_t>(k)] : card.relief;
        int readable = 0;
        for (std::size_t i = 0; i < card.patches.size(); ++i) {
            const ColourCardPatch& p = card.patches[i];
            readable += fit.patches[i].used && !p.reference && p.filament == filament;
        }
        // A filament with fewer than two readable non-reference patches refuses the card, naming
        // that filament.
        if (readable < 2)
            return fail("the patches of " + card.filaments[static_cast<std::size_t>(filament)].name +
                        std::string(kUnreadable));
    }

    double squares = 0;
    int used = 0;
    std::vector<std::vector<double>> solution(3);
    for (std::size_t c = 0; c < 3; ++c) {
        // Each channel is fitted on its own. a and b accumulate AᵀA and Aᵀ·log(measured) over the
        // used patches, so the solution minimises the squared error in log light.
        std::vector<double> a(static_cast<std::size_t>(n * n), 0), b(static_cast<std::size_t>(n), 0);
        for (std::size_t i = 0; i < card.patches.size(); ++i) {
            if (!fit.patches[i].used)
                continue;
            const std::vector<double> row = terms(card.patches[i]);
            const double target = std::log(fit.patches[i].measured[c]);
            for (int r = 0; r < n; ++r) {
                for (int k = 0; k < n; ++k)
                    a[static_cast<std::size_t>(r * n + k)] += row[static_cast<std::size_t>(r)] * row[static_cast<std::size_t>(k)];
                b[static_cast<std::size_t>(r)] += row[static_cast<std::size_t>(r)] * target;
            }
        }
        // A singular system means the readable patches leave some unknown undetermined.
        if (!solve(a, b, n))
            return fail(std::string(kMisplaced));
        solution[c] = std::move(b);
    }
    // Every patch gets a fitted value, but only used patches add to the residual, one term per
    // channel.
    for (std::size_t i = 0; i < card.patches.size(); ++i) {
        const std::vector<double> row = terms(card.patches[i]);
        PatchReading& reading = fit.patches[i];
        for (std::size_t c = 0; c < 3; ++c) {
            double log = 0;
            for (int k = 0; k < n; ++k)
                log += row[static_cast<std::size_t>(k)] * solution[c][static_cast<std::size_t>(k)];
            reading.fitted[c] = std::exp(log);
            if (reading.used) {
                squares += std::pow(std::log(reading.measured[c]) - log, 2);
                ++used;
            }
        }
    }
    fit.residual = std::sqrt(squares / std::max(used, 1));

    // Column kFieldTerms + k holds the k-th colour's log light per mm, and the last column holds
    // the white's. A coefficient of −0.7 gives about 0.50 before the clamp.
    for (int k = 0; k <= colours; ++k) {
        const int filament = k < colours ? card.colours[static_cast<std::size_t>(k)] : card.relief;
        for (std::size_t c = 0; c < 3; ++c)
            fit.filaments[static_cast<std::size_t>(filament)].lightPerMm[c] =
                std::clamp(std::exp(solution[c][static_cast<std::size_t>(kFieldTerms + k)]), kMinFilamentLight,
                           kMaxFilamentLight);
    }
    return fit;
}

CardRefusal cardRefusal(const Failure& failure)
{
    const std::string_view reason = failure.reason;
    // Any other failure, "the card has no patches" included, classifies as other.
    if (reason == kTooSmall)
        return CardRefusal::tooSmall;
    if (reason.starts_with("the patches of ") && reason.ends_with(kUnreadable))
        return CardRefusal::unreadable;
    if (reason == kMisplaced)
        return CardRefusal::misplaced;
    return CardRefusal::other;
}

} // namespace vt
