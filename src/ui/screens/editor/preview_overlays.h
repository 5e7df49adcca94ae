#pragma once
// What lies over the editor's preview: small labels, and the export's
// progress, the progress panel on a dark card, started as the controller
// begins an export's build and finished once the build ends, however it
// ends; its Cancel cancels the export.
class QGridLayout;
class QLabel;
class QWidget;

namespace vt {

class EditorController;
class ProgressPanel;
class Tr;

// A label over the preview: small text on a translucent dark pill.
QLabel* overlayLabel(QWidget* parent);

// Lays the progress panel into `over` (the layout over the preview), across its
// columns at `row`, in its middle, clear of the messages along the bottom. Started from `exportButton` (or with the focus nowhere),
// the panel's Cancel takes the focus when it appears, and gives it back to
// the button when the export ends.
ProgressPanel* exportProgressOver(QGridLayout* over, int row, EditorController& controller, QWidget* exportButton,
                                  const Tr& tr);

} // namespace vt
