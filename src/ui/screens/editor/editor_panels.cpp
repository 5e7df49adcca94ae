/*
 * Builds the editor's control panels as flat lists of PanelControl descriptions, one builder per
 * design kind, and shows them through PanelView. PanelView turns a description into a column of
 * widgets. It keeps a widget across shows while its id and type stay the same and only refreshes
 * its values, so the widget and its state survive a new description. Widget signals look up their
 * handler by id in the description shown at that moment, so a builder's output can replace the
 * panel at any time. LitToggle is a separate pill button that fades between its lit and unlit
 * looks.
 */
#include "ui/screens/editor/editor_panels.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

#include "core/kinds/fixture.h"
#include "core/kinds/litho.h"
#include "ui/app_scope.h"
#include "ui/widgets/button.h"
#include "ui/widgets/control_helpers.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/profile_editor.h"
#include "ui/widgets/section_title.h"
#include "ui/widgets/text_label.h"
#include "ui/widgets/toggle_row.h"

namespace vt {

// `missing` is returned only when there is no photo at all. A photo of zero height gives 1 instead
// of dividing by zero. Example: 3000 × 2000 gives 1.5.
double photoAspect(const std::optional<Pixels>& photo, double missing)
{
    if (!photo)
        return missing;
    return photo->h() > 0 ? double(photo->w()) / photo->h() : 1.0;
}

// `first` marks the panel's opening heading, which make() gives a 6-pixel top gap instead of 16.
PanelControl sectionControl(const std::string& id, const QString& text, bool first)
{
    PanelControl c;
    c.id = id;
    c.type = PanelControl::Type::section;
    c.label = text;
    c.first = first;
    return c;
}

// Sets no handler, so it suits the text-only row types, for which make() wires no signal.
PanelControl lineControl(const std::string& id, PanelControl::Type type, const QString& text)
{
    PanelControl c;
    c.id = id;
    c.type = type;
    c.label = text;
    return c;
}

// PanelView calls `onToggle` with the row's new state after a click, through the description shown
// at that moment.
PanelControl toggleControl(const std::string& id, const QString& title, const QString& subtitle, bool value,
                           std::function<void(bool)> onToggle)
{
    PanelControl c;
    c.id = id;
    c.type = PanelControl::Type::toggle;
    c.label = title;
    c.subtitle = subtitle;
    c.value = value;
    c.onToggle = std::move(onToggle);
    return c;
}

QString panelText(const Tr& tr, std::string_view key) { return qs(tr(key)); }

// Zero decimals, in the number style of tr's language.
std::string wholeNumber(double value, const Tr& tr) { return formatNumber(value, 0, tr.language()); }

// Which rows appear depends on the shape and the colour mode, so two parameter records can give
// panels with different row sets.
Panel lithoControls(const PanelContext& context)
{
    PanelBuilder<LithoParams> b(context);
    const Tr& tr = context.tr;
    const LithoParams& p = b.record();
    // The size is worked out against the photo's aspect, taking 1.5 while no photo is decoded.
    const std::array<double, 3> size = lithoSize(p, photoAspect(context.pixels, 1.5));
    const bool cylinder = p.shape == LithoShape::cylinder;

    // Only shapes that print lying flat, viewed face on the bed, take colour.
    const bool flatPrint = p.shape == LithoShape::flat || p.shape == LithoShape::heart;
    const bool colour = p.colour();

    b.section("sec_shape", true);
    b.choice("shape");

    // The colour mode is offered only to flat and heart shapes, and its own sliders appear only
    // once a colour mode is on.
    if (flatPrint) {
        b.section("sec_color");
        b.choice("colorMode");
        if (colour) {
            b.line("color_hint", PanelControl::Type::hint, panelText(tr, "color_hint"));
            b.slider("colorCell");
            b.slider("layerHeight");
            b.slider("colorLayers");
            b.toggle("dither", "dither", "dither_hint");
        }
    }

    b.section("sec_size");
    b.slider("width", cylinder ? "litho_round" : "");
    // A cylinder's width is its circumference, so the diameter shown is width ÷ π. Example: width
    // 314 gives d 100 at zero decimals.
    if (cylinder)
        b.line("size_info", PanelControl::Type::info,
            qs(tr("cyl_info", {{"d", wholeNumber(p.width / std::numbers::pi, tr)}, {"h", wholeNumber(size[2], tr)}})));
    else // a colour plate's picture lies along Y, a standing one's along Z
        b.line("size_info", PanelControl::Type::info,
            qs(tr("size_info", {{"w", wholeNumber(size[0], tr)}, {"h", wholeNumber(size[colour ? 1 : 2], tr)}})));
    // The bend angle only applies to the curved shape.
    if (p.shape == LithoShape::curved)
        b.slider("curveDeg");

    b.section("sec_thickness");
    b.slider("tMin");
    b.slider("tMax");
    b.line("thickness_hint", PanelControl::Type::hint, panelText(tr, "thickness_hint"));
    // A colour plate's white is chosen with its colours, and it lies flat: no
    // tone model, no foot.
    if (!colour) {
        // The tone model and its hint are left out of colour plates.
        b.choice("toneModel");
        b.line("tone_hint", PanelControl::Type::hint, panelText(tr, "tone_hint"));
    }
    b.slider("frame");
    if (cylinder) {
        // The ring is on exactly while it has a hole; switching it on starts at 40 mm.
        b.add(toggleControl("cyl_base", panelText(tr, "cyl_base"), panelText(tr, "cyl_base_hint"), p.baseHole > 0,
            b.set([](LithoParams& r, bool v) { r.baseHole = v ? 40 : 0; })));
        // The hole slider shows only while the ring is on, so switching the toggle off drops the
        // slider from the next panel.
        if (p.baseHole > 0)
            b.slider("baseHole");
    } else if (!colour) {
        // The foot is offered only to shapes that are neither cylinders nor colour plates.
        b.toggle("foot", "foot", "foot_hint");
    }
    // Tone controls close every lithophane panel, whatever its shape.
    addToneControls(b);
    return b.take();
}

Panel controls(const PanelContext& context)
{
    // Monument breaks out of the switch, and so does any kind not listed; both end in
    // monumentControls below.
    switch (context.design.kind) {
    case DesignKind::litho:
        return lithoControls(context);
    case DesignKind::lamp:
        return lampControls(context);
    case DesignKind::figure:
        return figureControls(context);
    case DesignKind::fixture:
        return fixtureControls(context);
    case DesignKind::monument:
        break;
    }
    return monumentControls(context);
}

QString sizeLabel(const Design& design, const PreviewData& preview, const std::string& language)
{
    std::array<double, 3> size;
    // A fixture's size comes from its plan, computed from its parameters. Every other kind
    // measures the preview's bounds.
    if (design.kind == DesignKind::fixture) {
        const FixtureParams p = FixtureParams::fromJson(design.params);
        size = fixtureSize(p, planFixture(p));
    } else {
        const Bounds& b = preview.bounds;
        // Indices 0 to 2 are taken as the low corner and 3 to 5 as the high one. Each extent is
        // high minus low, widened to double before subtracting.
        size = {double(b[3]) - b[0], double(b[4]) - b[1], double(b[5]) - b[2]};
    }
    const auto n = [&](double v) { return formatNumber(v, 0, language); };
    // Each extent is formatted with zero decimals in `language`, and the three are joined as width
    // × depth × height in millimetres.
    return qs(n(size[0]) + " × " + n(size[1]) + " × " + n(size[2]) + " mm");
}

// --- PanelView

namespace {

// Hints and warnings of two or three lines read better with air between them.
void setSpacedText(QLabel* label, const QString& text)
{
    // The plain text is kept as the accessible name. It serves both as the record of what is
    // shown, so an unchanged text sets nothing, and as markup-free text for screen readers.
    if (label->accessibleName() == text)
        return;
    label->setTextFormat(Qt::RichText);
    // Escaping keeps a < or & in a translation from being read as markup.
    label->setText(QStringLiteral("<div style=\"line-height:135%\">") + text.toHtmlEscaped() +
                   QStringLiteral("</div>"));
    label->setAccessibleName(text);
}

} // namespace

// Rows sit flush with the view's edges, 8 pixels apart.
PanelView::PanelView(QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(8);
}

QWidget* PanelView::widgetFor(const std::string& id) const
{
    const auto it = widgets_.find(id);
    // Null for an id the shown panel does not have.
    return it == widgets_.end() ? nullptr : it->second.widget;
}

// Returns the description now shown under `id`, but only while `widget` is still the one holding
// it. A handler firing from a replaced or dropped widget therefore finds nothing and does nothing.
const PanelControl* PanelView::current(const std::string& id, const QWidget* widget) const
{
    const auto it = widgets_.find(id);
    return it != widgets_.end() && it->second.widget == widget ? &it->second.control : nullptr;
}

// A widget is reused when its id comes back with the same type and is updated in place. Otherwise
// a new widget is made. Widgets no control claimed are disposed of at the end.
void PanelView::show(const Panel& panel)
{
    std::map<std::string, Entry> kept;
    std::vector<QWidget*> sequence;
    order_.clear();
    for (const PanelControl& control : panel) {
        QWidget* widget = nullptr;
        const auto it = widgets_.find(control.id);
        if (it != widgets_.end() && it->second.control.type == control.type) {
            widget = it->second.widget;
            // Erasing each reused entry leaves widgets_ holding only the unclaimed widgets, which
            // the loop below disposes of.
            widgets_.erase(it);
            update(widget, control);
        } else {
            widget = make(control);
        }
        kept[control.id] = {widget, control};
        order_.push_back(control.id);
        sequence.push_back(widget);
    }
    // The column is laid out again only when its controls change, not on
    // every value a slider hands over.
    bool same = layout_->count() == int(sequence.size());
    // Compares the column's current widgets with the new sequence in order. A change of order
    // alone also rebuilds the layout.
    for (int i = 0; same && i < layout_->count(); ++i)
        same = layout_->itemAt(i)->widget() == sequence[std::size_t(i)];
    if (!same) {
        while (layout_->count() > 0)
            delete layout_->takeAt(0); // the items only; the widgets are judged below
        for (QWidget* widget : sequence)
            layout_->addWidget(widget);
    }
    // Hiding removes the old row from view at once. deleteLater waits because show() may run
    // inside that widget's own signal, from a handler that shows a new panel, and deleting the
    // sender there would pull it out from under Qt.
    for (auto& [id, entry] : widgets_) {
        entry.widget->hide();
        entry.widget->deleteLater();
    }
    widgets_ = std::move(kept);
}

// Each lambda captures a copy of the id, not the control, and asks current() for the description
// at the moment it fires. Controls made here are filled by update() at the end, like reused ones.
QWidget* PanelView::make(const PanelControl& control)
{
    // Each handler is copied before it runs: the change it makes may show a
    // new panel, which replaces the description it came from.
    const std::string& id = control.id;
    QWidget* widget = nullptr;
    switch (control.type) {
    case PanelControl::Type::section:
        // The first heading of a panel gets a 6-pixel top gap, later ones 16.
        widget = new SectionTitle(control.label, control.first ? 6 : 16);
        break;
    case PanelControl::Type::chips: {
        auto* chips = new ChipSelector;
        connect(chips, &ChipSelector::chosen, this, [this, id, chips](const QString& value) {
            if (const PanelControl* c = current(id, chips); c && c->onChoose)
                std::function(c->onChoose)(value);
        });
        widget = chips;
        break;
    }
    case PanelControl::Type::slider: {
        auto* slider = new ParamSlider;
        // Sliders and the profile editor report their presses and releases to eventFilter, which
        // turns them into gesture signals.
        slider->installEventFilter(this);
        connect(slider, &ParamSlider::moved, this, [this, id, slider](double value) {
            if (const PanelControl* c = current(id, slider); c && c->onSlide)
                std::function(c->onSlide)(value);
        });
        widget = slider;
        break;
    }
    case PanelControl::Type::info:
    case PanelControl::Type::hint:
        widget = textLabel({}, TextStyle::hint);
        break;
    case PanelControl::Type::warning: {
        auto* label = textLabel({}, TextStyle::hint);
        QPalette palette = label->palette();
        // Warnings differ from hints only in their text colour.
        palette.setColor(QPalette::WindowText, QColor::fromRgba(color::warning));
        label->setPalette(palette);
        widget = label;
        break;
    }
    case PanelControl::Type::body:
        widget = textLabel({}, TextStyle::body);
        break;
    case PanelControl::Type::profile: {
        auto* editor = new ProfileEditor;
        editor->setFixedHeight(int(ProfileGeometry::kHeight));
        editor->installEventFilter(this);
        connect(editor, &ProfileEditor::profileChanged, this, [this, id, editor](std::vector<double> profile) {
            if (const PanelControl* c = current(id, editor); c && c->onProfile)
                std::function(c->onProfile)(std::move(profile));
        });
        widget = editor;
        break;
    }
    case PanelControl::Type::toggle: {
        auto* row = new ToggleRow({}, {}, false);
        connect(row, &QAbstractButton::clicked, this, [this, id, row](bool value) {
            if (const PanelControl* c = current(id, row); c && c->onToggle)
                std::function(c->onToggle)(value);
        });
        widget = row;
        break;
    }
    case PanelControl::Type::buttons: {
        // Side by side while they fit, one under the other when a long
        // translation would push the column wider than the window gives it.
        widget = new QWidget;
        auto* row = new FlowLayout(widget, 8);
        row->setContentsMargins(0, 4, 0, 0);
        row->setFilled(true);
        // The row starts empty; update(), called right after the switch, makes the buttons.
        break;
    }
    }
    // The widgets above are made without a parent, and every type is parented to the view here.
    widget->setParent(this);
    update(widget, control);
    return widget;
}

// The static casts rely on show() reusing a widget only when its stored type equals the control's
// type, and on make() building the matching class for each type.
void PanelView::update(QWidget* widget, const PanelControl& control)
{
    switch (control.type) {
    case PanelControl::Type::section:
        static_cast<SectionTitle*>(widget)->setText(control.label);
        break;
    case PanelControl::Type::chips: {
        auto* chips = static_cast<ChipSelector*>(widget);
        chips->setOptions(control.chips);
        chips->setCurrent(control.current);
        break;
    }
    case PanelControl::Type::slider:
        static_cast<ParamSlider*>(widget)->setSpec(control.slider);
        break;
    case PanelControl::Type::info:
        // Info rows stay plain text; hints, warnings and body text get the spaced markup below.
        static_cast<QLabel*>(widget)->setText(control.label);
        break;
    case PanelControl::Type::hint:
    case PanelControl::Type::warning:
    case PanelControl::Type::body:
        setSpacedText(static_cast<QLabel*>(widget), control.label);
        break;
    case PanelControl::Type::profile: {
        auto* editor = static_cast<ProfileEditor*>(widget);
        editor->setProfile(control.profile);
        editor->setLanguage(control.language);
        break;
    }
    case PanelControl::Type::toggle: {
        auto* row = static_cast<ToggleRow*>(widget);
        row->setTitle(control.label);
        row->setSubtitle(control.subtitle);
        row->setValue(control.value);
        break;
    }
    case PanelControl::Type::buttons: {
        // Buttons are cheap and never dragged: made again when their set changes.
        QLayout* row = widget->layout();
        std::vector<SecondaryButton*> existing;
        // Only SecondaryButton items are counted, which are the only widgets this code puts in the
        // row.
        for (int i = 0; i < row->count(); ++i)
            if (auto* b = qobject_cast<SecondaryButton*>(row->itemAt(i)->widget()))
                existing.push_back(b);
        // Only a change in the number of buttons rebuilds them. The same count keeps the widgets
        // and relabels them below.
        if (existing.size() != control.buttons.size()) {
            for (SecondaryButton* b : existing)
                delete b;
            existing.clear();
            for (std::size_t i = 0; i < control.buttons.size(); ++i) {
                const PanelButton& spec = control.buttons[i];
                auto* b = new SecondaryButton(spec.label, spec.icon, true, widget);
                // The handler captures its index and looks the action up in the current
                // description, so a kept button runs the latest action. The size check covers a
                // description that now has fewer buttons.
                connect(b, &QAbstractButton::clicked, this, [this, id = control.id, widget, i] {
                    if (const PanelControl* c = current(id, widget); c && i < c->buttons.size() && c->buttons[i].action)
                        std::function(c->buttons[i].action)();
                });
                row->addWidget(b);
                existing.push_back(b);
            }
        }
        // A button without an action is there but disabled.
        for (std::size_t i = 0; i < existing.size(); ++i) {
            // After the block above, existing has one button per description entry, so indexing
            // both by i stays in range.
            existing[i]->setLabel(control.buttons[i].label);
            existing[i]->setAccessibleName(control.buttons[i].label);
            existing[i]->setEnabled(bool(control.buttons[i].action));
        }
        break;
    }
    }
}

bool PanelView::eventFilter(QObject* watched, QEvent* event)
{
    // A mouse press starts a gesture. A mouse release, or a key release that is not auto-repeat,
    // ends one. Key presses start nothing, so a held arrow key emits one end when it is let go.
    if (event->type() == QEvent::MouseButtonPress)
        Q_EMIT gestureStarted();
    else if (event->type() == QEvent::MouseButtonRelease
        || (event->type() == QEvent::KeyRelease && !static_cast<QKeyEvent*>(event)->isAutoRepeat()))
        Q_EMIT gestureFinished();
    // The event is never consumed, so the watched widget still gets it.
    return QWidget::eventFilter(watched, event);
}

// --- LitToggle

LitToggle::LitToggle(bool lit, const QString& label, std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent), lit_(lit), shade_(lit ? 1 : 0), fade_(new QVariantAnimation(this)),
      onTap_(std::move(onTap))
{
    // shade_ starts at the end value for `lit`, so a new toggle paints without fading in. The
    // set() call in the constructor finds `lit` unchanged and only fills the label.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Each animation step stores the new shade and repaints; a fade takes 200 ms.
    fade_->setDuration(200);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        shade_ = v.toDouble();
        QWidget::update();
    });
    connect(this, &QAbstractButton::clicked, this, [this] {
        // A toggle made without a handler still clicks but does nothing more.
        if (onTap_)
            onTap_();
    });
    set(lit, label);
}

