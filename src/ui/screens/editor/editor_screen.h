#pragma once
// The editor of one design: its photos, a live 3D preview rebuilt on a worker
// after every change, the kind's parameter panel, the crop screen, saving
// with a name, the guard against leaving with unsaved changes, undo and redo,
// and the export with the hand-over of the files and the closing report.
//
// What is edited (the design, its photos and crops, the history, whether it
// is saved) is the EditSession's; the screen shows it and hands it what the
// user does.
//
// Everything slow runs elsewhere: photos are copied and decoded, previews and
// exports built and files handed over on worker threads. Each is asked for
// with the editor as its receiver, so no answer arrives once the editor is
// gone; a preview's answer is shown only while it is still the one asked for
// (its generation number).
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/edit_session.h"
#include "app/export_path.h"
#include "core/build/build_job.h"
#include "core/build/design.h"
#include "core/photo/image_tools.h"
#include "ui/screens/editor/editor_panels.h"
#include "ui/shell/screen.h"

class QBoxLayout;
class QMimeData;
class QLabel;
class QTimer;

namespace vt {

class IconButton;
class PrimaryButton;
class VtDialog;
class Viewer3D;
struct ExportResult;

class EditorScreen : public Screen {
    Q_OBJECT
public:
    // Preview requests wait this long after the latest change.
    static constexpr int kPreviewDelayMs = 140;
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

    // The panels hand every change over as the complete new parameter map.
    void changed(Json params);
    // Schedules a preview kPreviewDelayMs from now, or starts it at once.
    void schedulePreview(bool now);
    // Asks for a photo for the slot; `done` (optional) learns whether the slot
    // has a photo afterwards.
    void choosePhoto(PhotoSlot slot, std::function<void(bool)> done = {});
    // Asks for a photo for the slot and previews a chosen one at once.
    void replacePhoto(PhotoSlot slot);
    // Takes `path` (an image file dropped on the editor) as the first photo,
    // as choosePhoto does with a chosen file.
    void takePhotoFile(const QString& path, PhotoSlot slot = PhotoSlot::front, std::function<void(bool)> done = {});
    // A new design's first photo: taken from this file instead of asking.
    void setStartPhoto(const QString& path) { startPhoto_ = path; }
    // Opens the crop screen for the slot.
    void crop(PhotoSlot slot);
    // Stores the working copy in the library; `done` learns whether it did,
    // or, with `written`, whether the library's write to the device then
    // succeeded as well. A write that fails leaves the design unsaved.
    void save(bool ask, std::function<void(bool)> done = {}, bool written = false);
    // The whole export: save when needed, build at export resolution, hand
    // the files over, report.
    void exportDesign();
    // The closing report of an export written with `files` whose files went
    // to `destination` (the one file chosen, or the folder of several).
    void showDone(const ExportResult& result, const QString& destination, const FileOptions& files);
    // "Lithophane 3" for the third lithophane of the library.
    QString defaultName() const;
    // One step back or forth in the editing history; false when there is none.
    bool undo();
    bool redo();

    // The design being edited, its photos, history and saved state.
    const EditSession& session() const { return session_; }

    // What the screen shows, for its owner and its tests.
    bool busy() const { return busy_; }
    bool lit() const { return lit_; }
    bool exporting() const { return exporting_; }
    quint64 generation() const { return generation_; }
    const std::shared_ptr<const PreviewData>& preview() const { return preview_; }
    Viewer3D* viewer() const { return viewer_; }
    PanelView* panel() const { return panel_; }
    PrimaryButton* exportButton() const { return exportButton_; }
    QLabel* sizeLine() const { return sizeLine_; }
    LitToggle* litToggle() const { return litToggle_; }
    bool sideBySide() const { return sideBySide_; }
    // The dialog the editor has open (name, leave, done), or nullptr.
    VtDialog* openDialogBox() const;
    void setLit(bool lit);

    // The function a preview request runs on its worker (tests slow it down
    // or order its answers); previewJob by default.
    using PreviewJob = std::function<PreviewData(const BuildRequest&)>;
    void setPreviewJob(PreviewJob job) { previewJob_ = std::move(job); }
    // The function an export runs on its worker to write the files;
    // exportJob by default.
    void setExportJob(ExportJob job) { exportJob_ = job; }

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
    void start();
    void runPreview();
    // Decodes the slot's photo for editing.
    void loadPixels(PhotoSlot slot, std::function<void()> done = {});
    void setPhoto(PhotoSlot slot, const QString& name, std::function<void(bool)> done);
    // After a step back or forth: decodes the photos it changed, then previews.
    bool showRestored(const std::optional<std::vector<PhotoSlot>>& changedPhotos);
    // Takes the model off the viewer and drops the answers still on their way.
    void dropPreview();
    void snack(const QString& text);
    // Shows the session's and the preview's state in the controls around the
    // preview (lit switch, size line, export, undo and redo); not the panel.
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
    void deletePhotosNotKept(bool discard);
    void leaveDeletingPhotos(bool discard);
    // What going (back, or with the window) asks first: nothing while clean,
    // the unsaved question while dirty; `go` learns whether the changes are
    // discarded. While an export is handed over the editor stays, saying why.
    void guardLeaving(std::function<void(bool discard)> go);
    // A model is on view and made from photos the editor holds, and no export runs.
    bool canExport() const;
    void runExport();
    // The done dialog with `report`, made in the language of the moment.
    void showReport(const ExportResult& result, const ExportReport& report, const QString& destination);
    // The export ended with a report, a message or a cancelled hand-over.
    void endExport();
    // The photo row of a slot.
    PanelControl photoRow(PhotoSlot slot);

    // The library's write to the device ended.
    void writeEnded(bool ok, bool kept);

    EditSession session_;
    std::shared_ptr<const PreviewData> preview_;
    bool busy_ = false;
    bool lit_ = false;
    bool exporting_ = false;
    bool started_ = false;
    // From the start of an export until its report, its message or its
    // cancelled hand-over: the editor stays.
    bool handingOver_ = false;
    std::function<void(bool)> goAfterWrite_;
    std::vector<std::function<void(bool)>> afterWrite_;
    bool panelRebuildQueued_ = false;
    bool sideBySide_ = true;
    quint64 generation_ = 0;
    QTimer* previewTimer_;
    PreviewJob previewJob_;
    ExportJob exportJob_ = &exportJob;
    QString startPhoto_;

    Viewer3D* viewer_;
    QWidget* previewArea_;
    QLabel* sizeLine_;
    QLabel* hint_;
    LitToggle* litToggle_;
    PanelView* panel_;
    PrimaryButton* exportButton_;
    QLabel* anyPrinter_;
    QWidget* column_;
    QBoxLayout* split_;
    IconButton* saveAction_;
    IconButton* undoAction_;
    IconButton* redoAction_;
    QPointer<VtDialog> dialog_;
};

} // namespace vt
