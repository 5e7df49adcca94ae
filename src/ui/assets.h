#pragma once
// The pictures compiled into the program (resources.qrc.in).
#include <QPixmap>
#include <QString>

namespace vt {

// The picture of a compiled-in asset ("assets/images/…"), decoded once.
QPixmap assetPicture(const QString& assetPath);

} // namespace vt
