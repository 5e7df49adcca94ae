/*
 * Shows a simple editor page for one design: a title and a one-line description of its kind in a
 * scrolling column.
 */
#include "ui/screens/editor_screen.h"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/app_scope.h"
#include "ui/widgets/common.h"

namespace vt {

EditorScreen::EditorScreen(AppScope& scope, Design design, bool isNew, QWidget* parent)
    : Screen(scope, parent), d_(std::move(design)), isNew_(isNew)
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 24, 0, 24);
    about_ = textLabel({}, TextStyle::body, Qt::AlignHCenter, column);
    layout->addWidget(about_);
    layout->addStretch(1);
    // The column scrolls and is limited to a width of 820.
    scaffold()->setBody(scrollingColumn(column, 820));
    // Called here so the title and text are filled before the screen is first shown.
    rebuild();
}

void EditorScreen::rebuild()
{
    const Tr tr = scope().tr();
    const std::string kind(designKindName(d_.kind));
    // An unnamed design is titled by its kind's label; a named one is titled by its name.
    scaffold()->setTitle(d_.name.empty() ? qs(tr("kind_" + kind)) : qs(d_.name));
    about_->setText(qs(tr("kind_" + kind + "_sub")));
}

} // namespace vt
