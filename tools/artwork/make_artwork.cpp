// Draws the application's logo and home-screen banner from models of our own:
// the generators build them, the preview renderer shades them and the
// rasteriser fills them, as the viewer would, and QPainter lays the pictures
// out on the theme's dark background. Run by scripts/make-artwork.sh.
//
//   vitrelle-artwork <photo> <font file> <output folder> [preview folder]
//
// With a preview folder, the written JPEGs are read back and copied there as
// PNG files, for looking at the compression's result with tools that take PNG only.
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/photo/image_tools.h"
#include "core/kinds/lamp.h"
#include "core/kinds/litho.h"
#include "core/mesh/mesh.h"
#include "core/render/raster.h"
#include "core/render/render.h"

namespace {

// The theme's colours.
const QColor kBackground(0x04, 0x0C, 0x18);
const QColor kSurface(0x07, 0x1A, 0x2E);
const QColor kPanel(0x0E, 0x2A, 0x47);
const QColor kCyan(0x6F, 0xD6, 0xF5);
const QColor kLightCyan(0xC4, 0xF1, 0xFF);
const QColor kOrange(0xFF, 0x8F, 0x3A);
const QColor kText(0xE8, 0xF3, 0xFF);

// The rasteriser decides coverage at pixel centres without smoothing, so each
// model is drawn this many times larger and scaled down: its edges come out soft.
constexpr int kSupersample = 4;

// The model alone, on a transparent canvas of w × h pixels.
QImage renderModel(const vt::Mesh& mesh, const vt::ViewDescription& view, int w, int h)
{
    vt::RgbaImage canvas;
    canvas.width = w * kSupersample;
    canvas.height = h * kSupersample;
    canvas.pixels.assign(static_cast<std::size_t>(canvas.width) * static_cast<std::size_t>(canvas.height), 0u);
    vt::Renderer renderer;
    const vt::RenderSettings settings = vt::renderSettings(view, canvas.width, canvas.height);
    if (const auto batch = renderer.render(vt::previewOf(mesh), settings))
        vt::fillTriangles(canvas, *batch);
    // Untouched pixels are zero, opaque ones have alpha 255: valid premultiplied ARGB either way.
    const QImage big(reinterpret_cast<const uchar*>(canvas.pixels.data()), canvas.width, canvas.height,
                     canvas.width * 4, QImage::Format_ARGB32_Premultiplied);
    return big.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

vt::Pixels toPixels(const QImage& photo)
{
    const QImage rgba = photo.convertToFormat(QImage::Format_RGBA8888);
    vt::Pixels::Bytes bytes(static_cast<std::size_t>(rgba.width()) * static_cast<std::size_t>(rgba.height()) * 4);
    for (int y = 0; y < rgba.height(); ++y)
        std::copy_n(rgba.constScanLine(y), rgba.width() * 4, bytes.begin() + static_cast<std::ptrdiff_t>(y) * rgba.width() * 4);
    return {rgba.width(), rgba.height(), std::move(bytes)};
}

// A shade as it looks switched on. The shade itself stores no light values, so
// each vertex gets the glow a bulb inside would give it: brightest around the
// bulb's height and where the wall faces the viewer (the light crosses the
// wall straight there), dimmer towards the rims and the silhouette, and the
// inside, seen through the holes and over the top rim, bright.
vt::Mesh glowingLamp(const vt::LampParams& p, double cell, double yaw)
{
    vt::Mesh mesh = vt::buildLamp(p, cell);
    const auto positions = mesh.positions();
    const auto triangles = mesh.triangles();
    const std::size_t n = static_cast<std::size_t>(mesh.vertexCount());

    // Area-weighted vertex normals, so ribs and waves show in the glow.
    std::vector<double> normals(n * 3, 0.0);
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const auto a = static_cast<std::size_t>(triangles[t]), b = static_cast<std::size_t>(triangles[t + 1]),
                   c = static_cast<std::size_t>(triangles[t + 2]);
        const double ux = positions[3 * b] - positions[3 * a], uy = positions[3 * b + 1] - positions[3 * a + 1],
                     uz = positions[3 * b + 2] - positions[3 * a + 2];
        const double vx = positions[3 * c] - positions[3 * a], vy = positions[3 * c + 1] - positions[3 * a + 1],
                     vz = positions[3 * c + 2] - positions[3 * a + 2];
        const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        for (const std::size_t v : {a, b, c}) {
            normals[3 * v] += nx;
            normals[3 * v + 1] += ny;
            normals[3 * v + 2] += nz;
        }
    }

    // The direction towards the viewer in model coordinates (see the renderer's yaw).
    const double towardX = -std::sin(yaw), towardY = -std::cos(yaw);
    const vt::Bounds box = mesh.bounds();
    const double cx = (box[0] + box[3]) / 2, cy = (box[1] + box[4]) / 2, height = box[5] - box[2];
    const double plate = vt::lampBaseHole(p) > 0 ? 2.4 : 0;
    auto light = mesh.lightBuffer.mutableView();
    for (std::size_t v = 0; v < n; ++v) {
        const double x = positions[3 * v] - cx, y = positions[3 * v + 1] - cy, z = positions[3 * v + 2] - box[2];
        const double r = std::hypot(x, y);
        const double t = z / height;
        const double outer = vt::lampRadius(p, std::atan2(y, x), t);
        if (z < plate + 0.01 && r < outer - p.wall - 0.05) {
            light[v] = vt::kNoLight; // the base plate stays opaque
            continue;
        }
        const double bulb = std::exp(-std::pow((t - 0.42) / 0.55, 2));
        const bool inside = r < outer - p.wall / 2;
        if (inside) {
            light[v] = static_cast<float>(std::clamp(0.55 + 0.45 * bulb, 0.0, 1.0));
            continue;
        }
        const double len = std::hypot(normals[3 * v], normals[3 * v + 1], normals[3 * v + 2]);
        const double facing =
            len > 0 ? std::max(0.0, (normals[3 * v] * towardX + normals[3 * v + 1] * towardY) / len) : 0.0;
        light[v] = static_cast<float>(std::clamp(0.18 + 0.8 * bulb * (0.3 + 0.7 * std::pow(facing, 0.7)), 0.0, 1.0));
    }
    return mesh;
}

// The viewer's lit palette runs from dark to ivory; a shade switched on looks
// warmer than that, so its picture is tinted towards the accent orange.
QImage warmed(QImage model, double amount)
{
    QPainter painter(&model);
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.setOpacity(amount);
    painter.fillRect(model.rect(), kOrange);
    return model;
}

// A soft round glow, lightening what lies under it.
void glow(QPainter& painter, QPointF centre, double radius, QColor colour, double strength)
{
    QRadialGradient gradient(centre, radius);
    QColor inner = colour, middle = colour, outer = colour;
    inner.setAlphaF(static_cast<float>(strength));
    middle.setAlphaF(static_cast<float>(strength * 0.35));
    outer.setAlphaF(0);
    gradient.setColorAt(0, inner);
    gradient.setColorAt(0.45, middle);
    gradient.setColorAt(1, outer);
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(centre, radius, radius);
    painter.restore();
}

// The theme's night background: the surface colour in the middle, deepening
// to the background colour at the edges, with a faint panel-coloured haze.
void paintNight(QPainter& painter, QSizeF size, QPointF haze)
{
    QRadialGradient base(QPointF(size.width() / 2, size.height() * 0.45), std::hypot(size.width(), size.height()) * 0.62);
    base.setColorAt(0, kSurface);
    base.setColorAt(1, kBackground);
    painter.fillRect(QRectF(QPointF(0, 0), size), base);
    glow(painter, haze, std::max(size.width(), size.height()) * 0.55, kPanel, 0.35);
}

// The last row of the image that holds a drawn pixel.
int lowestRow(const QImage& model)
{
    for (int y = model.height() - 1; y > 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(model.constScanLine(y));
        if (std::any_of(row, row + model.width(), [](QRgb p) { return qAlpha(p) != 0; }))
            return y;
    }
    return 0;
}

// A model standing on a glossy floor at floorY, centred on centreX, with its
// glow behind it and its mirror image fading into the floor below.
void drawOnFloor(QPainter& painter, const QImage& model, double centreX, double floorY, double glowStrength,
                 double reflection)
{
    const int bottom = lowestRow(model);
    const QPointF at(centreX - model.width() / 2.0, floorY - bottom);
    if (glowStrength > 0)
        glow(painter, at + QPointF(model.width() / 2.0, bottom * 0.55), model.width() * 0.6, kOrange, glowStrength);
    if (glowStrength > 0) {
        // The pool of light the model throws on the floor around its foot.
        painter.save();
        painter.translate(centreX, floorY);
        painter.scale(1, 0.16);
        glow(painter, QPointF(0, 0), model.width() * 0.45, kOrange, glowStrength * 0.8);
        painter.restore();
    }
    painter.drawImage(at, model);
    if (reflection <= 0)
        return;
    QImage mirror = model.copy(0, 0, model.width(), bottom + 1).mirrored(false, true);
    {
        QPainter fade(&mirror);
        fade.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QLinearGradient ramp(0, 0, 0, mirror.height() * 0.4);
        ramp.setColorAt(0, QColor(0, 0, 0, static_cast<int>(255 * reflection)));
        ramp.setColorAt(1, QColor(0, 0, 0, 0));
        fade.fillRect(mirror.rect(), ramp);
    }
    painter.drawImage(QPointF(at.x(), floorY + 1), mirror);
}

vt::LampParams logoLamp()
{
    vt::LampParams p;
    p.height = 150;
    p.diameter = 120;
    p.profile = *vt::profilePreset("vase");
    p.twist = 60;
    p.ribs = 18;
    p.ribDepth = 0.08;
    p.wall = 1.6;
    p.pattern = vt::HolePattern::none;
    return p;
}

QImage makeLogo(const QString& fontFamily)
{
    const int w = 600, h = 680;
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paintNight(painter, QSizeF(w, h), QPointF(w / 2.0, h * 0.35));

    const double yaw = -0.5;
    const vt::Mesh lamp = glowingLamp(logoLamp(), 0.8, yaw);
    const QImage model = warmed(renderModel(lamp, vt::ViewDescription{.lit = true, .yaw = yaw, .pitch = 0.32}, 540, 540), 0.3);
    drawOnFloor(painter, model, w / 2.0, h * 0.66, 0.7, 0.0);

    // The name, with a line of the accent under it.
    QFont font(fontFamily);
    font.setPixelSize(92);
    font.setWeight(QFont::Bold);
    font.setLetterSpacing(QFont::PercentageSpacing, 102);
    painter.setFont(font);
    const QRectF textBox(0, h * 0.71, w, 130);
    QLinearGradient ink(0, textBox.top() + 20, 0, textBox.bottom() - 20);
    ink.setColorAt(0, kText);
    ink.setColorAt(1, kLightCyan);
    painter.setPen(QPen(QBrush(ink), 1));
    painter.drawText(textBox, Qt::AlignCenter, QStringLiteral("Vitrelle"));
    const double lineY = textBox.bottom() + 6;
    QLinearGradient line(w * 0.3, 0, w * 0.7, 0);
    QColor clear = kCyan;
    clear.setAlpha(0);
    line.setColorAt(0, clear);
    line.setColorAt(0.5, kCyan);
    line.setColorAt(1, clear);
    painter.fillRect(QRectF(w * 0.3, lineY, w * 0.4, 3), line);
    painter.end();
    return image;
}

QImage makeBanner(const vt::Pixels& photo)
{
    const int w = 1466, h = 922;
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paintNight(painter, QSizeF(w, h), QPointF(w * 0.45, h * 0.5));
    const double floorY = h * 0.79;

    // A curved lithophane of the sample photo, lit from behind, between two
    // shades switched on.
    vt::LithoParams litho;
    litho.shape = vt::LithoShape::curved;
    litho.width = 150;
    litho.curveDeg = 70;
    litho.brightness = 0.12;
    litho.contrast = 1.25;
    const vt::Mesh plate = vt::buildLitho(litho, photo, 0.3);
    const QImage lithoImage = renderModel(plate, vt::ViewDescription{.lit = true, .yaw = -0.28, .pitch = 0.12}, 860, 860);

    const double lampYaw = -0.5;
    const vt::Mesh tall = glowingLamp(logoLamp(), 0.8, lampYaw);
    const QImage tallImage =
        warmed(renderModel(tall, vt::ViewDescription{.lit = true, .yaw = lampYaw, .pitch = 0.25}, 540, 540), 0.3);

    vt::LampParams globe;
    globe.height = 110;
    globe.diameter = 120;
    globe.profile = *vt::profilePreset("globe");
    globe.pattern = vt::HolePattern::diamonds;
    globe.holeSize = 7;
    const vt::Mesh small = glowingLamp(globe, 0.7, lampYaw);
    const QImage smallImage =
        warmed(renderModel(small, vt::ViewDescription{.lit = true, .yaw = lampYaw, .pitch = 0.3}, 390, 390), 0.3);

    drawOnFloor(painter, smallImage, w * 0.13, floorY, 0.55, 0.3);
    drawOnFloor(painter, lithoImage, w * 0.44, floorY, 0.3, 0.3);
    drawOnFloor(painter, tallImage, w * 0.80, floorY, 0.6, 0.3);
    painter.end();
    return image;
}

bool save(const QImage& image, const QString& path)
{
    if (image.convertToFormat(QImage::Format_RGB32).save(path, "JPG", 90))
        return true;
    std::fprintf(stderr, "vitrelle-artwork: cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: vitrelle-artwork <photo> <font file> <output folder> [preview folder]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const QImage photo(QString::fromLocal8Bit(argv[1]));
    if (photo.isNull()) {
        std::fprintf(stderr, "vitrelle-artwork: cannot read the photo %s\n", argv[1]);
        return 1;
    }
    const int fontId = QFontDatabase::addApplicationFont(QString::fromLocal8Bit(argv[2]));
    const QStringList families = QFontDatabase::applicationFontFamilies(fontId);
    if (fontId < 0 || families.isEmpty()) {
        std::fprintf(stderr, "vitrelle-artwork: cannot load the font %s\n", argv[2]);
        return 1;
    }
    const QString folder = QString::fromLocal8Bit(argv[3]);
    const QString logo = folder + QStringLiteral("/vitrelle_logo.jpg");
    const QString banner = folder + QStringLiteral("/vitrelle_banner.jpg");
    if (!save(makeLogo(families.first()), logo) || !save(makeBanner(toPixels(photo)), banner))
        return 1;
    if (argc == 5) {
        const QString previews = QString::fromLocal8Bit(argv[4]);
        for (const QString& name : {QStringLiteral("vitrelle_logo"), QStringLiteral("vitrelle_banner")}) {
            if (!QImage(folder + u'/' + name + QStringLiteral(".jpg")).save(previews + u'/' + name + QStringLiteral(".png"))) {
                std::fprintf(stderr, "vitrelle-artwork: cannot write the preview of %s\n", qPrintable(name));
                return 1;
            }
        }
    }
    return 0;
}
