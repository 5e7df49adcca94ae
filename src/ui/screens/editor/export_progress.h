#pragma once
// The export's progress over the editor's preview: the progress panel on a
// dark card, started as the controller begins an export's build and finished
// once the build ends, however it ends; its Cancel cancels the export.
class QGridLayout;
class QWidget;

namespace vt {

class EditorController;
class ProgressPanel;
class Tr;

// Lays the panel into `over` (the layout over the preview), across its
// columns at `row`. Started from `exportButton` (or with the focus nowhere),
// the panel's Cancel takes the focus when it appears, and gives it back to
// the button when the export ends.
ProgressPanel* exportProgressOver(QGridLayout* over, int row, EditorController& controller, QWidget* exportButton,
                                  const Tr& tr);

} // namespace vt
