/*
 * Gives Qt's accessibility layer an interface object for each custom-painted control, through one
 * factory function registered once with QAccessible. Qt calls the factory with a class-name key,
 * and walks up the superclass names when the factory returns null, so classes built on GlassCard
 * also get the card interface; any other widget falls back to Qt's own. The wrappers keep no
 * copies of texts or states: each query reads the wrapped widget again, so answers follow the
 * widget as it changes. The value wrappers share one increase and decrease path that rereads the
 * current value and writes it back one step away, and notifyAccessibleValue tells the bus about
 * slider moves.
 */
#include "ui/widgets/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "ui/widgets/chip.h"
#include "ui/widgets/crop_area.h"
#include "ui/widgets/glass_card.h"
#include "ui/widgets/glow_title.h"
#include "ui/widgets/param_slider.h"
#include "ui/widgets/profile_editor.h"
#include "ui/widgets/section_title.h"
#include "ui/widgets/toggle_row.h"

namespace vt {
namespace {

// A card shows as a Button. Whether it can take focus and which actions it offers are read from
// isInteractive at every query, so a card made non-interactive at once offers nothing.
class AccessibleCard : public QAccessibleWidget {
public:
    explicit AccessibleCard(GlassCard* card) : QAccessibleWidget(card, QAccessible::Button) {}
    // The static cast depends on the factory building this class only for widgets whose class key
    // is vt::GlassCard.
    GlassCard* card() const { return static_cast<GlassCard*>(widget()); }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // Matches the focus policy GlassCard::setInteractive gives the widget.
        s.focusable = card()->isInteractive();
        return s;
    }
    QStringList actionNames() const override
    {
        // A non-interactive card lists no action names at all.
        if (!card()->isInteractive())
            return {};
        return {pressAction(), showMenuAction()};
    }
    void doAction(const QString& name) override
    {
        // Both checks are made again at call time, because a client may invoke an action name it
        // listed before the card was disabled or made non-interactive.
        if (!card()->isInteractive() || !widget()->isEnabled())
            return;
        // "Press" emits tapped and "ShowMenu" emits longPressed directly, without the ripple a key
        // or mouse press draws; any other name does nothing.
        if (name == pressAction())
            Q_EMIT card()->tapped();
        else if (name == showMenuAction())
            Q_EMIT card()->longPressed();
    }
};

// A checkable button (chips) or a check box (switch rows).
class AccessibleCheckable : public QAccessibleWidget {
public:
    // The factory picks the role: Button for chips, CheckBox for switch rows.
    AccessibleCheckable(QAbstractButton* button, QAccessible::Role role) : QAccessibleWidget(button, role) {}
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        // An accessible name set on the widget wins; without one, the button's own text names it,
        // so a chip is named by its label.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return button()->text();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // Checkable is always reported, and checked is read from the button on each query.
        s.checkable = true;
        s.checked = button()->isChecked();
        return s;
    }
    QStringList actionNames() const override { return {pressAction(), toggleAction()}; }
    void doAction(const QString& name) override
    {
        // Both action names end in a single click(), so a client gets what a mouse click gives,
        // clicked() and its handlers included; a disabled button ignores both.
        if (widget()->isEnabled() && (name == pressAction() || name == toggleAction()))
            button()->click();
    }
};

// Every value node steps by its smallest step, as the keyboard does.
class AccessibleValue : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    using QAccessibleWidget::QAccessibleWidget;

    // The value interface is this same object, reached through the second base class; other
    // interface types go to QAccessibleWidget.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QStringList actionNames() const override { return {increaseAction(), decreaseAction()}; }
    void doAction(const QString& name) override
    {
        // An invalid current value, such as a profile editor with no selected point, makes both
        // actions do nothing.
        const QVariant v = currentValue();
        if (!v.isValid() || !widget()->isEnabled())
            return;
        // Example: a value of 0.5 with a step of 0.1 asks setCurrentValue(0.6); clamping and
        // snapping to stops are left to the subclass's setter.
        if (name == increaseAction())
            setCurrentValue(v.toDouble() + minimumStepSize().toDouble());
        else if (name == decreaseAction())
            setCurrentValue(v.toDouble() - minimumStepSize().toDouble());
    }
};

// Exposes a ParamSlider as one slider node whose texts and bounds come from its spec.
class AccessibleSlider : public AccessibleValue {
public:
    explicit AccessibleSlider(ParamSlider* slider) : AccessibleValue(slider, QAccessible::Slider) {}
    ParamSlider* slider() const { return static_cast<ParamSlider*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        // The name comes straight from the spec's label, not from the widget's accessible name.
        case QAccessible::Name: return slider()->spec().label;
        // Description falls through to Value, so both give the formatted number with its unit, as
        // painted.
        case QAccessible::Description:
        case QAccessible::Value: return slider()->valueText();
        default: return QAccessibleWidget::text(t);
        }
    }
    // shownValue rather than the raw spec value, so an out-of-range or non-finite value is
    // reported clamped, as the thumb shows it.
    QVariant currentValue() const override { return slider()->shownValue(); }
    // moveTo clamps, snaps to divisions and calls back only on a real change, so a write from the
    // bus behaves like a drag.
    void setCurrentValue(const QVariant& value) override { slider()->moveTo(value.toDouble()); }
    QVariant maximumValue() const override { return slider()->spec().maximum; }
    QVariant minimumValue() const override { return slider()->spec().minimum; }
    // ParamSlider::step is the range divided by the divisions, or by 100 when there are none.
    QVariant minimumStepSize() const override { return slider()->step(); }
};

