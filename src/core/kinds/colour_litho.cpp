/*
 * Turns a photo into a colour lithophane plate and its meshes. colourPlate maps the photo through
 * the tone controls onto fine cells inside the frame. It averages those cells into colour cells of
 * block × block, from which ColourSolver picks a stack of colour layers, and then gives each fine
 * cell its own white thickness from its brightness. ColourPlate stores layer counts per cell and
 * stack slot. interval turns these into the span each slot fills, which colourMeshes extrudes into
 * one solid per filament.
 */
#include "core/kinds/colour_litho.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "core/mesh/columns.h"
#include "core/photo/subject_mask.h"
#include "core/photo/tone_model.h"

namespace vt {

std::pair<int, int> ColourPlate::interval(int u, int v, std::size_t k) const
{
    // Slots stack in stack order from the bed up, so slot k starts above slots 0 … k−1. Levels 3,
    // 0, 8 give slot 2 the span [3, 11).
    const std::size_t base = cell(u, v) * stack.size();
    int lo = 0;
    for (std::size_t j = 0; j < k; ++j)
        lo += levels[base + j];
    return {lo, lo + levels[base + k]};
}

Rgb ColourPlate::light(int u, int v) const
{
    // A cell cut from the mask gives full light.
    if (!mask[cell(u, v)])
        return {1, 1, 1};
    std::vector<int> layers(model.colours.size());
    for (std::size_t k = 0; k < layers.size(); ++k)
        layers[k] = layersAt(u, v, k);
    return model.light(layers, layersAt(u, v, layers.size()));
}

namespace {

// Which fine cells are frame: a band of p.frame mm around the picture, or for
// the heart the cells within that many rows of its outline.
CellMask frameCells(const LithoParams& p, const LithoGrid& g, const CellMask& mask)
{
    const int nu = g.columns, nv = g.rows;
    CellMask frame(mask.size(), 0);
    if (p.frame <= 0)
        return frame;
    if (p.shape == LithoShape::heart) {
        // The frame is its width in mm over a row's height, rounded to whole rows. Cells at
        // distance 1 … frameRows from the outline are frame.
        const int frameRows = static_cast<int>(std::min(std::round(p.frame / (g.height / nv)), 253.0));
        if (frameRows <= 0)
            return frame;
        const Mask distance = edgeDistance(mask, nu, nv, frameRows + 1);
        for (std::size_t i = 0; i < frame.size(); ++i)
            frame[i] = distance[i] >= 1 && distance[i] <= frameRows ? 1 : 0;
        return frame;
    }
    const double gu = p.frame / g.width, gv = p.frame / g.height;
    // When the top and bottom bands cover the whole height, every cell is frame. Frame 5 mm on a
    // 100 mm plate gives gv = 0.05, so rows centred below 5% or above 95% are frame.
    const bool noPicture = 1 - 2 * gv <= 0;
    for (int v = 0; v < nv; ++v) {
        const double fv = (v + 0.5) / nv;
        for (int u = 0; u < nu; ++u) {
            const double fu = (u + 0.5) / nu;
            frame[static_cast<std::size_t>(u + nu * v)] =
                noPicture || fu < gu || fu > 1 - gu || fv < gv || fv > 1 - gv ? 1 : 0;
        }
    }
    return frame;
}

} // namespace

ColourPlate colourPlate(const LithoParams& p, const Pixels& pixels, double cell, const std::vector<Filament>& filaments)
{
    assert(p.colour() && cell > 0 && std::isfinite(cell));
    ColourPlate plate;
    // block is the number of fine cells across a colour cell, rounded up. The 1e-9 keeps 0.8 / 0.4
    // at 2 despite rounding, and fine cells of colorCell / block make a colour cell exactly block
    // of them.
    plate.block = std::max(1, static_cast<int>(std::ceil(p.colorCell / cell - 1e-9)));
    const LithoGrid g = lithoGrid(p, pixels.aspect(), p.colorCell / plate.block);
    const int nu = g.columns, nv = g.rows, block = plate.block;
    plate.columns = nu;
    plate.rows = nv;
    plate.width = g.width;
    plate.height = g.height;
    plate.mask = lithoCellMask(p, g);
    // The thinnest part is kept at least 0.2 mm under tMax.
    const double t0 = std::min(p.tMin, p.tMax - 0.2);
    plate.model = stackModel(filaments, p.colorLayers, p.layerHeight, t0, p.tMax);
    const StackModel& m = plate.model;
    plate.stack = m.colours;
    plate.stack.push_back(m.relief);
    const std::size_t depth = plate.stack.size();
    const std::size_t colours = m.colours.size();

    // The photo through the tone controls, per fine cell, fitted inside the frame.
    const CellMask frame = frameCells(p, g, plate.mask);
    const bool heart = p.shape == LithoShape::heart;
    const double gu = heart ? 0 : p.frame / g.width, gv = heart ? 0 : p.frame / g.height;
    const bool noPicture = 1 - 2 * gv <= 0;
    const Tone tone = p.tone();
    std::vector<Rgb> target(plate.mask.size(), Rgb{1, 1, 1});
    auto picture = [&](int u, int v) {
        const std::size_t i = plate.cell(u, v);
        return plate.mask[i] && !frame[i];
    };
    for (int v = 0; v < nv; ++v)
        for (int u = 0; u < nu; ++u) {
            if (!picture(u, v))
                continue;
            // The picture inside the frame is stretched over the whole photo: a centre at gu maps
            // to 0, and one at 1 − gu maps to 1.
            const double pu = std::clamp(((u + 0.5) / nu - gu) / (1 - 2 * gu), 0.0, 1.0);
            const double pv = noPicture ? 0.5 : std::clamp(((v + 0.5) / nv - gv) / (1 - 2 * gv), 0.0, 1.0);
            Rgb c = linearRgb(pixels, pu, pv);
            for (double& x : c)
                x = srgbToLinear(tone.level(linearToSrgb(x)));
            target[plate.cell(u, v)] = c;
        }

    // Colour cells start at the picture's first column and row, so only those
    // at its far edges can be cut by the frame; a cut one stays white.
    int u0 = 0, v0 = 0;
    if (!heart) {
        while (u0 < nu && frame[plate.cell(u0, nv / 2)])
            ++u0;
        while (v0 < nv && frame[plate.cell(nu / 2, v0)])
            ++v0;
    }
    const int cu = std::max(0, (nu - u0 + block - 1) / block), cv = std::max(0, (nv - v0 + block - 1) / block);
    const std::size_t colourCells = static_cast<std::size_t>(cu) * static_cast<std::size_t>(cv);
    std::vector<Rgb> mean(colourCells, Rgb{});
    std::vector<std::uint8_t> whole(colourCells, 1);
    for (int j = 0; j < cv; ++j)
        for (int i = 0; i < cu; ++i) {
            const std::size_t k = static_cast<std::size_t>(i) + static_cast<std::size_t>(cu) * j;
            // A colour cell is not whole when any of its fine cells is past the plate or outside
            // the picture. break ends that row, and the loop condition ends the rest.
            for (int v = v0 + j * block; v < v0 + (j + 1) * block && whole[k]; ++v)
                for (int u = u0 + i * block; u < u0 + (i + 1) * block; ++u) {
                    if (u >= nu || v >= nv || !picture(u, v)) {
                        whole[k] = 0;
                        break;
                    }
                    for (std::size_t c = 0; c < 3; ++c)
                        mean[k][c] += target[plate.cell(u, v)][c] / (block * block);
                }
        }
    ColourSolver solver(m);
    const std::vector<std::uint32_t> chosen = solver.solve(mean, cu, cv, whole, p.dither);

    // White per fine cell: its colour cell's white, thinner or thicker by the
    // fine cell's brightness against the colour cell's, in whole layers.
    const double whiteLog = m.layerHeight * std::log(luminance(m.filaments[m.relief].lightPerMm));
    auto whiteFor = [&](int base, double ratio) {
        const double w = base + std::log(std::max(ratio, 1e-4)) / whiteLog;
        return std::clamp(static_cast<int>(std::lround(w)), m.whiteMin, m.whiteMax);
    };
    plate.levels.assign(plate.mask.size() * depth, 0);
    for (int v = 0; v < nv; ++v)
        for (int u = 0; u < nu; ++u) {
            const std::size_t i = plate.cell(u, v);
            std::uint16_t* out = &plate.levels[i * depth];
            if (!plate.mask[i])
                continue;
            if (frame[i]) {
                out[colours] = static_cast<std::uint16_t>(m.whiteMax);
                continue;
            }
            const double y = luminance(target[i]);
            const int i0 = u - u0, j0 = v - v0;
            const bool inGrid = i0 >= 0 && j0 >= 0;
            const std::size_t k =
                inGrid ? static_cast<std::size_t>(i0 / block) + static_cast<std::size_t>(cu) * (j0 / block) : 0;
            // A cell outside the colour grid or in a partial colour cell gets white only, sized
            // from its absolute brightness above whiteMin.
            if (!inGrid || !whole[k]) {
                out[colours] = static_cast<std::uint16_t>(whiteFor(m.whiteMin, y));
                continue;
            }
            const std::size_t pick = chosen[k];
            const auto layers = solver.layers(pick);
            for (std::size_t c = 0; c < colours; ++c)
                out[c] = layers[c];
            out[colours] = static_cast<std::uint16_t>(whiteFor(solver.white(pick), y / std::max(luminance(mean[k]), 1e-4)));
        }
    return plate;
}

std::vector<FilamentMesh> colourMeshes(const ColourPlate& plate)
{
    ColumnGrid grid;
    grid.nu = plate.columns;
    grid.nv = plate.rows;
    // The grid is centred on the origin, one column per cell and one z step per layer. Meshes come
    // out in stack order, with the white last.
    grid.dx = plate.width / plate.columns;
    grid.dy = plate.height / plate.rows;
    grid.x0 = -plate.width / 2;
    grid.y0 = -plate.height / 2;
    grid.dz = plate.model.layerHeight;
    std::vector<FilamentMesh> out;
    for (std::size_t k = 0; k < plate.stack.size(); ++k) {
        FilamentMesh& piece = out.emplace_back();
        piece.name = plate.model.filaments[static_cast<std::size_t>(plate.stack[k])].name;
        columns(piece.mesh, grid, [&](int u, int v) { return plate.interval(u, v, k); });
    }
    return out;
}

std::vector<FilamentMesh> buildColourLitho(const LithoParams& p, const Pixels& pixels, double cell,
                                           const std::vector<Filament>& filaments)
{
    return colourMeshes(colourPlate(p, pixels, cell, filaments));
}

} // namespace vt
