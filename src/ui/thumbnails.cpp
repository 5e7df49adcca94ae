/*
 * Caches centred square thumbnails of photos by name. It tracks which names are being decoded and
 * which failed, so each photo is decoded at most once until forgotten. Decoding is handed to
 * Files, and its callback fills the cache and emits ready.
 */
#include "ui/thumbnails.h"

#include "app/files.h"

namespace vt {

Thumbnails::Thumbnails(Files& files, QObject* parent) : QObject(parent), files_(files) {}

QImage Thumbnails::picture(const QString& name) const
{
    const auto it = pictures_.find(name);
    return it == pictures_.end() ? QImage() : it->second;
}

QImage Thumbnails::squareOf(const QImage& picture)
{
    const int side = std::min(picture.width(), picture.height());
    if (side <= 0)
        return {};
    return picture.copy((picture.width() - side) / 2, (picture.height() - side) / 2, side, side);
}

void Thumbnails::request(const QString& name)
{
    // Empty names, and names already cached, failed or running, are ignored, so repeated requests
    // start only one decode.
    if (name.isEmpty() || pictures_.count(name) || failed_.count(name) || running_.count(name))
        return;
    const QString path = files_.imagePath(name);
    if (path.isEmpty()) {
        failed_.insert(name);
        return;
    }
    running_.insert(name);
    // The files' decoding threads open only regular files, so a photo name
    // that became a pipe or a device never blocks them.
    files_.decodeFileLater(path, kDecodeSide, this, [this, name](std::optional<Pixels> pixels) {
        running_.erase(name);
        if (pixels && pixels->w() > 0 && pixels->h() > 0) {
            // This QImage wraps the decoded pixels without copying them. copy() in squareOf and
            // the format conversion produce an owning image before `pixels` goes away.
            const QImage straight(pixels->rgba().data(), pixels->w(), pixels->h(), pixels->w() * 4,
                                  QImage::Format_RGBA8888);
            pictures_[name] = squareOf(straight).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        } else {
            failed_.insert(name);
        }
        Q_EMIT ready(name);
    });
}

void Thumbnails::forget(const QString& name)
{
    pictures_.erase(name);
    // A decode still running is not cancelled; its result is stored when it arrives.
    failed_.erase(name);
}

} // namespace vt
