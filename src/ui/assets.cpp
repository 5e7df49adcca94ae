/*
 * Loads compiled-in pictures through QPixmapCache. Only a picture that loaded is cached, so a
 * missing one is tried again on each call.
 */
#include "ui/assets.h"

#include <QPixmapCache>

namespace vt {

QPixmap assetPicture(const QString& assetPath)
{
    QPixmap picture;
    const QString key = QStringLiteral("vt-asset:") + assetPath;
    if (!QPixmapCache::find(key, &picture)) {
        picture.load(QStringLiteral(":/") + assetPath);
        if (!picture.isNull())
            QPixmapCache::insert(key, picture);
    }
    return picture;
}

} // namespace vt
