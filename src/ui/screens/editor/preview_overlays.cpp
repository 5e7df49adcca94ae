/*
 * Builds the widgets that lie over the editor's preview. overlayLabel gives a hint-style label on
 * a rounded translucent background that does not wrap. exportProgressOver creates the progress
 * card, lays it into the overlay grid and wires it to the controller in both directions. The
 * controller's state changes start and finish the card, its exportProgress signal feeds the
 * fraction, and the card's Cancel calls cancelExport.
 */
#include "ui/screens/editor/preview_overlays.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>

#include "app/editor/editor_controller.h"
#include "ui/widgets/progress_panel.h"
#include "ui/widgets/text_label.h"

namespace vt {

QLabel* overlayLabel(QWidget* parent)
{
    QLabel* label = textLabel({}, TextStyle::hint, Qt::AlignLeft, parent);
    label->setWordWrap(false);
    label->setStyleSheet(QStringLiteral("QLabel { background: rgba(4, 12, 24, 150); border-radius: 8px; "
                                        "padding: 3px 8px; }"));
    return label;
}

ProgressPanel* exportProgressOver(QGridLayout* over, int row, EditorController& controller, QWidget* exportButton,
                                  const Tr& tr)
{
    auto* panel = new ProgressPanel(tr);
    panel->setObjectName(QStringLiteral("exportProgress"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#exportProgress { background: rgba(4, 12, 24, 215); border-radius: 12px; }"));
    panel->layout()->setContentsMargins(16, 12, 12, 12);
    panel->setMinimumWidth(320);
    // The card spans every column the grid has at this moment, centred in its row, so the grid's
    // columns should be set up before this call.
    over->addWidget(panel, row, 0, 1, over->columnCount(), Qt::AlignCenter);

    QObject::connect(&controller, &EditorController::stateChanged, panel,
        [panel, button = QPointer<QWidget>(exportButton)](EditorController::State state) {
            if (state == EditorController::State::exporting) {
                const QWidget* focus = QApplication::focusWidget();
                // The flag passed to start is true only when nothing has focus or the export
                // button has it; focus elsewhere is left where it is.
                panel->start(!focus || focus == button.data());
                return;
            }
            // Every state other than exporting finishes the card. Focus is checked before finish,
            // since finishing may hide the widget that holds it.
            const bool hadFocus = panel->isAncestorOf(QApplication::focusWidget());
            panel->finish();
            // Once the editor has shown its new state, the button may take it again.
            if (hadFocus)
                QMetaObject::invokeMethod(panel, [button] {
                    if (button && button->isEnabled())
                        button->setFocus(Qt::OtherFocusReason);
                }, Qt::QueuedConnection);
        });
    // With the panel as context object, all three connections are dropped when the panel is
    // destroyed.
    QObject::connect(&controller, &EditorController::exportProgress, panel, &ProgressPanel::setFraction);
    QObject::connect(panel, &ProgressPanel::cancelRequested, &controller, &EditorController::cancelExport);
    return panel;
}

} // namespace vt
