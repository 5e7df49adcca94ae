/*
 * Accepts a drop only when its first URL is a local file whose lowercased suffix is a photo
 * extension; any later URLs are ignored.
 */
#include "ui/photo_drop.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include "app/files.h"

namespace vt {

std::optional<QString> droppedPhoto(const QMimeData* data)
{
    if (!data || !data->hasUrls() || data->urls().isEmpty() || !data->urls().front().isLocalFile())
        return std::nullopt;
    const QString path = data->urls().front().toLocalFile();
    if (!Files::photoExtensions().contains(QFileInfo(path).suffix().toLower()))
        return std::nullopt;
    return path;
}

} // namespace vt
