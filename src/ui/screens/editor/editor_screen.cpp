#include "ui/screens/editor/editor_screen.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>

#include <algorithm>

#include "app/app_state.h"
#include "app/design_build.h"
#include "app/export_path.h"
#include "app/export_report.h"
#include "app/files.h"
#include "app/job_runner.h"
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

enum DialogAnswer { kStay = 0, kDiscard = 1, kSave = 2 };

} // namespace

EditorScreen::EditorScreen(AppScope& scope, Design design, bool isNew, QWidget* parent)
    : Screen(scope, parent), session_(scope.state(), design, isNew), previewTimer_(new QTimer(this)),
      previewJob_(&previewJob)
{
    setAcceptDrops(true);
    const ViewStart view = startingView(design.kind, design.params);
    lit_ = view.lit;

    previewTimer_->setSingleShot(true);
    previewTimer_->setInterval(kPreviewDelayMs);
    connect(previewTimer_, &QTimer::timeout, this, &EditorScreen::runPreview);
    connect(&session_, &EditSession::saveEnded, this, &EditorScreen::writeEnded);
    // Whatever the session changes is shown again.
    connect(&session_, &EditSession::designChanged, this, &EditorScreen::updateView);
    connect(&session_, &EditSession::photoChanged, this, &EditorScreen::updateView);
    connect(&session_, &EditSession::designChanged, this, &EditorScreen::scheduleRebuildPanel);
    connect(&session_, &EditSession::photoChanged, this, &EditorScreen::scheduleRebuildPanel);
    connect(&session_, &EditSession::historyChanged, this, &EditorScreen::updateView);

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
    litToggle_->setVisible(design.kind == DesignKind::litho);
    sizeLine_->hide();

    // The panel column: the kind's panel, the export button and the line under it.
    auto* columnContent = new QWidget;
    auto* columnLayout = new QVBoxLayout(columnContent);
    columnLayout->setContentsMargins(16, 8, 16, 16);
    columnLayout->setSpacing(10);
    panel_ = new PanelView;
    columnLayout->addWidget(panel_);
    exportButton_ = new PrimaryButton({}, icon::download, true);
    connect(exportButton_, &QAbstractButton::clicked, this, [this] { exportDesign(); });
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
        session_.endGesture();
        viewer_->setHeldElsewhere(false);
    });

    auto* body = new QWidget;
    split_ = new QBoxLayout(QBoxLayout::LeftToRight, body);
    split_->setContentsMargins(12, 12, 0, 0);
    split_->setSpacing(12);
    split_->addWidget(previewArea_, 1);
    split_->addWidget(column_, 0);
    scaffold()->setBody(body);

    undoAction_ = new IconButton(icon::undo);
    redoAction_ = new IconButton(icon::redo);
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

    showState();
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
    if (!usesPhoto(session_.design().kind)) {
        schedulePreview(true);
        return;
    }
    const auto side = [this] {
        if (session_.hasPhoto(PhotoSlot::side))
            loadPixels(PhotoSlot::side, [this] {
                schedulePreview(true);
            });
        else
            schedulePreview(true);
    };
    if (session_.hasPhoto(PhotoSlot::front)) {
        loadPixels(PhotoSlot::front, side);
        return;
    }
    const auto chosen = [this, side](bool chosen) {
        if (!chosen) {
            leave(); // nothing to make without a photo; nothing was saved
            return;
        }
        side();
    };
    if (!startPhoto_.isEmpty())
        takePhotoFile(startPhoto_, PhotoSlot::front, chosen);
    else
        choosePhoto(PhotoSlot::front, chosen);
}

// --- preview