// The lamp's profile: a slider over the selected point's factor, its name and
// description in the editor's language, the value in per cent as shown.
class AccessibleProfileEditor : public AccessibleValue {
public:
    // Both the keyboard-style actions and the value writes act on the editor's selected point
    // only.
    explicit AccessibleProfileEditor(ProfileEditor* editor) : AccessibleValue(editor, QAccessible::Slider) {}
    ProfileEditor* editor() const { return static_cast<ProfileEditor*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            // An accessible name set on the widget takes priority over the editor's own name text.
            return widget()->accessibleName().isEmpty() ? editor()->accessibleNameText() : widget()->accessibleName();
        case QAccessible::Description: return editor()->accessibleDescriptionText();
        case QAccessible::Value: return editor()->accessibleValueText();
        case QAccessible::Help: return editor()->accessibleHelpText();
        default: return QAccessibleWidget::text(t);
        }
    }
    QVariant currentValue() const override
    {
        // A negative index means no point is selected; the invalid QVariant then disables increase
        // and decrease in AccessibleValue::doAction.
        const int i = editor()->selectedIndex();
        // The index is cast to an unsigned size only after the negative case is out of the way.
        return i < 0 ? QVariant() : QVariant(editor()->profile()[std::size_t(i)]);
    }
    void setCurrentValue(const QVariant& value) override { editor()->setSelectedValue(value.toDouble()); }
    QVariant maximumValue() const override { return ProfileGeometry::kMaxValue; }
    QVariant minimumValue() const override { return ProfileGeometry::kMinValue; }
    // A step of 0.01 of the factor is one per cent in the units the value text shows.
    QVariant minimumStepSize() const override { return 0.01; }
};

// The crop frame: a picture named after what it does, whose value is the
// frame's position and whose description says how to move it from the keyboard.
class AccessibleCropArea : public QAccessibleWidget {
public:
    // A Graphic node whose value text is the crop frame's position; name and description stay the
    // widget's own.
    explicit AccessibleCropArea(CropArea* area) : QAccessibleWidget(area, QAccessible::Graphic) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return static_cast<CropArea*>(widget())->frameText();
        return QAccessibleWidget::text(t);
    }
};

// One static-text class serves several title types: a plain function pointer supplies the name, so
// no subclass is needed per type.
class AccessibleText : public QAccessibleWidget {
public:
    // textOf is called on every Name query; the captureless lambdas in the factory convert to this
    // pointer type.
    AccessibleText(QWidget* widget, QString (*textOf)(const QWidget*))
        : QAccessibleWidget(widget, QAccessible::StaticText), textOf_(textOf)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return textOf_(widget());
        return QAccessibleWidget::text(t);
    }

private:
    QString (*textOf_)(const QWidget*);
};

// Qt passes the class name as key, so each comparison names exactly one class; the static casts
// below depend on that match.
QAccessibleInterface* factory(const QString& key, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    // Objects that are not widgets are declined here.
    if (!widget)
        return nullptr;
    if (key == QLatin1String("vt::GlassCard"))
        return new AccessibleCard(static_cast<GlassCard*>(widget));
    if (key == QLatin1String("vt::Chip"))
        return new AccessibleCheckable(static_cast<Chip*>(widget), QAccessible::Button);
    if (key == QLatin1String("vt::ToggleRow"))
        return new AccessibleCheckable(static_cast<ToggleRow*>(widget), QAccessible::CheckBox);
    if (key == QLatin1String("vt::ParamSlider"))
        return new AccessibleSlider(static_cast<ParamSlider*>(widget));
    if (key == QLatin1String("vt::ProfileEditor"))
        return new AccessibleProfileEditor(static_cast<ProfileEditor*>(widget));
    if (key == QLatin1String("vt::CropArea"))
        return new AccessibleCropArea(static_cast<CropArea*>(widget));
    // The 3D view: a picture the user turns, named by what it shows, its
    // description telling how to turn it from the keyboard.
    if (key == QLatin1String("vt::Viewer3D"))
        return new QAccessibleWidget(widget, QAccessible::Graphic);
    // The lambdas capture nothing, so they convert to the function pointer AccessibleText stores.
    if (key == QLatin1String("vt::SectionTitle"))
        return new AccessibleText(widget, [](const QWidget* w) { return static_cast<const SectionTitle*>(w)->text(); });
    if (key == QLatin1String("vt::GlowTitle"))
        return new AccessibleText(widget, [](const QWidget* w) { return static_cast<const GlowTitle*>(w)->text(); });
    // Null lets Qt try the superclass names and then its own interfaces.
    return nullptr;
}

} // namespace

// The local static's initializer runs once per process, and C++ makes that first run thread-safe,
// so repeated calls register the factory only once.
void installAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}

// The argument must be a ParamSlider: the static cast below takes it as one.
void notifyAccessibleValue(QWidget* slider)
{
    // Builds no event when no assistive client is listening.
    if (!QAccessible::isActive())
        return;
    // Sends shownValue, the same number AccessibleSlider::currentValue reports.
    QAccessibleValueChangeEvent event(slider, static_cast<ParamSlider*>(slider)->shownValue());
    QAccessible::updateAccessibility(&event);
}

} // namespace vt
