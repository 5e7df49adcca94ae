#include "ui/screens/editor/editor_screen.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QUrl>

#include <algorithm>

#include "app/design_build.h"
#include "app/export_report.h"
#include "app/files.h"
#include "app/job_runner.h"
#include "core/design_photos.h"
#include "l10n/shown_name.h"
#include "ui/app_scope.h"
#include "ui/photo_drop.h"
#include "ui/screens/crop_screen.h"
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

constexpr char16_t kUndoIcon = 0xe166;
constexpr char16_t kRedoIcon = 0xe15a;
constexpr char16_t kFolderIcon = 0xe2c7;
constexpr char16_t kOpenIcon = 0xe89e;

bool isBlank(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

// A label over the preview: small text on a translucent dark pill.
QLabel* overlayLabel(QWidget* parent)
{
    QLabel* label = textLabel({}, TextStyle::hint, Qt::AlignLeft, parent);
    label->setWordWrap(false);
    label->setStyleSheet(QStringLiteral("QLabel { background: rgba(4, 12, 24, 150); border-radius: 8px; "
                                        "padding: 3px 8px; }"));
    return label;
}

enum DialogAnswer { kStay = 0, kDiscard = 1, kSave = 2, kOk = 3, kOpenSlicer = 4, kShowFolder = 5 };

// The done dialog's text, one paragraph a line, spaced as a finished dialog
// reads: where the files went (small and muted), what was made, how to go on,
// and the tips under their own bold title.
std::vector<DialogText> doneText(const ExportReport& report, const QString& destination)
{
    std::vector<DialogText> text{{destination, TextStyle::hint}};
    for (const std::string& line : report.lines)
        text.push_back({qs(line), TextStyle::body, text.size() == 1 ? 14 : 4});
    text.push_back({qs(report.slicer), TextStyle::body, 10});
    text.push_back({qs(report.tipsTitle), TextStyle::body, 18, true});
    text.push_back({qs(report.tips), TextStyle::body, 4});
    return text;
}

} // namespace