void EditorScreen::changed(Json params)
{
    session_.setParams(std::move(params));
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
    const Design& design = session_.design();
    if (usesPhoto(design.kind) && !session_.pixels(PhotoSlot::front))
        return;
    const quint64 g = ++generation_;
    busy_ = true;
    viewer_->setBusy(true);
    BuildRequest request = buildRequest(design.kind, design.params, session_.pixels(PhotoSlot::front), kFullFrame,
        session_.pixels(PhotoSlot::side), kFullFrame);
    applySettings(request, scope().state());
    // Several previews may run; only the newest shows. A request still waiting
    // for a thread is replaced by a newer one of the same editor.
    JobOptions options;
    options.slot = "preview " + std::to_string(reinterpret_cast<quintptr>(this));
    scope().jobs().run(std::move(request), previewJob_, this,
        [this, g](JobOutcome<PreviewData> outcome) {
            if (generation_ != g)
                return;
            busy_ = false;
            viewer_->setBusy(false);
            if (outcome.ok()) {
                preview_ = std::make_shared<const PreviewData>(std::move(*outcome.result));
                // A lithophane turned to colour lies flat and is seen from
                // below from now on, unless the user has turned it.
                const ViewStart view = startingView(session_.design().kind, session_.design().params);
                viewer_->setInitialOrientation(view.yaw, view.pitch);
                viewer_->setData(preview_);
                updateView();
                Q_EMIT previewShown();
            }
        },
        options);
}

// --- photos

PanelControl EditorScreen::photoRow(PhotoSlot slot)
{
    const Tr tr = scope().tr();
    PanelControl row;
    const bool side = slot == PhotoSlot::side;
    row.id = side ? "photo_row_2" : "photo_row";
    row.type = PanelControl::Type::buttons;
    const bool has = session_.hasPhoto(slot);
    const char* key = !side ? "photo_change" : has ? "mon_side_change" : "mon_side_choose";
    row.buttons.push_back({qs(tr(key)), icon::photo, [this, slot] {
        replacePhoto(slot);
    }});
    // Cropping needs the decoded photo: without it the button is there but disabled.
    if (has)
        row.buttons.push_back({qs(tr("crop")), icon::crop, session_.photo(slot) ? std::function<void()>([this, slot] {
            crop(slot);
        }) : std::function<void()>()});
    return row;
}

void EditorScreen::replacePhoto(PhotoSlot slot)
{
    choosePhoto(slot, [this](bool chosen) {
        if (chosen)
            schedulePreview(true);
    });
}

void EditorScreen::choosePhoto(PhotoSlot slot, std::function<void(bool)> done)
{
    const bool had = session_.hasPhoto(slot);
    scope().fileDialogs().openFile(Files::photoFilter(scope().tr()), this, [this, slot, had, done](std::optional<QString> chosen) {
        if (!chosen) {
            if (done)
                done(had);
            return;
        }
        takePhotoFile(*chosen, slot, done);
    });
}

void EditorScreen::takePhotoFile(const QString& path, PhotoSlot slot, std::function<void(bool)> done)
{
    const bool had = session_.hasPhoto(slot);
    const QString tag = qs(session_.design().id) + QLatin1Char('_') + QString::number(QDateTime::currentMSecsSinceEpoch());
    const Files* files = &scope().files();
    const QString record = scope().state().photoCopyRecord();
    // The copy may be large and on a slow disk: made on a worker. It is
    // named in the store first, so that a copy no design comes to own is
    // found at a later start however this run ends.
    scope().jobs().run(std::make_pair(path, tag),
        [files, record](const std::pair<QString, QString>& what) {
            AppState::recordPhotoCopy(record, photoNameFor(what.first, what.second));
            return files->addPhoto(what.first, what.second);
        }, this,
        [this, slot, had, done](JobOutcome<FileAnswer> outcome) {
            const FileAnswer answer = outcome.ok() ? *outcome.result : FileAnswer{std::nullopt, outcome.error};
            if (!answer.value) {
                if (!answer.error.isEmpty())
                    snack(qs(failureMessage(scope().tr(), "photo_failed", u8(answer.error))));
                if (done)
                    done(had);
                return;
            }
            setPhoto(slot, *answer.value, done);
        });
}

