/*
 * The editor screen shows a 3D preview with overlay labels beside or above a scrolling column that
 * holds the kind's parameter panel and the export button, and hands every user action to an
 * EditorController. Signals from the controller's session and preview feed drive updateView, a
 * cheap refresh of texts and enabled states, and a queued rebuildPanel, which hands fresh
 * descriptions to PanelView. Slider and profile handlers are wrapped so that each drag opens a
 * gesture, which is closed when PanelView reports that the pointer let go. Leaving goes through go
 * or mayClose: the pending action is kept in go_ and runs only once the controller grants leaving,
 * possibly after the unsaved-changes question.
 */
#include "ui/screens/editor/editor_screen.h"

#include <QBoxLayout>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QScrollArea>
#include <QShortcut>

#include "app/export_report.h"
#include "app/files.h"
#include "core/build/design_photos.h"
#include "l10n/shown_name.h"
#include "ui/app_scope.h"
#include "ui/photo_drop.h"
#include "ui/screens/crop_screen.h"
#include "ui/screens/export_done.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/navigator.h"
#include "ui/shell/scaffold.h"
#include "ui/theme/vt_theme.h"
#include "ui/widgets/button.h"
#include "ui/widgets/content_width.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/text_label.h"
#include "ui/widgets/viewer3d.h"