bool LitToggle::fading() const
{
    return fade_->state() == QAbstractAnimation::Running;
}

void LitToggle::set(bool lit, const QString& label)
{
    if (lit != lit_) {
        lit_ = lit;
        fade_->stop();
        // The fade restarts from the current shade, not from 0 or 1, so a reversal mid-fade
        // carries on from where it is. Example: turned off at shade 0.6, it fades from 0.6 to 0.
        fade_->setStartValue(shade_);
        fade_->setEndValue(lit ? 1.0 : 0.0);
        fade_->start();
    }
    // The geometry is announced again only when the label changes, since sizeHint depends on the
    // text width.
    if (label != text()) {
        setText(label);
        setAccessibleName(label);
        updateGeometry();
    }
    QWidget::update();
}

QSize LitToggle::sizeHint() const
{
    const QFontMetrics metrics(VtTheme::font(TextStyle::chipLabel));
    // Left gap 12, icon 18, gap 6, then the text and a right gap of 14, at a fixed height of 32.
    // Example: a 50-pixel label gives 100 × 32.
    return {12 + 18 + 6 + metrics.horizontalAdvance(text()) + 14, 32};
}

void LitToggle::keyPressEvent(QKeyEvent* event)
{
    // A key clickOnEnter takes is not passed on; every other key goes to the base button.
    if (!clickOnEnter(this, event))
        QAbstractButton::keyPressEvent(event);
}

