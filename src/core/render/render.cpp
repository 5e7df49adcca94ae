#include "core/render/render.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>

#include "core/photo/tone_model.h"

namespace vt {
namespace {

// Camera distance in framing radii.
constexpr double kEyeDistance = 3.2;

template <typename T>
void growTo(std::vector<T>& array, std::size_t size)
{
    // Replaced, not resized: the old contents are scratch and need no copy.
    if (array.size() < size)
        array = std::vector<T>(size);
}

// Rounded half away from zero (the value is never negative once clamped) and
// kept within a byte.
int channel(double value)
{
    return static_cast<int>(std::clamp(value, 0.0, 255.0) + 0.5);
}

Argb scaled(Argb color, double k)
{
    return argb(channel(redOf(color) * k), channel(greenOf(color) * k), channel(blueOf(color) * k));
}

// The lit view's colour of a vertex with a light value: a warm glow by the
// light let through, whatever way the surface faces. Light values are linear
// light, so each channel of the warm colour is dimmed in linear light and
// encoded again: a spot letting through a fifth of the light shows as the
// mid-grey the print shows, and a spot letting none through stays a faint glow
// rather than black. Values above 1 glow as 1.
Argb glow(float light)
{
    static const std::array<double, 3> warm{srgbToLinear(1.0), srgbToLinear(205 / 255.0), srgbToLinear(140 / 255.0)};
    const double k = 0.995 * std::clamp(static_cast<double>(light), 0.0, 1.0) + 0.005;
    auto shown = [&](std::size_t c) { return channel(255 * linearToSrgb(warm[c] * k)); };
    return argb(shown(0), shown(1), shown(2));
}

// The lit view's colour of an opaque part (no light value): a dim brown barely
// shaded by the diffuse term j.
Argb brown(double j)
{
    const int g = channel(30 * j + 18);
    return argb(g, channel(0.85 * g), channel(0.7 * g));
}

// A colour as drawn: always opaque, whatever its top byte held.
Argb pixelColor(Argb color)
{
    return color | 0xFF000000u;
}

// Marks a vertex without a light value among the glow colours, which are all opaque.
constexpr Argb kNoGlow = 0;

} // namespace

Renderer::Framing Renderer::frame(const Bounds& b)
{
    return {(static_cast<double>(b[0]) + b[3]) / 2, (static_cast<double>(b[1]) + b[4]) / 2,
            (static_cast<double>(b[2]) + b[5]) / 2,
            std::max(std::hypot(static_cast<double>(b[3]) - b[0], static_cast<double>(b[4]) - b[1],
                               static_cast<double>(b[5]) - b[2]) / 2,
                    1.0)};
}

std::optional<TriangleBatch> Renderer::render(const PreviewMesh& data, const RenderSettings& settings)
{
    const std::size_t vertices = data.positions.size() / 3;
    const std::size_t triangles = data.triangles.size() / 3;
    if (vertices == 0 || triangles == 0 || settings.width <= 0 || settings.height <= 0)
        return std::nullopt;
    assert(data.light.size() == vertices);
    assert(data.litColors.empty() || data.litColors.size() == triangles);
    assert(data.partColors.empty() || data.partColors.size() == triangles);
    reserve(vertices, triangles);
    const Framing framing = frame(data.bounds);
    project(data, settings, framing);
    const std::size_t visible = shade(data, settings, kEyeDistance * framing.radius);
    if (visible == 0)
        return std::nullopt;
    return batchInOrder(data, visible);
}

void Renderer::reserve(std::size_t vertices, std::size_t triangles)
{
    if (viewX_.size() < vertices) {
        for (auto* array : {&viewX_, &viewDepth_, &viewUp_, &screenX_, &screenY_, &nearness_})
            growTo(*array, vertices);
        growTo(vertexGlow_, vertices);
    }
    if (faceIndex_.size() < triangles) {
        growTo(faceColors_, triangles * 3);
        growTo(faceIndex_, triangles);
        growTo(outPositions_, triangles * 6);
        growTo(outColors_, triangles * 3);
        growTo(outDepths_, triangles * 3);
    }
}

void Renderer::project(const PreviewMesh& data, const RenderSettings& settings, const Framing& framing)
{
    const double cx = framing.cx, cy = framing.cy, cz = framing.cz;
    const double eye = kEyeDistance * framing.radius;
    // Keeps a vertex at or behind the eye from dividing by zero or flipping over.
    const double nearLimit = 0.05 * framing.radius;
    const double scale = std::min(settings.width, settings.height) * 1.35 * settings.zoom;
    const double halfW = settings.width / 2.0, halfH = settings.height / 2.0;
    const double cosYaw = std::cos(settings.yaw), sinYaw = std::sin(settings.yaw);
    const double cosPitch = std::cos(settings.pitch), sinPitch = std::sin(settings.pitch);

    const float* p = data.positions.data();
    const std::size_t vertices = data.positions.size() / 3;
    for (std::size_t v = 0; v < vertices; ++v, p += 3) {
        const double x = p[0] - cx, y = p[1] - cy, z = p[2] - cz;
        const double X = x * cosYaw - y * sinYaw;
        const double y1 = x * sinYaw + y * cosYaw;
        const double Y = y1 * cosPitch - z * sinPitch;
        const double Z = y1 * sinPitch + z * cosPitch;
        const double distance = std::max(Y + eye, nearLimit);
        const double k = scale / distance;
        viewX_[v] = static_cast<float>(X);
        viewDepth_[v] = static_cast<float>(Y);
        viewUp_[v] = static_cast<float>(Z);
        screenX_[v] = static_cast<float>(X * k + halfW);
        screenY_[v] = static_cast<float>(halfH - Z * k);
        nearness_[v] = static_cast<float>(1 / distance);
    }
    // A vertex's glow does not depend on the view: worked out once per vertex
    // rather than once per corner of every visible triangle.
    if (settings.lit) {
        for (std::size_t v = 0; v < vertices; ++v)
            vertexGlow_[v] = data.light[v] >= 0 ? glow(data.light[v]) : kNoGlow;
    }
}

std::size_t Renderer::shade(const PreviewMesh& data, const RenderSettings& settings, double eyeDistance)
{
    const std::size_t vertices = data.positions.size() / 3;
    const std::size_t triangles = data.triangles.size() / 3;
    const double ambient = 0.32, diffuse = 0.68;
    std::size_t visible = 0;
    const std::int32_t* t = data.triangles.data();
    for (std::size_t i = 0; i < triangles; ++i, t += 3) {
        const auto a = static_cast<std::size_t>(t[0]), b = static_cast<std::size_t>(t[1]),
                   c = static_cast<std::size_t>(t[2]);
        assert(a < vertices && b < vertices && c < vertices);
        (void)vertices;
        const double ax = viewX_[a], ay = viewDepth_[a], az = viewUp_[a];
        const double ux = viewX_[b] - ax, uy = viewDepth_[b] - ay, uz = viewUp_[b] - az;
        const double vx = viewX_[c] - ax, vy = viewDepth_[c] - ay, vz = viewUp_[c] - az;
        const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        // Faces turned away from the eye, seen edge-on or degenerate are culled;
        // the negated test also drops anything that is not a number.
        if (!(nx * ax + ny * (ay + eyeDistance) + nz * az < 0))
            continue;
        const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
        if (!(length > 0))
            continue;
        const double j = std::max(0.0, (nx * kLightX + ny * kLightY + nz * kLightZ) / length);

        faceIndex_[visible] = static_cast<std::int32_t>(i);
        Argb* colors = &faceColors_[visible * 3];
        if (settings.lit && !data.litColors.empty()) {
            colors[0] = colors[1] = colors[2] = pixelColor(data.litColors[i]);
        } else if (settings.lit) {
            const Argb opaque = brown(j);
            const Argb ga = vertexGlow_[a], gb = vertexGlow_[b], gc = vertexGlow_[c];
            colors[0] = ga != kNoGlow ? ga : opaque;
            colors[1] = gb != kNoGlow ? gb : opaque;
            colors[2] = gc != kNoGlow ? gc : opaque;
        } else {
            const Argb base = data.partColors.empty() ? settings.color : data.partColors[i];
            colors[0] = colors[1] = colors[2] = scaled(base, diffuse * j + ambient);
        }
        ++visible;
    }
    return visible;
}

TriangleBatch Renderer::batchInOrder(const PreviewMesh& data, std::size_t visible)
{
    float* position = outPositions_.data();
    Argb* color = outColors_.data();
    float* depth = outDepths_.data();
    for (std::size_t face = 0; face < visible; ++face) {
        const std::int32_t* corners = &data.triangles[static_cast<std::size_t>(faceIndex_[face]) * 3];
        for (int k = 0; k < 3; ++k) {
            const auto v = static_cast<std::size_t>(corners[k]);
            *position++ = screenX_[v];
            *position++ = screenY_[v];
            *color++ = faceColors_[face * 3 + static_cast<std::size_t>(k)];
            *depth++ = nearness_[v];
        }
    }
    return {{outPositions_.data(), visible * 6}, {outColors_.data(), visible * 3}, {outDepths_.data(), visible * 3}};
}

} // namespace vt
