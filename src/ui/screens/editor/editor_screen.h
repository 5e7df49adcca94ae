#pragma once
// The editor of one design, as the user sees it: the live 3D preview, the
// kind's parameter panel, the export button, the title bar's actions and the
// three questions (the design's name, leaving with unsaved changes, the done
// report), and the crop screen it pushes.
//
// What is edited and everything that waits (photos coming in, the delayed
// preview, saving, leaving, the export) is the EditorController's: the screen
// lays out the controls, hands the controller what the user does and shows
// what its signals say. It runs no timer, no job and no file operation of its own.
#include <QPointer>

#include <functional>
#include <memory>

#include "app/editor/editor_controller.h"
#include "core/build/build_job.h"
#include "core/build/design.h"
#include "ui/screens/editor/editor_panels.h"
#include "ui/shell/screen.h"

class QBoxLayout;
class QLabel;

namespace vt {

class IconButton;
class PrimaryButton;
class ProgressPanel;
class VtDialog;
class Viewer3D;
struct ExportResult;

class EditorScreen : public Screen {
    Q_OBJECT
public:
    // Preview requests wait this long after the latest change.
    static constexpr int kPreviewDelayMs = PreviewFeed::kDelayMs;
    // From this width on, the preview and the panel stand side by side.
    static constexpr int kSideBySideWidth = 900;
    static constexpr int kPanelWidth = 400;
    // The preview area's corners, like a card's.
    static constexpr double kPreviewCornerRadius = 16;

    // `design` is copied into the session; `isNew` when it is not in the library yet.
    EditorScreen(AppScope& scope, Design design, bool isNew, QWidget* parent = nullptr);
    ~EditorScreen() override;

    // The state changed (language, library): the title, the texts, the view
    // and the panel show it again.
    void showState() override;
    // The back action: leaves at once when clean, asks first otherwise.
    void requestBack() override;
    // Messages lie over the preview, clear of the panel and its export button.
    QRect messageArea() const override;
    // The window is closing: asks as the back action does when something would be lost.
    bool mayClose(std::function<void()> close) override;

    // What the editor does; the screen shows it.
    EditorController& controller() { return *controller_; }
    const EditSession& session() const { return controller_->session(); }
    // A new design's first photo: taken from this file instead of asking.
    void setStartPhoto(const QString& path) { startPhoto_ = path; }
    // Opens the crop screen for the slot.
    void crop(PhotoSlot slot);
    // The closing report of an export written with `files` whose files went
    // to `destination` (the one file chosen, or the folder of several).
    void showDone(const ExportResult& result, const QString& destination, const FileOptions& files);

    // What the screen shows, for its owner and its tests.
    bool busy() const { return controller_->preview().busy(); }
    bool lit() const { return lit_; }
    bool exporting() const { return controller_->state() == EditorController::State::exporting; }
    quint64 generation() const { return controller_->preview().generation(); }
    const std::shared_ptr<const PreviewData>& preview() const { return controller_->preview().preview(); }
    Viewer3D* viewer() const { return viewer_; }
    PanelView* panel() const { return panel_; }
    PrimaryButton* exportButton() const { return exportButton_; }
    // Over the preview while an export's build runs longer than a moment.
    ProgressPanel* progressPanel() const { return progress_; }
    QLabel* sizeLine() const { return sizeLine_; }
    LitToggle* litToggle() const { return litToggle_; }
    bool sideBySide() const { return sideBySide_; }
    // The dialog the editor has open (name, leave, done), or nullptr.
    VtDialog* openDialogBox() const;
    void setLit(bool lit);

Q_SIGNALS:
    // A preview result was put on screen.
    void previewShown();
    // The export ended (with a report, a message, or silently).
    void exportFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void connectController();
    // Going, once the controller grants it: back, or closing the window.
    void go(std::function<void()> how);
    void askName(const QString& proposed);
    void askLeave();
    void exportEnded(const ExportOutcome& outcome);
    void snack(const QString& text);
    // Shows the session's and the preview's state in the controls around the
    // preview (title, lit switch, size line, export, undo and redo); not the panel.
    void updateView();
    // The panel reads only the design, the language and the photos: it is
    // built again when they change, on the next pass of the event loop and
    // so never inside a control's own handler (a preview arriving or the lit
    // switch leaves it alone).
    void scheduleRebuildPanel();
    // Builds the kind's panel from the session's design and photos and hands
    // it to the panel view.
    void rebuildPanel();
    void layOut();
    // The photo row of a slot.
    PanelControl photoRow(PhotoSlot slot);

    EditorController* controller_;
    std::function<void()> go_;
    bool lit_ = false;
    bool started_ = false;
    bool panelRebuildQueued_ = false;
    bool sideBySide_ = true;
    QString startPhoto_;

    Viewer3D* viewer_;
    QWidget* previewArea_;
    QLabel* sizeLine_;
    QLabel* hint_;
    LitToggle* litToggle_;
    PanelView* panel_;
    PrimaryButton* exportButton_;
    ProgressPanel* progress_;
    QLabel* anyPrinter_;
    QWidget* column_;
    QBoxLayout* split_;
    IconButton* saveAction_;
    IconButton* undoAction_;
    IconButton* redoAction_;
    QPointer<VtDialog> dialog_;
};

} // namespace vt