namespace vt {

namespace {

// A label over the preview: small text on a translucent dark pill.
QLabel* overlayLabel(QWidget* parent)
{
    QLabel* label = textLabel({}, TextStyle::hint, Qt::AlignLeft, parent);
    // Kept to one line so the pill hugs its text instead of growing to the grid cell's width.
    label->setWordWrap(false);
    label->setStyleSheet(QStringLiteral("QLabel { background: rgba(4, 12, 24, 150); border-radius: 8px; "
                                        "padding: 3px 8px; }"));
    return label;
}

// openDialog is given kStay as its remaining answer, and askLeave reads any answer other than
// kDiscard or kSave as staying.
enum DialogAnswer { kStay = 0, kDiscard = 1, kSave = 2 };

// The photo deleter captures the scope by reference, so the scope must outlive the controller that
// receives these services.
EditorServices servicesOf(AppScope& scope)
{
    return {scope.state(), scope.files(), scope.fileDialogs(), scope.jobs(),
        [&scope](const QString& name) { scope.deletePhoto(name); }};
}

} // namespace

// The controller is parented to this screen, so it is destroyed with it; every signal it emits is
// connected in connectController.
EditorScreen::EditorScreen(AppScope& scope, Design design, bool isNew, QWidget* parent)
    : Screen(scope, parent), controller_(new EditorController(servicesOf(scope), design, isNew, this))
{
    setAcceptDrops(true);
    // The kind and parameters decide whether the preview starts lit and from which yaw and pitch.
    const ViewStart view = startingView(design.kind, design.params);
    lit_ = view.lit;

    // The preview area: the viewer with the size line, the hint and the lit switch over it.
    previewArea_ = new QWidget;
    auto* stack = new QGridLayout(previewArea_);
    stack->setContentsMargins(0, 0, 0, 0);
    viewer_ = new Viewer3D;
    viewer_->setLit(lit_);
    viewer_->setInitialOrientation(view.yaw, view.pitch);
    viewer_->setCornerRadius(kPreviewCornerRadius);
    stack->addWidget(viewer_, 0, 0);
    // Laid over the viewer without a covering widget, so that drags reach it.
    auto* over = new QGridLayout;
    over->setContentsMargins(10, 10, 10, 10);
    // Tapping the pill flips lit_ through setLit, which updates the viewer and then the pill
    // itself in updateView.
    litToggle_ = new LitToggle(lit_, {}, [this] { setLit(!lit_); });
    hint_ = overlayLabel(nullptr);
    sizeLine_ = overlayLabel(nullptr);
    QFont bold = sizeLine_->font();
    bold.setBold(true);
    sizeLine_->setFont(bold);
    over->addWidget(litToggle_, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    over->addWidget(hint_, 0, 1, Qt::AlignRight | Qt::AlignTop);
    // The stretching middle row and second column push the pill to the top left, the hint to the
    // top right and the size line to the bottom.
    over->setRowStretch(1, 1);
    over->setColumnStretch(1, 1);
    over->addWidget(sizeLine_, 2, 0, 1, 2, Qt::AlignLeft | Qt::AlignBottom);
    // The hint and the size line let the pointer through to the viewer, so a drag that starts on
    // them still turns the model.
    hint_->setAttribute(Qt::WA_TransparentForMouseEvents);
    sizeLine_->setAttribute(Qt::WA_TransparentForMouseEvents);
    stack->addLayout(over, 0, 0);
    // Only a lithophane has a lit and unlit state to switch between.
    litToggle_->setVisible(design.kind == DesignKind::litho);
    // Hidden until a preview exists; updateView shows it and fills it in.
    sizeLine_->hide();

    // The panel column: the kind's panel, the export button and the line under it.
    auto* columnContent = new QWidget;
    auto* columnLayout = new QVBoxLayout(columnContent);
    columnLayout->setContentsMargins(16, 8, 16, 16);
    columnLayout->setSpacing(10);
    panel_ = new PanelView;
    columnLayout->addWidget(panel_);
    exportButton_ = new PrimaryButton({}, icon::download, true);
    connect(exportButton_, &QAbstractButton::clicked, controller_, &EditorController::exportDesign);
    columnLayout->addSpacing(8);
    columnLayout->addWidget(exportButton_);
    anyPrinter_ = textLabel({}, TextStyle::hint, Qt::AlignHCenter);
    columnLayout->addWidget(anyPrinter_);
    columnLayout->addStretch(1);
    column_ = scrollingColumn(columnContent, 10000);
    // While the pointer holds a slider or the lamp's silhouette, previews that
    // arrive are drawn as during a drag of the view itself: a full 2x frame of
    // a large model would hold the drag up.
    connect(panel_, &PanelView::gestureStarted, this, [this] { viewer_->setHeldElsewhere(true); });
    connect(panel_, &PanelView::gestureFinished, this, [this] {
        controller_->endGesture();
        viewer_->setHeldElsewhere(false);
    });

    auto* body = new QWidget;
    // The starting direction and margins only hold until the first layOut, which runs on every
    // resize.
    split_ = new QBoxLayout(QBoxLayout::LeftToRight, body);
    split_->setContentsMargins(12, 12, 0, 0);
    split_->setSpacing(12);
    split_->addWidget(previewArea_, 1);
    split_->addWidget(column_, 0);
    scaffold()->setBody(body);

    undoAction_ = new IconButton(icon::undo);
    redoAction_ = new IconButton(icon::redo);
    saveAction_ = new IconButton(icon::save);
    connect(undoAction_, &QAbstractButton::clicked, this, [this] { controller_->undo(); });
    connect(redoAction_, &QAbstractButton::clicked, this, [this] { controller_->redo(); });
    connect(saveAction_, &QAbstractButton::clicked, this, [this] { controller_->save(false); });
    scaffold()->addAction(undoAction_);
    scaffold()->addAction(redoAction_);
    scaffold()->addAction(saveAction_);

    // WidgetWithChildrenShortcut keeps these keys working only while the focus is inside this
    // screen.
    const auto shortcut = [this](const QKeySequence& keys, auto action) {
        auto* s = new QShortcut(keys, this);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, action);
    };
    shortcut(QKeySequence::Undo, [this] { controller_->undo(); });
    // Both Ctrl+Shift+Z and Ctrl+Y redo.
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), [this] { controller_->redo(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Y), [this] { controller_->redo(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_S), [this] { controller_->save(false); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_E), [this] { controller_->exportDesign(); });

    // The signals are connected before showState, so no change made by the first refresh goes
    // unseen.
    connectController();
    showState();
}

EditorScreen::~EditorScreen() = default;

void EditorScreen::connectController()
{
    EditorController* c = controller_;
    const EditSession* session = &c->session();
    const PreviewFeed* feed = &c->preview();
    // Whatever the session changes is shown again.
    connect(session, &EditSession::designChanged, this, &EditorScreen::updateView);
    connect(session, &EditSession::photoChanged, this, &EditorScreen::updateView);
    // Design and photo changes also queue a panel rebuild; a history change only refreshes the
    // undo and redo buttons and the rest of updateView.
    connect(session, &EditSession::designChanged, this, &EditorScreen::scheduleRebuildPanel);
    connect(session, &EditSession::photoChanged, this, &EditorScreen::scheduleRebuildPanel);
    connect(session, &EditSession::historyChanged, this, &EditorScreen::updateView);
    connect(feed, &PreviewFeed::busyChanged, viewer_, &Viewer3D::setBusy);
    // The orientation is set before setData, so a new preview can open at the view that fits the
    // current parameters.
    connect(feed, &PreviewFeed::ready, this, [this, feed, session] {
        // A lithophane turned to colour is seen from below, unless the user turned it.
        const ViewStart view = startingView(session->design().kind, session->design().params);
        viewer_->setInitialOrientation(view.yaw, view.pitch);
        viewer_->setData(feed->preview());
        updateView();
        Q_EMIT previewShown();
    });
    connect(feed, &PreviewFeed::dropped, this, [this] {
        // With the data gone, updateView hides the size line because no preview is left.
        viewer_->setData(nullptr);
        updateView();
    });
    connect(c, &EditorController::stateChanged, this, &EditorScreen::updateView);
    connect(c, &EditorController::message, this, &EditorScreen::snack);
    connect(c, &EditorController::nameWanted, this, &EditorScreen::askName);
    connect(c, &EditorController::leaveDecisionWanted, this, &EditorScreen::askLeave);
    // The pending action is cleared before it is called, so a go made while it runs sets a new one
    // instead of being wiped.
    connect(c, &EditorController::leaveGranted, this, [this] {
        if (go_)
            std::exchange(go_, {})();
    });
    // Nothing to make without a photo; nothing was saved.
    connect(c, &EditorController::abandoned, this, [this] { leave(); });
    connect(c, &EditorController::exportEnded, this, &EditorScreen::exportEnded);
}

VtDialog* EditorScreen::openDialogBox() const { return dialog_; }

// Only the first show starts the controller; later shows, such as returning from the crop screen,
// do nothing more.
void EditorScreen::showEvent(QShowEvent* event)
{
    Screen::showEvent(event);
    if (started_)
        return;
    started_ = true;
    // After the first frame: the screen is on view before any photo is asked for.
    QMetaObject::invokeMethod(this, [this] { controller_->start(startPhoto_); }, Qt::QueuedConnection);
}

// --- photos

PanelControl EditorScreen::photoRow(PhotoSlot slot)
{
    const Tr tr = scope().tr();
    PanelControl row;
    const bool side = slot == PhotoSlot::side;
    row.id = side ? "photo_row_2" : "photo_row";
    row.type = PanelControl::Type::buttons;
    // A side photo that is not recorded yet gets the "choose" text and no crop button; the front
    // slot always reads "change".
    const bool has = session().hasPhoto(slot);
    const char* key = !side ? "photo_change" : has ? "mon_side_change" : "mon_side_choose";
    row.buttons.push_back({qs(tr(key)), icon::photo, [this, slot] {
        controller_->choosePhoto(slot);
    }});
    // Cropping needs the decoded photo: without it the button is there but disabled.
    if (has)
        row.buttons.push_back({qs(tr("crop")), icon::crop, session().photo(slot) ? std::function<void()>([this, slot] {
            crop(slot);
        }) : std::function<void()>()});
    return row;
}

// Does nothing without a decoded photo, a recorded photo or a navigator to push the crop screen
// onto.
void EditorScreen::crop(PhotoSlot slot)
{
    const std::optional<Pixels>& photo = session().photo(slot);
    if (!photo || !session().hasPhoto(slot) || !navigator())
        return;
    const double aspect = photoAspect(photo, 1.0);
    // The crop screen receives the photo file, its aspect, the current crop and a callback that
    // asks the session for a proposed crop.
    auto* screen = new CropScreen(scope(), scope().files().photoFile(qs(session().photoName(slot))), aspect,
        session().crop(slot), [this, slot]() -> CropRect {
            return session().proposedCrop(slot);
        });
    navigator()->push(screen, [this, slot](const QVariant& result) {
        // An empty result, for example a cancelled crop, leaves the crop as it was.
        if (const std::optional<CropRect> rect = CropScreen::resultOf(result))
            controller_->setCrop(slot, *rect);
    });
}

// Only kinds that use a photo accept a drag, and only when the dragged data holds a photo.
void EditorScreen::dragEnterEvent(QDragEnterEvent* event)
{
    if (usesPhoto(session().design().kind) && droppedPhoto(event->mimeData()))
        event->acceptProposedAction();
}

void EditorScreen::dropEvent(QDropEvent* event)
{
    const std::optional<QString> path = droppedPhoto(event->mimeData());
    if (!usesPhoto(session().design().kind) || !path)
        return;
    event->acceptProposedAction();
    // A dropped photo always goes into the front slot, even where the kind also has a side photo.
    controller_->takePhotoFile(PhotoSlot::front, *path);
}

// --- the questions

void EditorScreen::askName(const QString& proposed)
{
    const Tr tr = scope().tr();
    // The dialog is kept in dialog_ so that go and mayClose can bring an open question forward
    // instead of asking again.
    dialog_ = openTextDialog(this, qs(tr("design_name")), proposed, qs(tr("cancel")), qs(tr("save")),
        [this](std::optional<QString> text) { controller_->answerName(text); });
}

void EditorScreen::askLeave()
{
    const Tr tr = scope().tr();
    dialog_ = openDialog(this, qs(tr("unsaved_title")), qs(tr("unsaved_body")),
        {{qs(tr("discard")), kDiscard, false}, {qs(tr("save")), kSave, true}}, kStay, [this](int answer) {
            using Answer = EditorController::LeaveAnswer;
            // Clicking a button gives its number; closing the dialog any other way gives kStay,
            // which is read as staying.
            controller_->answerLeave(answer == kDiscard ? Answer::discard : answer == kSave ? Answer::save : Answer::stay);
        });
}

void EditorScreen::go(std::function<void()> how)
{
    // The latest request to go is the one that counts.
    go_ = std::move(how);
    if (dialog_ && dialog_->isVisible()) {
        // A question is open already: it is answered first.
        dialog_->raise();
        dialog_->activateWindow();
        return;
    }
    // requestLeave returning true means leaving may happen now; otherwise the controller asks
    // first and later emits leaveGranted, which runs go_.
    if (controller_->requestLeave())
        std::exchange(go_, {})();
}

void EditorScreen::requestBack()
{
    go([this] { leave(); });
}

// Returns true only when the caller may close at once; go_ is then cleared so that a later
// leaveGranted cannot call close a second time. On false, close stays pending until leaving is
// granted.
bool EditorScreen::mayClose(std::function<void()> close)
{
    go_ = std::move(close);
    if (dialog_ && dialog_->isVisible()) {
        dialog_->raise();
        dialog_->activateWindow();
        return false;
    }
    if (!controller_->requestLeave())
        return false;
    go_ = {};
    return true;
}

// --- export

void EditorScreen::exportEnded(const ExportOutcome& outcome)
{
    // The done dialog appears only for a successful export that has a report, but exportFinished
    // is emitted on every outcome.
    if (outcome.ok() && outcome.report)
        dialog_ = openExportDone(this, outcome.result, *outcome.report, outcome.destination, scope().tr());
    Q_EMIT exportFinished();
}

void EditorScreen::showDone(const ExportResult& result, const QString& destination, const FileOptions& files)
{
    // Builds the report from the result, the design's kind and the file options instead of taking
    // a ready-made one.
    dialog_ = openExportDone(this, result, exportReport(result, session().design().kind, files, scope().tr()),
        destination, scope().tr());
}

// --- showing

void EditorScreen::snack(const QString& text)
{
    if (navigator())
        navigator()->showSnack(text);
}

QRect EditorScreen::messageArea() const
{
    // The preview area's rectangle in this screen's coordinates, where messages are placed.
    return QRect(previewArea_->mapTo(this, QPoint(0, 0)), previewArea_->size());
}

void EditorScreen::setLit(bool lit)
{
    lit_ = lit;
    viewer_->setLit(lit);
    updateView();
}

// Sets every translated text once, then refreshes the view and rebuilds the panel at once rather
// than through the queue.
void EditorScreen::showState()
{
    const Tr tr = scope().tr();
    const Design& design = session().design();
    scaffold()->setTitle(qs(shownName(design.name, tr("kind_" + std::string(designKindName(design.kind))))));
    viewer_->retranslate(tr);
    hint_->setText(qs(tr("viewer_hint")));
    anyPrinter_->setText(qs(tr("any_printer")));
    saveAction_->setToolTipText(qs(tr("save")));
    undoAction_->setToolTipText(qs(tr("undo")));
    redoAction_->setToolTipText(qs(tr("redo")));
    updateView();
    rebuildPanel();
}

void EditorScreen::updateView()
{
    const Tr tr = scope().tr();
    // Every slider move comes through here: a control whose state stays is
    // left alone, so that it is not painted again (with the viewer under it).
    if (const QString label = qs(tr(lit_ ? "view_lit" : "view_normal"));
        litToggle_->lit() != lit_ || litToggle_->text() != label)
        litToggle_->set(lit_, label);
    if (preview())
        sizeLine_->setText(sizeLabel(session().design(), *preview(), tr.language()));
    sizeLine_->setVisible(preview() != nullptr);
    // The label follows the chosen file format, and reads "exporting" while an export runs.
    const char* exportKey = scope().state().fileFormat() == FileFormat::threeMf ? "export_3mf" : "export_stl";
    if (const QString label = qs(tr(exporting() ? "exporting" : exportKey)); exportButton_->text() != label) {
        exportButton_->setLabel(label);
        exportButton_->setAccessibleName(label);
    }
    exportButton_->setEnabled(controller_->canExport());
    undoAction_->setEnabled(session().canUndo());
    redoAction_->setEnabled(session().canRedo());
}

// Folds the many design and photo signals of one event-loop pass into a single rebuild.
void EditorScreen::scheduleRebuildPanel()
{
    if (!panelRebuildQueued_) {
        panelRebuildQueued_ = true;
        QMetaObject::invokeMethod(this, [this] {
            // rebuildPanel clears the flag, so a direct rebuild from showState in the meantime
            // makes the queued call do nothing.
            if (panelRebuildQueued_) // not rebuilt directly meanwhile
                rebuildPanel();
        }, Qt::QueuedConnection);
    }
}

void EditorScreen::rebuildPanel()
{
    panelRebuildQueued_ = false;
    const Tr tr = scope().tr();
    // The context holds references to the session's design and photos; the handlers PanelBuilder
    // makes keep a pointer to the session's design, not to this local context, so they keep
    // working after this function returns.
    const PanelContext context{session().design(), tr, session().pixels(PhotoSlot::front), session().pixels(PhotoSlot::side),
        [this](Json params) {
            controller_->setParams(std::move(params));
        },
        [this](bool second) {
            return photoRow(second ? PhotoSlot::side : PhotoSlot::front);
        },
        [this] {
            controller_->choosePhoto(PhotoSlot::side);
        }};
    Panel panel = controls(context);
    // The moves of a slider or the profile name their control, so that one
    // drag makes one history step.
    for (PanelControl& c : panel) {
        // beginGesture runs before every move and names the control, so the controller can merge
        // one drag into a single history step until endGesture.
        if (c.type == PanelControl::Type::slider && c.onSlide)
            c.onSlide = [this, key = c.id, slide = c.onSlide](double v) {
                controller_->beginGesture(key);
                slide(v);
            };
        if (c.type == PanelControl::Type::profile && c.onProfile)
            c.onProfile = [this, key = c.id, edit = c.onProfile](std::vector<double> profile) {
                controller_->beginGesture(key);
                edit(std::move(profile));
            };
    }
    // PanelView keeps the widget of each description whose id and type stay, so a slider being
    // dragged survives this rebuild.
    panel_->show(panel);
}

void EditorScreen::resizeEvent(QResizeEvent* event)
{
    Screen::resizeEvent(event);
    layOut();
}

void EditorScreen::layOut()
{
    // The screen switches between side-by-side and stacked layouts at kSideBySideWidth.
    sideBySide_ = width() >= kSideBySideWidth;
    // Beside the panel the preview stops short of the window's bottom edge,
    // so that all its rounded corners show; the panel scrolls to the edge.
    previewArea_->layout()->setContentsMargins(0, 0, 0, sideBySide_ ? 12 : 0);
    if (sideBySide_) {
        split_->setDirection(QBoxLayout::LeftToRight);
        split_->setContentsMargins(12, 12, 0, 0);
        previewArea_->setMinimumHeight(0);
        previewArea_->setMaximumHeight(QWIDGETSIZE_MAX);
        // Side by side, the panel column has a fixed width and the preview takes all remaining
        // width.
        column_->setFixedWidth(kPanelWidth);
        column_->setMaximumHeight(QWIDGETSIZE_MAX);
        split_->setStretch(0, 1);
        split_->setStretch(1, 0);
    } else {
        split_->setDirection(QBoxLayout::TopToBottom);
        split_->setContentsMargins(12, 12, 12, 0);
        // Stacked, the fixed width left from side-by-side mode is lifted so the column can span
        // the window.
        column_->setMinimumWidth(0);
        column_->setMaximumWidth(QWIDGETSIZE_MAX);
        const int available = scaffold()->body() ? scaffold()->body()->height() : height();
        // The preview takes 44% of the body's height, but never less than 220: a body 800 high
        // gives 352, one 400 high gives 176, which becomes 220.
        previewArea_->setFixedHeight(std::max(220, int(available * 0.44)));
        split_->setStretch(0, 0);
        split_->setStretch(1, 1);
    }
}

} // namespace vt
