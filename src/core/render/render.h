#pragma once
// The 3D preview's software renderer: turns a preview mesh into one batch of
// screen-space triangles with a colour and a depth per corner, for the
// rasteriser's depth test (see core/render/raster.h), which decides per pixel what
// lies in front. The triangles keep the mesh's order: neighbours in a mesh are
// neighbours on the screen, so the rasteriser finds the pixels and depths of
// the next triangle still in its cache, which an order by depth, scattered
// over the screen, never does.
//
// Projection. The model (millimetres, Z up) is framed by its bounding box:
// centre c, radius r = max(half the box's diagonal, 1), eye at distance 3.2·r.
// It is turned by `yaw` about Z, then by `pitch` about the view's X axis (a
// positive pitch shows it from above), and projected with a perspective whose
// scale makes the model span about 84 % of the canvas's smaller side at zoom 1.
// Screen coordinates are pixels from the canvas's top-left corner, y down.
//
// Shading. A fixed light from the viewer's upper left front turns with the
// camera. The normal view shades each triangle flat in the model colour (or
// its own part colour); the lit view shows light passing through a
// lithophane: each corner glows by its vertex's light value (linear light, so
// each channel of the warm colour is dimmed before sRGB encoding), and
// vertices without one are a dim brown, unless the triangle has a lit colour
// of its own, which it shows unshaded, as the light it lets through.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/mesh/mesh.h"

namespace vt {

// Opaque 32-bit colour: alpha (always 255) in the top byte, then red, green, blue.
using Argb = std::uint32_t;

constexpr Argb argb(int red, int green, int blue)
{
    return 0xFF000000u | static_cast<Argb>(red & 0xFF) << 16 | static_cast<Argb>(green & 0xFF) << 8 |
           static_cast<Argb>(blue & 0xFF);
}
constexpr int redOf(Argb c) { return static_cast<int>(c >> 16 & 0xFF); }
constexpr int greenOf(Argb c) { return static_cast<int>(c >> 8 & 0xFF); }
constexpr int blueOf(Argb c) { return static_cast<int>(c & 0xFF); }

// The light ivory the editor draws its models in.
inline constexpr Argb kModelColor = argb(237, 230, 216);

// What the viewer draws, as flat arrays: the preview job's result or a mesh's views.
struct PreviewMesh {
    std::span<const float> positions;        // x, y, z per vertex, millimetres, Z up
    std::span<const std::int32_t> triangles; // three vertex indices per triangle, counter-clockwise seen from outside
    std::span<const float> light;            // one light value per vertex: 0..1, or -1 (kNoLight) for none
    Bounds bounds{};                         // minX, minY, minZ, maxX, maxY, maxZ of the positions
    // Either empty or one colour per triangle: what the lit view shows of it
    // instead of a glow, and the colour the normal view shades instead of the
    // model colour (a colour lithophane's cells and filaments).
    std::span<const Argb> litColors{};
    std::span<const Argb> partColors{};
};

inline PreviewMesh previewOf(const Mesh& mesh)
{
    return {mesh.positions(), mesh.triangles(), mesh.light(), mesh.bounds(), {}, {}};
}

// Any record that carries the four arrays as members, such as the preview
// job's result, and with them its colours when it has them.
template <typename Data>
    requires requires(const Data& d) {
        std::span<const float>(d.positions);
        std::span<const std::int32_t>(d.triangles);
        std::span<const float>(d.light);
        Bounds(d.bounds);
    }
PreviewMesh previewOf(const Data& data)
{
    PreviewMesh mesh{data.positions, data.triangles, data.light, data.bounds, {}, {}};
    if constexpr (requires { std::span<const Argb>(data.litColors); std::span<const Argb>(data.partColors); }) {
        mesh.litColors = data.litColors;
        mesh.partColors = data.partColors;
    }
    return mesh;
}

// How a model is looked at, whatever it is drawn on: the viewer's view, the
// view a kind is first shown in, a 3MF thumbnail's, the command line's
// picture. Angles in radians.
struct ViewDescription {
    bool lit = false;          // the lit (backlit lithophane) view instead of the normal one
    double yaw = 0;            // about the vertical axis
    double pitch = 0;          // tilt; positive looks from above
    double zoom = 1;
    Argb color = kModelColor;  // the normal view's model colour
};

// How to look at the model on a canvas: the view, and the canvas's size in pixels.
struct RenderSettings : ViewDescription {
    int width = 0;
    int height = 0;
};

// `view` on a canvas of width × height pixels: the one way a view is drawn.
constexpr RenderSettings renderSettings(const ViewDescription& view, int width, int height)
{
    return {view, width, height};
}

// Triangles in drawing order. The spans alias the renderer's scratch arrays
// and stay valid until its next render call.
struct TriangleBatch {
    std::span<const float> positions; // x, y of three corners per triangle, pixels, y down
    std::span<const Argb> colors;     // one colour per corner, three per triangle
    // One per corner: the reciprocal of its distance from the eye along the
    // view axis (1 / mm; larger is nearer). It varies linearly across the
    // screen image of a plane, so the rasteriser's linear interpolation gives
    // every pixel its exact depth under the perspective. Empty: no depth test,
    // the triangles are drawn in order.
    std::span<const float> depths;

    std::size_t size() const { return colors.size() / 3; }
};

// Light direction of the shading, in view coordinates (X right, Y into the screen, Z up).
inline constexpr double kLightX = -0.42, kLightY = -0.72, kLightZ = 0.55;

// Keeps the per-vertex and per-triangle scratch arrays from frame to frame:
// each group is replaced by larger arrays when a mesh needs more and never
// shrinks, so turning a model allocates nothing after its first frame.
class Renderer {
public:
    // The visible triangles of `data` seen as `settings` says, in mesh order;
    // nothing when there is no vertex, no triangle, no canvas or no visible
    // triangle. Every index in `data.triangles` must name a vertex, and
    // `data.light` must hold one value per vertex.
    std::optional<TriangleBatch> render(const PreviewMesh& data, const RenderSettings& settings);

    // Vertices and triangles the scratch arrays hold room for.
    std::size_t vertexCapacity() const { return viewX_.size(); }
    std::size_t triangleCapacity() const { return faceIndex_.size(); }

private:
    // The box's middle, and half its diagonal but at least 1 mm, so that a
    // point-sized model still gets a camera distance.
    struct Framing {
        double cx, cy, cz, radius;
    };
    static Framing frame(const Bounds& bounds);

    void reserve(std::size_t vertices, std::size_t triangles);
    void project(const PreviewMesh& data, const RenderSettings& settings, const Framing& framing);
    // Culls and shades every triangle; returns how many are visible.
    std::size_t shade(const PreviewMesh& data, const RenderSettings& settings, double eyeDistance);
    TriangleBatch batchInOrder(const PreviewMesh& data, std::size_t visible);

    // Per vertex: the rotated position, its projection, the reciprocal of its
    // distance from the eye along the view axis, and in the lit view its glow
    // colour.
    std::vector<float> viewX_, viewDepth_, viewUp_, screenX_, screenY_, nearness_;
    std::vector<Argb> vertexGlow_;
    // Per triangle: the visible triangles' corner colours and mesh index, and
    // the batch handed out.
    std::vector<Argb> faceColors_;
    std::vector<std::int32_t> faceIndex_;
    std::vector<float> outPositions_;
    std::vector<Argb> outColors_;
    std::vector<float> outDepths_;
};

} // namespace vt
