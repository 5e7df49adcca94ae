#pragma once
// The editor of one design. This first form shows the design's title and
// what its kind makes; parameters, preview, photos, saving and export follow.
#include "core/design.h"
#include "ui/widgets/navigation.h"

class QLabel;

namespace vt {

class EditorScreen : public Screen {
    Q_OBJECT
public:
    // `design` is the editor's own copy; `isNew` when it is not in the library yet.
    EditorScreen(AppScope& scope, Design design, bool isNew, QWidget* parent = nullptr);
    void rebuild() override;

    const Design& design() const { return d_; }
    bool isNew() const { return isNew_; }

private:
    Design d_;
    bool isNew_;
    QLabel* about_;
};

} // namespace vt
