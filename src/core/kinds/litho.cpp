/*
 * Builds lithophane meshes from a photo. The record is read and written through a parameter table.
 * A grid is sized from the width and the photo's aspect, with a cell mask that is either all solid
 * or a heart outline, and every grid corner gets a thickness and a light value from the photo's
 * tone, with frame corners at full thickness. buildLitho gives every corner column a base point
 * and an inward direction for its shape (flat, arc or cylinder), then builds the relief between
 * the smooth face at depth 0 and the thickness, with sheet() or, given a tolerance,
 * compactSheet(). It then adds a ring under a cylinder or a foot box under the other shapes.
 * lithoSize predicts the outer dimensions without building anything.
 */
#include "core/kinds/litho.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/mesh/compact_sheet.h"
#include "core/params/param_read.h"
#include "core/photo/subject_mask.h"

namespace vt {

double Tone::level(double lum) const
{
    // Contrast stretches the value about mid-grey and brightness shifts it. Example: lum 0.7,
    // contrast 2, brightness 0 gives 0.2·2 + 0.5 = 0.9, or 0.1 when inverted.
    const double s = std::clamp((lum - 0.5) * contrast + 0.5 + brightness, 0.0, 1.0);
    return invert ? 1 - s : s;
}

namespace {

using L = LithoParams;

constexpr std::array<Param<L>, 17> kLithoTable{
    params::choice<L, &L::shape>("shape", kLithoShapeNames, "shape_"),
    params::real("width", &L::width, 40, 300, params::slider("width", "mm", 0, 40, 300, 1)),
    params::real("tMin", &L::tMin, 0.4, 2, params::slider("t_min", "mm", 1, 0.4, 2, 0.1)),
    params::real("tMax", &L::tMax, 1.5, 6, params::slider("t_max", "mm", 1, 1.5, 6, 0.1)),
    params::real("frame", &L::frame, 0, 10, params::slider("frame", "mm", 1, 0, 10, 0.5)),
    params::real("brightness", &L::brightness, -0.5, 0.5, params::slider("brightness", "", 2, -0.5, 0.5, 0)),
    params::real("contrast", &L::contrast, 0.5, 2, params::slider("contrast", "", 2, 0.5, 2, 0)),
    params::flag("invert", &L::invert),
    params::real("curveDeg", &L::curveDeg, 30, 180, params::slider("curve", "°", 0, 30, 180, 1)),
    params::flag("foot", &L::foot),
    // 0 is "no ring", set by the base switch; the slider starts at 10.
    params::real("baseHole", &L::baseHole, 0, 120, params::slider("base_hole", "mm", 0, 10, 120, 1)),
    // Last, so that every map written before it keeps its order.
    params::choice<L, &L::toneModel>("toneModel", kToneModelNames, "tone_"),
    params::choice<L, &L::colorMode>("colorMode", kColorModeNames, "color_"),
    params::real("colorCell", &L::colorCell, 0.4, 2, params::slider("color_cell", "mm", 1, 0.4, 2, 0.1)),
    params::real("layerHeight", &L::layerHeight, 0.04, 0.2, params::slider("layer_height", "mm", 2, 0.04, 0.2, 0.01)),
    params::integer("colorLayers", &L::colorLayers, 1, 10, params::slider("color_layers", "", 0, 1, 10, 1)),
    params::flag("dither", &L::dither),
};

} // namespace

std::span<const Param<LithoParams>> LithoParams::table()
{
    return kLithoTable;
}

LithoParams LithoParams::fromJson(const Json& map)
{
    return params::read(map, table());
}

Json LithoParams::toJson() const
{
    return params::write(*this, table());
}

namespace {

// A zero, negative, NaN or infinite aspect falls back to a square picture.
double usableAspect(double aspect) { return aspect > 0 && std::isfinite(aspect) ? aspect : 1.0; }

} // namespace

std::array<double, 3> lithoSize(const LithoParams& p, double aspect, int colourFilaments)
{
    const double w = p.width;
    const double h = w / usableAspect(aspect);
    if (p.colour())
        return {w, h, p.tMax + colourFilaments * p.colorLayers * p.layerHeight};
    const double footY = p.foot ? 16 : 0;
    const double footZ = p.foot ? 3 : 0;
    switch (p.shape) {
    case LithoShape::flat:
    case LithoShape::heart:
        // The picture stands upright, with its thickness along y. The foot adds 8 mm on each side
        // of y and 3 mm below.
        return {w, p.tMax + footY, h + footZ};
    case LithoShape::curved: {
        const double theta = p.curveDeg * std::numbers::pi / 180;
        // The width is the arc length, so the radius is w / θ, the chord 2R·sin(θ/2) and the bulge
        // R·(1 − cos(θ/2)). Example: w = 100 at 90° gives R = 63.66, chord 90.0 and bulge 18.6.
        const double radius = w / theta;
        return {radius * 2 * std::sin(theta / 2), radius * (1 - std::cos(theta / 2)) + p.tMax + footY, h + footZ};
    }
    case LithoShape::cylinder: {
        const double d = w / std::numbers::pi;
        // The circumference is the width. The ring that buildLitho adds reaches 3 mm beyond the
        // tube's radius and 3 mm below it.
        return p.baseHole > 0 ? std::array<double, 3>{d + 6, d + 6, h + 3} : std::array<double, 3>{d, d, h};
    }
    }
    return {w, p.tMax, h};
}

LithoGrid lithoGrid(const LithoParams& p, double aspect, double cell)
{
    assert(cell > 0 && std::isfinite(cell));
    LithoGrid g;
    g.width = p.width;
    g.height = p.width / usableAspect(aspect);
    // Example: width 100, aspect 1.5 and cell 0.5 give height 66.7, 200 columns and 133 rows.
    g.columns = static_cast<int>(std::max(std::round(g.width / cell), 8.0));
    g.rows = static_cast<int>(std::max(std::round(g.height / cell), 4.0));
    return g;
}

CellMask lithoCellMask(const LithoParams& p, const LithoGrid& g)
{
    const std::size_t columns = static_cast<std::size_t>(g.columns);
    CellMask mask(columns * static_cast<std::size_t>(g.rows), 1);
    if (p.shape != LithoShape::heart)
        return mask;
    for (int i = 0; i < g.rows; ++i) {
        // Row 0 is at the top: y runs from about 1.37 down to −1.12 across a window 2.5 units
        // high, which is the same extent as x.
        const double y = (0.55 - (i + 0.5) / g.rows) * 2.5;
        for (int j = 0; j < g.columns; ++j) {
            const double x = ((j + 0.5) / g.columns - 0.5) * 2.5;
            const double r = x * x + y * y - 1;
            mask[static_cast<std::size_t>(j) + columns * static_cast<std::size_t>(i)] =
                r * r * r - x * x * y * y * y <= 0 ? 1 : 0;
        }
    }
    return mask;
}

LithoCorners lithoCorners(const LithoParams& p, const Pixels& pixels, const LithoGrid& g, const CellMask& mask,
                          double lightPerMm)
{
    const bool wrap = p.shape == LithoShape::cylinder;
    const int nu = g.columns, nv = g.rows;
    const double t1 = p.tMax;
    // t0 is kept at least 0.2 mm below tMax.
    const double t0 = std::min(p.tMin, p.tMax - 0.2);
    const double gu = p.frame / g.width;
    const double gv = p.frame / g.height;
    const Tone tone = p.tone();
    const bool filament = p.toneModel == ToneModel::filament;
    const LightLaw law(t0, t1, clampLightPerMm(lightPerMm));

    // The heart's frame follows its outline: corners near an empty cell, by edge distance in rows.
    Mask distance;
    int frameRows = 0;
    if (p.shape == LithoShape::heart) {
        // Capped so that m + 1 stays within the steps edgeDistance counts (and the
        // int in range for a very low picture); no grid the cell budgets make is that deep.
        frameRows = static_cast<int>(std::min(std::round(p.frame / (g.height / nv)), 253.0));
        if (frameRows > 0)
            distance = edgeDistance(mask, nu, nv, frameRows + 1);
    }
    auto heartFrame = [&](int j, int i) {
        // A corner touches up to four cells, in columns j − 1 … j and rows i − 1 … i. It is frame
        // when any of them lies 1 to frameRows steps from the edge.
        for (int ci = i - 1; ci <= i; ++ci) {
            for (int cj = j - 1; cj <= j; ++cj) {
                if (ci < 0 || cj < 0 || ci >= nv || cj >= nu)
                    continue;
                const int d = distance[static_cast<std::size_t>(cj + nu * ci)];
                if (d >= 1 && d <= frameRows)
                    return true;
            }
        }
        return false;
    };

    // A frame half as high as the picture (reachable with a very wide, low
    // photo) leaves no picture: every row is frame rather than sampling at 0 / 0.
    // Across, the frame is at most a quarter of the width by the ranges.
    const bool noPicture = 1 - 2 * gv <= 0;

    LithoCorners f;
    // A wrapping cylinder shares its seam column, so it needs nu corners per row; open shapes need
    // nu + 1.
    f.perRow = wrap ? nu : nu + 1;
    const std::size_t count = static_cast<std::size_t>(f.perRow) * static_cast<std::size_t>(nv + 1);
    f.thickness.resize(count);
    f.light.resize(count);
    for (int i = 0; i <= nv; ++i) {
        const double fv = static_cast<double>(i) / nv;
        const bool frameRow = p.frame > 0 && (fv < gv || fv > 1 - gv || noPicture);
        // The photo is stretched over the area inside the frame. Example: with gv = 0.05, fv =
        // 0.05 maps to v = 0 and fv = 0.5 to v = 0.5.
        const double v = noPicture ? 0.5 : std::clamp((fv - gv) / (1 - 2 * gv), 0.0, 1.0);
        for (int j = 0; j < f.perRow; ++j) {
            const double fu = static_cast<double>(j) / nu;
            bool frame = false;
            if (p.frame > 0) {
                if (!distance.empty())
                    frame = heartFrame(j, i);
                else
                    frame = frameRow || (!wrap && (fu < gu || fu > 1 - gu));
            }
            const std::size_t k = static_cast<std::size_t>(j) + static_cast<std::size_t>(f.perRow) * i;
            if (frame) {
                // Frame corners take the full thickness and pass no light.
                f.thickness[k] = static_cast<float>(t1);
                f.light[k] = 0;
                continue;
            }
            const double u = wrap ? fu : std::clamp((fu - gu) / (1 - 2 * gu), 0.0, 1.0);
            double t = 0;
            if (filament) {
                // Brightness and contrast act on the encoded tone, as they do for the linear mapping.
                const double level = tone.level(linearToSrgb(linearLum(pixels, u, v)));
                t = law.thickness(srgbToLinear(level));
            } else {
                // In the linear model a bright tone gives a thin wall: level 1 gives t0 and level
                // 0 gives t1.
                t = (1 - tone.level(pixels.lum(u, v))) * (t1 - t0) + t0;
            }
            f.thickness[k] = static_cast<float>(t);
            f.light[k] = static_cast<float>(law.light(t));
        }
    }
    return f;
}

int lithoChordColumns(const LithoParams& p, const LithoGrid& g, double tolerance)
{
    double radius = 0;
    if (p.shape == LithoShape::curved)
        radius = g.width / (p.curveDeg * std::numbers::pi / 180);
    else if (p.shape == LithoShape::cylinder)
        radius = g.width / (2 * std::numbers::pi);
    else
        return 0;
    // This is the arc whose chord strays `tolerance` from the circle. Example: R = 63.66,
    // tolerance 0.05 and columns 0.5 mm wide give an arc of about 5.04 mm, so 10 columns. The max
    // keeps acos within its domain when the tolerance exceeds 2R.
    const double arc = 2 * radius * std::acos(std::max(1 - tolerance / radius, -1.0));
    return std::max(1, static_cast<int>(std::floor(arc / (g.width / g.columns))));
}

Mesh buildLitho(const LithoParams& p, const Pixels& pixels, double cell, double lightPerMm,
                std::optional<double> compact, const Progress& progress)
{
    const LithoGrid g = lithoGrid(p, pixels.aspect(), cell);
    const int nu = g.columns, nv = g.rows;
    const bool wrap = p.shape == LithoShape::cylinder;
    const CellMask mask = lithoCellMask(p, g);
    const LithoCorners field = lithoCorners(p, pixels, g, mask, lightPerMm);

    // A corner at depth d into the plate lies at base + d · inward, both per
    // column; the height depends only on the row. The smooth face is depth 0.
    const std::size_t perRow = static_cast<std::size_t>(field.perRow);
    std::vector<double> baseX(perRow), baseY(perRow), inX(perRow), inY(perRow);
    const double bend = p.curveDeg * std::numbers::pi / 180;
    const double bendRadius = g.width / bend;
    const double tubeRadius = g.width / (2 * std::numbers::pi);
    for (std::size_t u = 0; u < perRow; ++u) {
        const double fu = static_cast<double>(u) / nu;
        switch (p.shape) {
        case LithoShape::flat:
        case LithoShape::heart:
            baseX[u] = g.width * fu;
            baseY[u] = 0;
            inX[u] = 0;
            inY[u] = 1;
            break;
        case LithoShape::curved: {
            // The arc is centred on the middle column, bending about a centre at (0, R), with the
            // inward direction pointing towards that centre.
            const double theta = (g.width * fu - g.width / 2) / bendRadius;
            baseX[u] = bendRadius * std::sin(theta);
            baseY[u] = bendRadius - bendRadius * std::cos(theta);
            inX[u] = -std::sin(theta);
            inY[u] = std::cos(theta);
            break;
        }
        case LithoShape::cylinder: {
            // phi runs from −π to π around a circle centred on the axis. The seam lies at +y, and
            // the inward direction points to the axis.
            const double phi = (fu - 0.5) * 2 * std::numbers::pi;
            baseX[u] = tubeRadius * std::sin(phi);
            baseY[u] = -tubeRadius * std::cos(phi);
            inX[u] = -std::sin(phi);
            inY[u] = std::cos(phi);
            break;
        }
        }
    }
    auto at = [&](int u, int v, double depth) {
        const std::size_t k = static_cast<std::size_t>(u);
        // Row 0 lies at the top (z = height), so the photo stands upright.
        return Vec3{baseX[k] + depth * inX[k], baseY[k] + depth * inY[k], g.height - v * g.height / nv};
    };
    auto corner = [&](int u, int v) { return static_cast<std::size_t>(u) + perRow * static_cast<std::size_t>(v); };

    auto solid = [&](int u, int v) { return mask[static_cast<std::size_t>(u + nu * v)] != 0; };
    auto light = [&](int u, int v) { return double(field.light[corner(u, v)]); };
    Mesh mesh;
    if (compact) {
        const CompactOptions options{
            .tolerance = *compact, .columnStep = lithoChordColumns(p, g, *compact), .progress = progress};
        compactSheet(
            mesh, nu, nv, wrap, solid, [&](int u, int v) { return double(field.thickness[corner(u, v)]); }, at,
            options, light);
    } else {
        sheet(
            mesh, nu, nv, wrap, solid, [&](int u, int v) { return at(u, v, field.thickness[corner(u, v)]); },
            [&](int u, int v) { return at(u, v, 0); }, light);
    }

    if (wrap) {
        if (p.baseHole > 0) {
            double r0 = p.baseHole / 2;
            // The hole stays at least 2 mm inside the thickest wall and is never below 2 mm in
            // radius.
            r0 = std::max(std::min(r0, tubeRadius - p.tMax - 2), 2.0);
            // Chords of about 1.5 mm around the tube, never fewer than 48. Example: width 200
            // gives radius 31.8 and 133 segments.
            const int segments = static_cast<int>(std::max(std::round(tubeRadius * 2 * std::numbers::pi / 1.5), 48.0));
            const double outer = tubeRadius + 3;
            // The ring runs from z = −3 to 0.6, so it overlaps the tube's bottom row (at z = 0) by
            // 0.6 mm.
            annulus(mesh, [outer](double) { return outer; }, segments, 0, 0, r0, -3, 0.6);
        }
    } else if (p.foot) {
        const Bounds b = mesh.bounds();
        const double top = p.shape == LithoShape::heart ? 0.14 * g.height : 0.6;
        // The box spans the mesh's width, 8 mm beyond both faces in y, and from 3 mm below up to
        // `top`. For the heart it reaches up past the empty cells below the point.
        mesh.box(b[0], b[1] - 8.0, -3, b[3], b[4] + 8.0, top);
    }
    mesh.placeOnBed();
    return mesh;
}

} // namespace vt