void EditorScreen::setPhoto(PhotoSlot slot, const QString& name, std::function<void(bool)> done)
{
    session_.setPhoto(slot, u8(name));
    loadPixels(slot, [this, slot, done] {
        if (!session_.photo(slot)) {
            // A side photo that failed leaves the front one, which still makes a model.
            if (slot == PhotoSlot::side)
                schedulePreview(true);
            if (done)
                done(false);
            return;
        }
        if (session_.cropAutomatically(slot) != kFullFrame)
            snack(qs(scope().tr()("crop_auto_done")));
        if (done)
            done(true);
    });
}

void EditorScreen::loadPixels(PhotoSlot slot, std::function<void()> done)
{
    const std::string name = session_.photoName(slot);
    scope().files().loadPhotoLater(qs(name), photoSide(false), this,
        [this, slot, name, done](LoadedPhoto loaded) {
            if (!session_.setDecoded(slot, name, std::move(loaded.pixels)))
                return; // a newer photo took the slot meanwhile: its own load answers
            if (!session_.photo(slot)) {
                // The model on view was made from a photo the design no longer has.
                dropPreview();
                snack(qs(failureMessage(scope().tr(), "photo_failed", u8(loaded.error))));
                updateView();
            }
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

void EditorScreen::crop(PhotoSlot slot)
{
    const std::optional<Pixels>& photo = session_.photo(slot);
    if (!photo || !session_.hasPhoto(slot) || !navigator())
        return;
    const double aspect = photoAspect(photo, 1.0);
    auto* screen = new CropScreen(scope(), scope().files().photoFile(qs(session_.photoName(slot))), aspect,
        session_.crop(slot), [this, slot]() -> CropRect {
            return session_.proposedCrop(slot);
        });
    navigator()->push(screen, [this, slot](const QVariant& result) {
        const std::optional<CropRect> rect = CropScreen::resultOf(result);
        if (!rect)
            return;
        session_.setCrop(slot, *rect);
        schedulePreview(true);
    });
}

void EditorScreen::dragEnterEvent(QDragEnterEvent* event)
{
    if (usesPhoto(session_.design().kind) && droppedPhoto(event->mimeData()))
        event->acceptProposedAction();
}

void EditorScreen::dropEvent(QDropEvent* event)
{
    const std::optional<QString> path = droppedPhoto(event->mimeData());
    if (!usesPhoto(session_.design().kind) || !path)
        return;
    event->acceptProposedAction();
    takePhotoFile(*path, PhotoSlot::front, [this](bool chosen) {
        if (chosen)
            schedulePreview(true);
    });
}

// --- history

bool EditorScreen::showRestored(const std::optional<std::vector<PhotoSlot>>& changedPhotos)
{
    if (!changedPhotos)
        return false;
    const auto changed = [&](PhotoSlot slot) {
        return std::find(changedPhotos->begin(), changedPhotos->end(), slot) != changedPhotos->end();
    };
    const bool front = changed(PhotoSlot::front), side = changed(PhotoSlot::side);
    const auto preview = [this] {
        schedulePreview(true);
    };
    if (front || side) {
        if (front && session_.hasPhoto(PhotoSlot::front))
            loadPixels(PhotoSlot::front, side && session_.hasPhoto(PhotoSlot::side) ? std::function<void()>([this] {
                loadPixels(PhotoSlot::side, [this] {
                    schedulePreview(true);
                });
            }) : std::function<void()>(preview));
        else if (side && session_.hasPhoto(PhotoSlot::side))
            loadPixels(PhotoSlot::side, preview);
    } else {
        schedulePreview(true);
    }
    return true;
}

bool EditorScreen::undo() { return showRestored(session_.undo()); }

bool EditorScreen::redo() { return showRestored(session_.redo()); }

// --- saving and leaving

QString EditorScreen::defaultName() const
{
    const auto& designs = scope().state().designs();
    const DesignKind kind = session_.design().kind;
    const auto n = std::count_if(designs.begin(), designs.end(), [kind](const Design& d) { return d.kind == kind; });
    return qs(scope().tr()("name_" + std::string(designKindName(kind)), {{"n", std::to_string(n + 1)}}));
}

void EditorScreen::save(bool ask, std::function<void(bool)> done, bool written)
{
    const bool stored = session_.stored();
    const bool blank = isBlank(session_.design().name);
    const auto store = [this, done, written](const std::optional<QString>& name) {
        std::optional<std::string> named;
        if (name) {
            const std::string trimmed = u8(name->trimmed());
            named = trimmed.empty() ? u8(defaultName()) : trimmed;
        }
        // The library holds the design now; the write to the device answers
        // later (writeEnded), with the message and, when it failed, the
        // design unsaved again.
        session_.save(named);
        showState();
        if (!done)
            return;
        if (written)
            afterWrite_.push_back(done);
        else
            done(true);
    };
    if (!(blank || (ask && session_.isNew() && !stored))) {
        store(std::nullopt);
        return;
    }
    const Tr tr = scope().tr();
    dialog_ = openTextDialog(this, qs(tr("design_name")), blank ? defaultName() : qs(session_.design().name), qs(tr("cancel")),
        qs(tr("save")), [store, done](std::optional<QString> text) {
            if (!text) {
                if (done)
                    done(false);
                return;
            }
            store(text);
        });
}

void EditorScreen::writeEnded(bool ok, bool kept)
{
    snack(qs(scope().tr()(ok ? "saved" : "save_failed")));
    updateView();
    for (const auto& waiting : std::exchange(afterWrite_, {}))
        waiting(kept);
}

void EditorScreen::deletePhotosNotKept(bool discard)
{
    // Photos copied in while editing that the library does not use are
    // deleted when the editor goes; until then undo may come back to them.
    QStringList deleted;
    for (const std::string& name : session_.photosNotKept(discard)) {
        scope().deletePhoto(qs(name));
        deleted.push_back(qs(name));
    }
    scope().state().forgetPhotoCopies(deleted);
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
    if (session_.writing()) {
        // Whether anything would be lost is known once the write has ended;
        // the latest request to go is the one that counts.
        const bool queued = bool(goAfterWrite_);
        goAfterWrite_ = std::move(go);
        if (!queued)
            afterWrite_.push_back([this](bool) {
                guardLeaving(std::exchange(goAfterWrite_, {}));
            });
        return;
    }
    if (!session_.dirty()) {
        go(false);
        return;
    }
    const Tr tr = scope().tr();
    dialog_ = openDialog(this, qs(tr("unsaved_title")), qs(tr("unsaved_body")),
        {{qs(tr("discard")), kDiscard, false}, {qs(tr("save")), kSave, true}}, kStay, [this, go](int answer) {
            if (answer == kDiscard)
                go(true);
            else if (answer == kSave)
                // Goes only once the design is on the device.
                save(true, [this, go](bool saved) {
                    if (saved)
                        go(false);
                }, true);
        });
}

void EditorScreen::requestBack()
{
    guardLeaving([this](bool discard) {
        leaveDeletingPhotos(discard);
    });
}

bool EditorScreen::mayClose(std::function<void()> close)
{
    if (!handingOver_ && !session_.writing() && !session_.dirty()) {
        deletePhotosNotKept(false);
        return true;
    }
    guardLeaving([this, close = std::move(close)](bool discard) {
        deletePhotosNotKept(discard);
        close();
    });
    return false;
}

// --- export

void EditorScreen::exportDesign()
{
    if (!canExport())
        return;
    if (session_.dirty() || !session_.stored()) {
        save(true, [this](bool saved) {
            if (saved)
                runExport();
        });
        return;
    }
    runExport();
}

bool EditorScreen::canExport() const
{
    return !exporting_ && preview_ && (!usesPhoto(session_.design().kind) || session_.pixels(PhotoSlot::front));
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
    updateView();
    ExportOptions options;
    // Where a photo cannot be loaded again, the editor's own stands in.
    options.standIns = PhotoStandIns{session_.pixels(PhotoSlot::front), session_.pixels(PhotoSlot::side)};
    options.handOver = &scope().fileDialogs();
    const FileOptions files = scope().state().fileOptions();
    options.files = files;
    options.filaments = scope().state().filaments();
    options.built = [this] {
        exporting_ = false;
        updateView();
    };
    options.reportLanguage = [this] {
        return scope().tr();
    };
    ExportPath(scope().files(), scope().jobs(), exportJob_)
        .run(ExportRequest{session_.design(), scope().tr(), std::nullopt, std::nullopt, scope().state().lightPerMm()},
             std::move(options), this,
             [this](const ExportOutcome& outcome) {
                 if (outcome.ok()) {
                     showReport(outcome.result, *outcome.report, outcome.destination);
                     return;
                 }
                 // A cancelled hand-over says nothing: the files stay in the export folder.
                 if (outcome.end != ExportEnd::cancelled)
                     snack(qs(failureMessage(scope().tr(), outcome.messageKey(), outcome.error)));
                 endExport();
             });
}

void EditorScreen::showDone(const ExportResult& result, const QString& destination, const FileOptions& files)
{
    showReport(result, exportReport(result, session_.design().kind, files, scope().tr()), destination);
}

void EditorScreen::showReport(const ExportResult& result, const ExportReport& report, const QString& destination)
{
    dialog_ = openExportDone(this, result, report, destination, scope().tr());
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
    updateView();
}

void EditorScreen::showState()
{
    const Tr tr = scope().tr();
    const Design& design = session_.design();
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
    if (preview_)
        sizeLine_->setText(sizeLabel(session_.design(), *preview_, tr.language()));
    sizeLine_->setVisible(preview_ != nullptr);
    const char* exportKey = scope().state().fileFormat() == FileFormat::threeMf ? "export_3mf" : "export_stl";
    if (const QString label = qs(tr(exporting_ ? "exporting" : exportKey)); exportButton_->text() != label) {
        exportButton_->setLabel(label);
        exportButton_->setAccessibleName(label);
    }
    exportButton_->setEnabled(canExport());
    undoAction_->setEnabled(session_.canUndo());
    redoAction_->setEnabled(session_.canRedo());
}

void EditorScreen::scheduleRebuildPanel()
{
    if (!panelRebuildQueued_) {
        panelRebuildQueued_ = true;
        QMetaObject::invokeMethod(this, [this] {
            if (panelRebuildQueued_) // not rebuilt directly meanwhile
                rebuildPanel();
        }, Qt::QueuedConnection);
    }
}

void EditorScreen::rebuildPanel()
{
    panelRebuildQueued_ = false;
    const Tr tr = scope().tr();
    const PanelContext context{session_.design(), tr, session_.pixels(PhotoSlot::front), session_.pixels(PhotoSlot::side),
        [this](Json params) {
            changed(std::move(params));
        },
        [this](bool second) {
            return photoRow(second ? PhotoSlot::side : PhotoSlot::front);
        },
        [this] {
            replacePhoto(PhotoSlot::side);
        }};
    Panel panel = controls(context);
    // The moves of a slider or the profile name their control, so that one
    // drag makes one history step.
    for (PanelControl& c : panel) {
        if (c.type == PanelControl::Type::slider && c.onSlide)
            c.onSlide = [this, key = c.id, slide = c.onSlide](double v) {
                session_.beginGesture(key);
                slide(v);
            };
        if (c.type == PanelControl::Type::profile && c.onProfile)
            c.onProfile = [this, key = c.id, edit = c.onProfile](std::vector<double> profile) {
                session_.beginGesture(key);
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