void LitToggle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Blends each channel linearly from `a` at shade 0 (unlit) to `b` at shade 1 (lit), at 85%
    // opacity. Example: shade 0.5 gives the midpoint.
    const auto mix = [this](QRgb a, QRgb b) {
        const QColor x = QColor::fromRgba(a), y = QColor::fromRgba(b);
        return QColor::fromRgbF(float(x.redF() * (1 - shade_) + y.redF() * shade_),
                                float(x.greenF() * (1 - shade_) + y.greenF() * shade_),
                                float(x.blueF() * (1 - shade_) + y.blueF() * shade_), 0.85f);
    };
    // Inset one pixel on each side; a radius of half the height makes both ends round.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(mix(color::panel, color::orange));
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    // The icon and label take their own blend, from light cyan unlit to the background colour lit,
    // made fully opaque.
    QColor content = mix(color::lightCyan, color::background);
    content.setAlphaF(1);
    painter.setPen(content);
    painter.setFont(VtTheme::iconFont(18));
    // A filled bulb when lit, an outlined one otherwise.
    const QRectF iconBox(12, 0, 18, height());
    painter.drawText(iconBox, Qt::AlignCenter, VtTheme::iconText(lit_ ? icon::lightbulb : icon::lightbulbOutline));
    QFont font = VtTheme::font(TextStyle::chipLabel);
    font.setBold(true);
    painter.setFont(font);
    // The label box starts after the icon and its gap (x 36) and runs to the right edge.
    painter.drawText(QRectF(12 + 18 + 6, 0, width() - 36, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    if (hasFocus())
        paintFocusRing(painter, box, box.height() / 2);
}

} // namespace vt
