/*
 * Deletes a photo file and drops its cached thumbnail with it.
 */
#include "ui/app_scope.h"

#include "app/files.h"
#include "ui/thumbnails.h"

namespace vt {

void AppScope::deletePhoto(const QString& name) const
{
    files_.deletePhoto(name);
    thumbnails_.forget(name);
}

} // namespace vt