EditorScreen::EditorScreen(AppScope& scope, Design design, bool isNew, QWidget* parent)
    : Screen(scope, parent), d_(design.clone()), isNew_(isNew), dirty_(isNew), previewTimer_(new QTimer(this)),
      previewJob_(&previewJob)
{
    setAcceptDrops(true);
    const ViewStart view = startingView(d_.kind, d_.params);
    lit_ = view.lit;

    previewTimer_->setSingleShot(true);
    previewTimer_->setInterval(kPreviewDelayMs);
    connect(previewTimer_, &QTimer::timeout, this, &EditorScreen::runPreview);
    connect(&scope.state(), &AppState::saveFinished, this, &EditorScreen::writeEnded);

    // The preview area: the viewer with the size line, the hint and the lit switch over it.
    previewArea_ = new QWidget;
    auto* stack = new QGridLayout(previewArea_);
    stack->setContentsMargins(0, 0, 0, 0);
    viewer_ = new Viewer3D;
    viewer_->setColor(kModelColour);
    viewer_->setLit(lit_);
    viewer_->setInitialOrientation(view.yaw, view.pitch);
    viewer_->setCornerRadius(kPreviewCornerRadius);
    stack->addWidget(viewer_, 0, 0);
    // Laid over the viewer without a covering widget, so that drags reach it.
    auto* over = new QGridLayout;
    over->setContentsMargins(10, 10, 10, 10);
    litToggle_ = new LitToggle(lit_, {}, [this] { setLit(!lit_); });
    hint_ = overlayLabel(nullptr);
    sizeLine_ = overlayLabel(nullptr);
    QFont bold = sizeLine_->font();
    bold.setBold(true);
    sizeLine_->setFont(bold);
    over->addWidget(litToggle_, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    over->addWidget(hint_, 0, 1, Qt::AlignRight | Qt::AlignTop);
    over->setRowStretch(1, 1);
    over->setColumnStretch(1, 1);
    over->addWidget(sizeLine_, 2, 0, 1, 2, Qt::AlignLeft | Qt::AlignBottom);
    hint_->setAttribute(Qt::WA_TransparentForMouseEvents);
    sizeLine_->setAttribute(Qt::WA_TransparentForMouseEvents);
    stack->addLayout(over, 0, 0);
    litToggle_->setVisible(d_.kind == DesignKind::litho);
    sizeLine_->hide();

    // The panel column: the kind's panel, the export button and the line under it.
    auto* columnContent = new QWidget;
    auto* columnLayout = new QVBoxLayout(columnContent);
    columnLayout->setContentsMargins(16, 8, 16, 16);
    columnLayout->setSpacing(10);
    panel_ = new PanelView;
    columnLayout->addWidget(panel_);
    exportButton_ = new PrimaryButton({}, icon::download, [this] { exportDesign(); }, true);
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
        openStep_.clear();
        viewer_->setHeldElsewhere(false);
    });

    auto* body = new QWidget;
    split_ = new QBoxLayout(QBoxLayout::LeftToRight, body);
    split_->setContentsMargins(12, 12, 0, 0);
    split_->setSpacing(12);
    split_->addWidget(previewArea_, 1);
    split_->addWidget(column_, 0);
    scaffold()->setBody(body);

    undoAction_ = new IconButton(kUndoIcon);
    redoAction_ = new IconButton(kRedoIcon);
    saveAction_ = new IconButton(icon::save);
    connect(undoAction_, &QAbstractButton::clicked, this, [this] { undo(); });
    connect(redoAction_, &QAbstractButton::clicked, this, [this] { redo(); });
    connect(saveAction_, &QAbstractButton::clicked, this, [this] { save(false); });
    scaffold()->addAction(undoAction_);
    scaffold()->addAction(redoAction_);
    scaffold()->addAction(saveAction_);

    const auto shortcut = [this](const QKeySequence& keys, auto action) {
        auto* s = new QShortcut(keys, this);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, action);
    };
    shortcut(QKeySequence::Undo, [this] { undo(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), [this] { redo(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Y), [this] { redo(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_S), [this] { save(false); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_E), [this] { exportDesign(); });

    rebuild();
}

EditorScreen::~EditorScreen() = default;

VtDialog* EditorScreen::openDialogBox() const { return dialog_; }

// --- opening

void EditorScreen::showEvent(QShowEvent* event)
{
    Screen::showEvent(event);
    if (started_)
        return;
    started_ = true;
    // After the first frame: the screen is on view before any photo is asked for.
    QTimer::singleShot(0, this, &EditorScreen::start);
}

void EditorScreen::start()
{
    if (!usesPhoto(d_.kind)) {
        schedulePreview(true);
        return;
    }
    QPointer<EditorScreen> self(this);
    const auto second = [self] {
        if (!self)
            return;
        if (!self->d_.image2.empty())
            self->loadPixels(true, [self] {
                if (self)
                    self->schedulePreview(true);
            });
        else
            self->schedulePreview(true);
    };
    if (!d_.image.empty()) {
        loadPixels(false, second);
        return;
    }
    const auto chosen = [self, second](bool chosen) {
        if (!self)
            return;
        if (!chosen) {
            self->leave(); // nothing to make without a photo; nothing was saved
            return;
        }
        second();
    };
    if (!startPhoto_.isEmpty())
        takePhotoFile(startPhoto_, false, chosen);
    else
        choosePhoto(false, chosen);
}

// --- preview

void EditorScreen::changed(Json params)
{
    remember(std::exchange(gesture_, {}));
    d_.params = std::move(params);
    dirty_ = true;
    redraw();
    schedulePreview(false);
}

void EditorScreen::schedulePreview(bool now)
{
    previewTimer_->stop();
    if (now)
        runPreview();
    else
        previewTimer_->start();
}

void EditorScreen::runPreview()
{
    if (usesPhoto(d_.kind) && !pixels_[0])
        return;
    const quint64 g = ++generation_;
    busy_ = true;
    viewer_->setBusy(true);
    BuildRequest request = buildRequest(d_.kind, d_.params, pixels_[0], kFullFrame, pixels_[1], kFullFrame);
    QPointer<EditorScreen> self(this);
    // Several previews may run; only the newest shows. A request still waiting
    // for a thread is replaced by a newer one of the same editor.
    JobOptions options;
    options.slot = "preview " + std::to_string(reinterpret_cast<quintptr>(this));
    scope().jobs().run(std::move(request), previewJob_, this,
        [self, g](JobOutcome<PreviewData> outcome) {
            if (!self || self->generation_ != g)
                return;
            self->busy_ = false;
            self->viewer_->setBusy(false);
            if (outcome.ok()) {
                self->preview_ = std::make_shared<const PreviewData>(std::move(*outcome.result));
                self->viewer_->setData(self->preview_);
                self->redraw();
                Q_EMIT self->previewShown();
            }
        },
        options);
}

// --- photos

PanelControl EditorScreen::photoRow(bool second)
{
    const Tr tr = scope().tr();
    PanelControl row;
    row.id = second ? "photo_row_2" : "photo_row";
    row.type = PanelControl::Type::buttons;
    const bool has = !(second ? d_.image2 : d_.image).empty();
    const char* key = !second ? "photo_change" : has ? "mon_side_change" : "mon_side_choose";
    QPointer<EditorScreen> self(this);
    row.buttons.push_back({qs(tr(key)), icon::photo, [self, second] {
        if (self)
            self->replacePhoto(second);
    }});
    // Cropping needs the decoded photo: without it the button is there but disabled.
    if (has)
        row.buttons.push_back({qs(tr("crop")), icon::crop, photo_[second] ? std::function<void()>([self, second] {
            if (self)
                self->crop(second);
        }) : std::function<void()>()});
    return row;
}

void EditorScreen::replacePhoto(bool second)
{
    QPointer<EditorScreen> self(this);
    choosePhoto(second, [self](bool chosen) {
        if (self && chosen)
            self->schedulePreview(true);
    });
}

void EditorScreen::choosePhoto(bool second, std::function<void(bool)> done)
{
    QPointer<EditorScreen> self(this);
    const bool had = !(second ? d_.image2 : d_.image).empty();
    scope().fileDialogs().openFile(Files::photoFilter(scope().tr()), [self, second, had, done](std::optional<QString> chosen) {
        if (!self || !chosen) {
            if (done)
                done(had);
            return;
        }
        self->takePhotoFile(*chosen, second, done);
    });
}

void EditorScreen::takePhotoFile(const QString& path, bool second, std::function<void(bool)> done)
{
    const bool had = !(second ? d_.image2 : d_.image).empty();
    const QString tag = qs(d_.id) + QLatin1Char('_') + QString::number(QDateTime::currentMSecsSinceEpoch());
    const Files* files = &scope().files();
    QPointer<EditorScreen> self(this);
    // The copy may be large and on a slow disk: made on a worker.
    scope().jobs().run(std::make_pair(path, tag),
        [files](const std::pair<QString, QString>& what) { return files->addPhoto(what.first, what.second); }, this,
        [self, second, had, done](JobOutcome<FileAnswer> outcome) {
            if (!self)
                return;
            const FileAnswer answer = outcome.ok() ? *outcome.result : FileAnswer{std::nullopt, outcome.error};
            if (!answer.value) {
                if (!answer.error.isEmpty())
                    self->snack(qs(failureMessage(self->scope().tr(), "photo_failed", u8(answer.error))));
                if (done)
                    done(had);
                return;
            }
            self->setPhoto(second, *answer.value, done);
        });
}

void EditorScreen::setPhoto(bool second, const QString& name, std::function<void(bool)> done)
{
    remember();
    std::string& image = second ? d_.image2 : d_.image;
    newPhotos_.push_back(image);
    image = u8(name);
    newPhotos_.push_back(image);
    (second ? d_.crop2 : d_.crop) = kFullFrame;
    dirty_ = true;
    QPointer<EditorScreen> self(this);
    loadPixels(second, [self, second, done] {
        if (!self)
            return;
        const std::optional<Pixels>& photo = self->photo_[second];
        if (!photo) {
            // A side photo that failed leaves the front one, which still makes a model.
            if (second)
                self->schedulePreview(true);
            if (done)
                done(false);
            return;
        }
        const CropRect rect = proposeCrop(self->d_.kind, self->d_.params, *photo, second);
        (second ? self->d_.crop2 : self->d_.crop) = rect;
        self->recrop(second);
        if (rect != kFullFrame)
            self->snack(qs(self->scope().tr()("crop_auto_done")));
        self->redraw();
        if (done)
            done(true);
    });
}

void EditorScreen::loadPixels(bool second, std::function<void()> done)
{
    QPointer<EditorScreen> self(this);
    const std::string name = second ? d_.image2 : d_.image;
    scope().files().loadPixelsLater(qs(name), photoSide(false), this,
        [self, second, name, done](std::optional<Pixels> photo) {
            if (!self)
                return;
            // A newer photo took the slot meanwhile: its own load answers.
            if ((second ? self->d_.image2 : self->d_.image) != name)
                return;
            self->photo_[second] = std::move(photo);
            self->recrop(second);
            if (!self->photo_[second]) {
                // The model on view was made from a photo the design no longer has.
                self->dropPreview();
                self->snack(qs(self->scope().tr()("photo_failed")));
            }
            self->redraw();
            if (done)
                done();
        });
}

void EditorScreen::dropPreview()
{
    // Answers still on their way were asked for with the old photo as well.
    ++generation_;
    previewTimer_->stop();
    busy_ = false;
    viewer_->setBusy(false);
    preview_.reset();
    viewer_->setData(nullptr);
}

void EditorScreen::recrop(bool second)
{
    const std::optional<Pixels>& photo = photo_[second];
    pixels_[second] = photo ? std::optional<Pixels>(photo->crop(second ? d_.crop2 : d_.crop)) : std::nullopt;
}

void EditorScreen::crop(bool second)
{
    const std::optional<Pixels>& photo = photo_[second];
    const std::string& name = second ? d_.image2 : d_.image;
    if (!photo || name.empty() || !navigator())
        return;
    QPointer<EditorScreen> self(this);
    const double aspect = photoAspect(photo, 1.0);
    auto* screen = new CropScreen(scope(), scope().files().photoFile(qs(name)), aspect,
        second ? d_.crop2 : d_.crop, [self, second]() -> CropRect {
            if (!self || !self->photo_[second])
                return kFullFrame;
            return proposeCrop(self->d_.kind, self->d_.params, *self->photo_[second], second);
        });
    navigator()->push(screen, [self, second](const QVariant& result) {
        const std::optional<CropRect> rect = CropScreen::resultOf(result);
        if (!self || !rect)
            return;
        self->remember();
        (second ? self->d_.crop2 : self->d_.crop) = normCrop(*rect);
        self->recrop(second);
        self->dirty_ = true;
        self->redraw();
        self->schedulePreview(true);
    });
}

void EditorScreen::dragEnterEvent(QDragEnterEvent* event)
{
    if (usesPhoto(d_.kind) && droppedPhoto(event->mimeData()))
        event->acceptProposedAction();
}

void EditorScreen::dropEvent(QDropEvent* event)
{
    const std::optional<QString> path = droppedPhoto(event->mimeData());
    if (!usesPhoto(d_.kind) || !path)
        return;
    event->acceptProposedAction();
    QPointer<EditorScreen> self(this);
    takePhotoFile(*path, false, [self](bool chosen) {
        if (self && chosen)
            self->schedulePreview(true);
    });
}

// --- history

EditorScreen::Snapshot EditorScreen::snapshot() const
{
    return {d_.params, d_.image, d_.image2, d_.crop, d_.crop2};
}

void EditorScreen::remember(const std::string& gesture)
{
    // The moves of one slider drag make one step.
    if (!gesture.empty() && gesture == openStep_ && !undo_.empty())
        return;
    undo_.push_back(snapshot());
    redo_.clear();
    openStep_ = gesture;
}

void EditorScreen::restore(const Snapshot& s)
{
    const bool photo1 = s.image != d_.image, photo2 = s.image2 != d_.image2;
    d_.params = s.params;
    d_.image = s.image;
    d_.image2 = s.image2;
    d_.crop = s.crop;
    d_.crop2 = s.crop2;
    const Design* stored = scope().state().designById(d_.id);
    // A write that failed leaves the design unsaved whatever it now matches.
    dirty_ = writeFailed_ || !stored ||
             !(stored->params == d_.params && stored->image == d_.image && stored->image2 == d_.image2 &&
               stored->crop == d_.crop && stored->crop2 == d_.crop2 && stored->name == d_.name);
    gesture_.clear();
    openStep_.clear();
    QPointer<EditorScreen> self(this);
    const auto preview = [self] {
        if (self)
            self->schedulePreview(true);
    };
    if (photo1 || photo2) {
        if (photo1) {
            photo_[0].reset();
            pixels_[0].reset();
        }
        if (photo2) {
            photo_[1].reset();
            pixels_[1].reset();
        }
        if (photo1 && !d_.image.empty())
            loadPixels(false, photo2 && !d_.image2.empty() ? std::function<void()>([self] {
                if (self)
                    self->loadPixels(true, [self] {
                        if (self)
                            self->schedulePreview(true);
                    });
            }) : std::function<void()>(preview));
        else if (photo2 && !d_.image2.empty())
            loadPixels(true, preview);
    } else {
        recrop(false);
        recrop(true);
        schedulePreview(true);
    }
    redraw();
}

bool EditorScreen::undo()
{
    if (undo_.empty())
        return false;
    redo_.push_back(snapshot());
    const Snapshot back = undo_.back();
    undo_.pop_back();
    restore(back);
    return true;
}

bool EditorScreen::redo()
{
    if (redo_.empty())
        return false;
    undo_.push_back(snapshot());
    const Snapshot forth = redo_.back();
    redo_.pop_back();
    restore(forth);
    return true;
}

// --- saving and leaving

QString EditorScreen::defaultName() const
{
    const auto& designs = scope().state().designs();
    const auto n = std::count_if(designs.begin(), designs.end(), [this](const Design& d) { return d.kind == d_.kind; });
    return qs(scope().tr()("name_" + std::string(designKindName(d_.kind)), {{"n", std::to_string(n + 1)}}));
}

void EditorScreen::save(bool ask, std::function<void(bool)> done, bool written)
{
    const bool stored = scope().state().designById(d_.id) != nullptr;
    const bool blank = isBlank(d_.name);
    QPointer<EditorScreen> self(this);
    const auto store = [self, done, written](const std::optional<QString>& name) {
        if (!self)
            return;
        if (name) {
            const std::string trimmed = u8(name->trimmed());
            self->d_.name = trimmed.empty() ? u8(self->defaultName()) : trimmed;
        }
        self->d_.updated = designTimeNow();
        // The library holds the design now; the write to the device answers
        // later (writeEnded), with the message and, when it failed, the
        // design unsaved again.
        self->writing_ = true;
        self->scope().state().saveDesign(self->d_.clone());
        self->dirty_ = false;
        self->rebuild();
        if (!done)
            return;
        if (written)
            self->afterWrite_.push_back(done);
        else
            done(true);
    };
    if (!(blank || (ask && isNew_ && !stored))) {
        store(std::nullopt);
        return;
    }
    const Tr tr = scope().tr();
    dialog_ = openTextDialog(this, qs(tr("design_name")), blank ? defaultName() : qs(d_.name), qs(tr("cancel")),
        qs(tr("save")), [self, store, done](std::optional<QString> text) {
            if (!self)
                return;
            if (!text) {
                if (done)
                    done(false);
                return;
            }
            store(text);
        });
}

void EditorScreen::writeEnded(bool ok)
{
    if (!writing_)
        return; // a write the editor did not ask for
    writing_ = false;
    // A store that could not be opened at start is never written: what is
    // saved lives for this run only, as the home screen says.
    const bool kept = ok || scope().state().storageFailed();
    writeFailed_ = !kept;
    if (!kept)
        dirty_ = true;
    snack(qs(scope().tr()(ok ? "saved" : "save_failed")));
    redraw();
    for (const auto& waiting : std::exchange(afterWrite_, {}))
        waiting(kept);
}

bool EditorScreen::storedUses(const std::string& image) const
{
    const Design* stored = scope().state().designById(d_.id);
    return stored && (stored->image == image || stored->image2 == image);
}

void EditorScreen::deletePhotosNotKept(bool discard)
{
    // Photos copied in while editing that the library does not use are
    // deleted when the editor goes; until then undo may come back to them.
    std::vector<std::string> candidates = newPhotos_;
    if (discard) {
        candidates.push_back(d_.image);
        candidates.push_back(d_.image2);
    }
    for (const std::string& name : candidates)
        if (!name.empty() && !storedUses(name) && (discard || (name != d_.image && name != d_.image2)))
            scope().deletePhoto(qs(name));
    newPhotos_.clear();
    previewTimer_->stop();
}

void EditorScreen::leaveDeletingPhotos(bool discard)
{
    deletePhotosNotKept(discard);
    leave();
}

void EditorScreen::guardLeaving(std::function<void(bool discard)> go)
{
    if (handingOver_) {
        // Going now would drop the file being made and its hand-over.
        snack(qs(scope().tr()("export_wait")));
        return;
    }
    if (dialog_ && dialog_->isVisible()) {
        // A question is open already: it is answered first.
        dialog_->raise();
        dialog_->activateWindow();
        return;
    }
    QPointer<EditorScreen> self(this);
    if (writing_) {
        // Whether anything would be lost is known once the write has ended;
        // the latest request to go is the one that counts.
        const bool queued = bool(goAfterWrite_);
        goAfterWrite_ = std::move(go);
        if (!queued)
            afterWrite_.push_back([self](bool) {
                if (self)
                    self->guardLeaving(std::exchange(self->goAfterWrite_, {}));
            });
        return;
    }
    if (!dirty_) {
        go(false);
        return;
    }
    const Tr tr = scope().tr();
    dialog_ = openDialog(this, qs(tr("unsaved_title")), qs(tr("unsaved_body")),
        {{qs(tr("discard")), kDiscard, false}, {qs(tr("save")), kSave, true}}, kStay, [self, go](int answer) {
            if (!self)
                return;
            if (answer == kDiscard)
                go(true);
            else if (answer == kSave)
                // Goes only once the design is on the device.
                self->save(true, [self, go](bool saved) {
                    if (self && saved)
                        go(false);
                }, true);
        });
}

void EditorScreen::requestBack()
{
    QPointer<EditorScreen> self(this);
    guardLeaving([self](bool discard) {
        if (self)
            self->leaveDeletingPhotos(discard);
    });
}

bool EditorScreen::mayClose(std::function<void()> close)
{
    if (!handingOver_ && !writing_ && !dirty_) {
        deletePhotosNotKept(false);
        return true;
    }
    QPointer<EditorScreen> self(this);
    guardLeaving([self, close = std::move(close)](bool discard) {
        if (!self)
            return;
        self->deletePhotosNotKept(discard);
        close();
    });
    return false;
}

// --- export

void EditorScreen::exportDesign()
{
    if (!canExport())
        return;
    if (dirty_ || !scope().state().designById(d_.id)) {
        QPointer<EditorScreen> self(this);
        save(true, [self](bool saved) {
            if (self && saved)
                self->runExport();
        });
        return;
    }
    runExport();
}

bool EditorScreen::canExport() const
{
    return !exporting_ && preview_ && (!usesPhoto(d_.kind) || pixels_[0]);
}

void EditorScreen::endExport()
{
    handingOver_ = false;
    Q_EMIT exportFinished();
}

void EditorScreen::runExport()
{
    handingOver_ = true;
    exporting_ = true;
    redraw();
    QPointer<EditorScreen> self(this);
    // The photos again at export resolution, one after the other; where one
    // cannot be read, the editor's own stands in.
    struct Photos {
        std::optional<Pixels> photo, photo2;
    };
    auto photos = std::make_shared<Photos>();
    const auto build = [self, photos] {
        if (!self)
            return;
        const Design& d = self->d_;
        BuildRequest request =
            photos->photo || !usesPhoto(d.kind)
                ? buildRequest(d, photos->photo, photos->photo2)
                : buildRequest(d.kind, d.params, self->pixels_[0], kFullFrame, self->pixels_[1], kFullFrame);
        if (!photos->photo2 && self->pixels_[1] && usesPhoto(d.kind))
            request.pixels2 = self->pixels_[1];
        setExportTarget(request, u8(self->scope().files().exportDir()), d.name, self->scope().tr());
        JobOptions options;
        options.mustFinish = true;
        self->scope().jobs().run(std::move(request), &exportJob, self.data(),
            [self](JobOutcome<ExportResult> outcome) {
                if (!self)
                    return;
                self->exporting_ = false;
                self->redraw();
                ExportResult result = outcome.ok() ? std::move(*outcome.result) : ExportResult{};
                if (!outcome.ok())
                    result.error = u8(outcome.error);
                else if (!result.error && result.parts.empty())
                    result.error = "empty";
                if (result.error) {
                    self->snack(qs(failureMessage(self->scope().tr(), "export_failed", exportFailureReason(result))));
                    self->endExport();
                    return;
                }
                self->deliver(result);
            },
            options);
    };
    if (!usesPhoto(d_.kind)) {
        build();
        return;
    }
    scope().files().loadPixelsLater(qs(d_.image), photoSide(true), this,
        [self, photos, build](std::optional<Pixels> photo) {
            if (!self)
                return;
            photos->photo = std::move(photo);
            if (self->d_.image2.empty()) {
                build();
                return;
            }
            self->scope().files().loadPixelsLater(qs(self->d_.image2), photoSide(true), self.data(),
                [self, photos, build](std::optional<Pixels> photo2) {
                    photos->photo2 = std::move(photo2);
                    build();
                });
        });
}

void EditorScreen::deliver(const ExportResult& result)
{
    QList<DeliveredFile> files;
    for (const ExportedPart& part : result.parts)
        files.push_back({qs(part.path), qs(part.file)});
    QPointer<EditorScreen> self(this);
    Files::chooseDestination(scope().fileDialogs(), files.size(), files.front().file,
        [self, files, result](std::optional<QString> chosen) {
            if (!self)
                return;
            if (!chosen) {
                self->endExport(); // the files stay in the export folder
                return;
            }
            // Copies of large files go to a worker.
            self->scope().jobs().run(std::make_pair(files, *chosen),
                [](const std::pair<QList<DeliveredFile>, QString>& what) {
                    return Files::deliverTo(what.first, what.second);
                },
                self.data(),
                [self, result](JobOutcome<FileAnswer> outcome) {
                    if (!self)
                        return;
                    const FileAnswer answer = outcome.ok() ? *outcome.result : FileAnswer{std::nullopt, outcome.error};
                    if (!answer.value) {
                        if (!answer.error.isEmpty())
                            self->snack(qs(failureMessage(self->scope().tr(), "export_failed", u8(answer.error))));
                        self->endExport();
                        return;
                    }
                    self->showDone(result, *answer.value);
                },
                JobOptions{{}, true});
        });
}

void EditorScreen::showDone(const ExportResult& result, const QString& destination)
{
    const Tr tr = scope().tr();
    const ExportReport report = exportReport(result, d_.kind, tr);
    // The file a slicer opens: the only one, or the first part.
    const QFileInfo target(destination);
    const QString file = result.parts.size() == 1 ? destination
                                                  : target.filePath() + QLatin1Char('/') + qs(result.parts.front().file);
    const QString folder = result.parts.size() == 1 ? target.absolutePath() : destination;
    QPointer<EditorScreen> self(this);
    // "Got it" stands at the end of the row like every dialog's main answer,
    // and has the focus as the answer closing gives.
    dialog_ = openReportDialog(this, qs(report.title), doneText(report, destination),
        {{qs(tr("done_show_folder")), kShowFolder, false}, {qs(tr("done_open_slicer")), kOpenSlicer, false},
         {qs(tr("ok")), kOk, true}},
        kOk, [file, folder](int answer) {
            if (answer == kOpenSlicer)
                QDesktopServices::openUrl(QUrl::fromLocalFile(file));
            else if (answer == kShowFolder)
                QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
        });
    dialog_->setMinimumWidth(560);
    dialog_->adjustSize();
    endExport();
}

// --- showing

void EditorScreen::snack(const QString& text)
{
    if (navigator())
        navigator()->showSnack(text);
}

QRect EditorScreen::messageArea() const
{
    return QRect(previewArea_->mapTo(this, QPoint(0, 0)), previewArea_->size());
}

void EditorScreen::setLit(bool lit)
{
    lit_ = lit;
    viewer_->setLit(lit);
    redraw();
}

void EditorScreen::rebuild()
{
    const Tr tr = scope().tr();
    scaffold()->setTitle(qs(shownName(d_.name, tr("kind_" + std::string(designKindName(d_.kind))))));
    viewer_->retranslate(tr);
    hint_->setText(qs(tr("viewer_hint")));
    anyPrinter_->setText(qs(tr("any_printer")));
    saveAction_->setToolTipText(qs(tr("save")));
    undoAction_->setToolTipText(qs(tr("undo")));
    redoAction_->setToolTipText(qs(tr("redo")));
    redraw();
    refreshPanel();
}

void EditorScreen::redraw()
{
    const Tr tr = scope().tr();
    // Every slider move comes through here: a control whose state stays is
    // left alone, so that it is not painted again (with the viewer under it).
    if (const QString label = qs(tr(lit_ ? "view_lit" : "view_normal"));
        litToggle_->lit() != lit_ || litToggle_->text() != label)
        litToggle_->set(lit_, label);
    if (preview_)
        sizeLine_->setText(sizeLabel(d_, *preview_, tr.language()));
    sizeLine_->setVisible(preview_ != nullptr);
    if (const QString label = qs(tr(exporting_ ? "exporting" : "export_stl")); exportButton_->text() != label) {
        exportButton_->setLabel(label);
        exportButton_->setAccessibleName(label);
    }
    exportButton_->setEnabled(canExport());
    undoAction_->setEnabled(!undo_.empty());
    redoAction_->setEnabled(!redo_.empty());
    if (!panelQueued_) {
        panelQueued_ = true;
        QMetaObject::invokeMethod(this, [this] {
            if (panelQueued_) // not refreshed directly meanwhile
                refreshPanel();
        }, Qt::QueuedConnection);
    }
}

void EditorScreen::refreshPanel()
{
    panelQueued_ = false;
    const Tr tr = scope().tr();
    QPointer<EditorScreen> self(this);
    const PanelContext context{d_, tr, pixels_[0], pixels_[1],
        [self](Json params) {
            if (self)
                self->changed(std::move(params));
        },
        [self](bool second) { return self ? self->photoRow(second) : PanelControl{}; },
        [self] {
            if (self)
                self->replacePhoto(true);
        }};
    Panel panel = controls(context);
    // The moves of a slider or the profile name their control, so that one
    // drag makes one history step.
    for (PanelControl& c : panel) {
        if (c.type == PanelControl::Type::slider && c.onSlide)
            c.onSlide = [self, key = c.id, slide = c.onSlide](double v) {
                if (!self)
                    return;
                self->gesture_ = key;
                slide(v);
            };
        if (c.type == PanelControl::Type::profile && c.onProfile)
            c.onProfile = [self, key = c.id, edit = c.onProfile](std::vector<double> profile) {
                if (!self)
                    return;
                self->gesture_ = key;
                edit(std::move(profile));
            };
    }
    panel_->show(panel);
}

void EditorScreen::resizeEvent(QResizeEvent* event)
{
    Screen::resizeEvent(event);
    layOut();
}

void EditorScreen::layOut()
{
    sideBySide_ = width() >= kSideBySideWidth;
    // Beside the panel the preview stops short of the window's bottom edge,
    // so that all its rounded corners show; the panel scrolls to the edge.
    previewArea_->layout()->setContentsMargins(0, 0, 0, sideBySide_ ? 12 : 0);
    if (sideBySide_) {
        split_->setDirection(QBoxLayout::LeftToRight);
        split_->setContentsMargins(12, 12, 0, 0);
        previewArea_->setMinimumHeight(0);
        previewArea_->setMaximumHeight(QWIDGETSIZE_MAX);
        column_->setFixedWidth(kPanelWidth);
        column_->setMaximumHeight(QWIDGETSIZE_MAX);
        split_->setStretch(0, 1);
        split_->setStretch(1, 0);
    } else {
        split_->setDirection(QBoxLayout::TopToBottom);
        split_->setContentsMargins(12, 12, 12, 0);
        column_->setMinimumWidth(0);
        column_->setMaximumWidth(QWIDGETSIZE_MAX);
        const int available = scaffold()->body() ? scaffold()->body()->height() : height();
        previewArea_->setFixedHeight(std::max(220, int(available * 0.44)));
        split_->setStretch(0, 0);
        split_->setStretch(1, 1);
    }
}

} // namespace vt
