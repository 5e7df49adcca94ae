#pragma once
// The editor's parameter panels as descriptions.
//
// A panel is an ordered list of control descriptions, made afresh from the
// design's parameter map every time the editor shows its state. Sliders take
// their range, unit, decimals, divisions and rounding from the kind's
// parameter table (core/param_table.h), so no range is written twice. A
// PanelView turns the list into widgets and, on every later list, keeps the
// widget of each description that stays (same id, same type) and only gives
// it its new texts, value and action: a slider under the pointer is never
// destroyed while it is being dragged.
#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/build_job.h"
#include "core/design.h"
#include "core/image_tools.h"
#include "core/json.h"
#include "core/litho.h"
#include "core/param_table.h"
#include "l10n/strings.h"
#include "ui/app_scope.h"
#include "ui/widgets/chip_selector.h"
#include "ui/widgets/param_slider.h"

class QVariantAnimation;
class QVBoxLayout;

namespace vt {

// One button of a button row (the photo row: change the photo, crop).
struct PanelButton {
    QString label;
    char16_t icon = 0;
    std::function<void()> action;
};

struct PanelControl {
    // info, hint, warning and body are lines of text: the information line,
    // the muted hint, a warning in the warning colour, a line in the body style.
    enum class Type { section, chips, slider, info, hint, warning, body, toggle, buttons, profile };
    // Identity for the reconciler: a control whose id and type stay keeps its widget.
    std::string id;
    Type type = Type::info;
    QString label;     // section title, slider label, toggle title, information or hint text
    QString subtitle;  // toggle
    bool first = false; // section: the panel's first (less space above)
    ParamSlider::Spec slider;
    std::function<void(double)> onSlide; // the raw slider position
    ChipSelector::Options chips;
    QString current;
    std::function<void(const QString&)> onChoose;
    bool value = false; // toggle
    std::function<void(bool)> onToggle;
    std::vector<PanelButton> buttons;
    std::vector<double> profile; // the lamp's silhouette, bottom to top
    std::string language;        // of the profile editor's accessible texts
    std::function<void(std::vector<double>)> onProfile;
};
using Panel = std::vector<PanelControl>;

// What a panel needs from the editor.
struct PanelContext {
    const Design& design;
    const Tr& tr;
    const std::optional<Pixels>& pixels;  // the first photo, cropped
    const std::optional<Pixels>& pixels2; // the second photo, cropped, where loaded
    // Takes the complete new parameter map.
    std::function<void(Json)> changed;
    // The photo row of the first (false) or second (true) photo.
    std::function<PanelControl(bool second)> photoRow;
    // Asks for the second photo now; a chosen one is previewed at once.
    std::function<void()> chooseSecondPhoto;
};

// Width over height of a cropped photo (1 for one without height), or
// `missing` when no photo is loaded.
double photoAspect(const std::optional<Pixels>& photo, double missing);

// A translated text; a number with no decimals in the translator's language;
// one panel's controls after another's.
QString panelText(const Tr& tr, std::string_view key);
std::string wholeNumber(double value, const Tr& tr);
void appendPanel(Panel& panel, Panel more);

PanelControl sectionControl(const std::string& id, const QString& text, bool first = false);
PanelControl lineControl(const std::string& id, PanelControl::Type type, const QString& text);
PanelControl toggleControl(const std::string& id, const QString& title, const QString& subtitle, bool value,
                           std::function<void(bool)> onToggle);

// The handlers of a panel: each reads the design's parameters as they are
// when the control is used, changes one field (or a few) and hands the whole
// map on, so keys a control does not touch keep their (clamped) values, and
// two controls used before the panel is built again both count.
// setter<Record>(context)(change) is a handler taking the control's value;
// change(record, value) makes the edit.
template <typename Record>
auto setter(const PanelContext& context)
{
    return [design = &context.design, changed = context.changed](auto change) {
        return [design, changed, change](auto value) {
            Record r = Record::fromJson(design->params);
            change(r, value);
            changed(r.toJson());
        };
    };
}

// The chips of the table's choice entry `key`, labelled prefix + name, with the
// record's value selected; `choose` gets the chosen value's index.
template <typename Record>
PanelControl choiceControl(const Tr& tr, std::string_view key, const Record& record, std::function<void(int)> choose)
{
    PanelControl c;
    c.id = std::string(key);
    c.type = PanelControl::Type::chips;
    for (const Param<Record>& p : Record::table()) {
        if (std::string_view(p.key) != key || !p.getChoice)
            continue;
        for (const std::string_view name : p.names)
            c.chips.emplace_back(qs(name), qs(tr(std::string(p.chipPrefix) + std::string(name))));
        const int current = p.getChoice(record);
        if (current >= 0 && std::size_t(current) < p.names.size())
            c.current = qs(p.names[std::size_t(current)]);
        c.onChoose = [names = p.names, choose = std::move(choose)](const QString& value) {
            for (std::size_t i = 0; i < names.size(); ++i)
                if (value == qs(names[i]))
                    choose(int(i));
        };
        return c;
    }
    return c; // not in the table: a programming error the panel tests catch
}

// A slider for table entry `key` of Record, showing `stored` and handing the
// stored value a position writes (rounded as the table says) to `write`.
// `label` replaces the table's label key when given.
template <typename Record>
PanelControl sliderControl(const Tr& tr, std::string_view key, double stored, std::function<void(double)> write,
                           std::string_view label = {})
{
    PanelControl c;
    c.id = std::string(key);
    c.type = PanelControl::Type::slider;
    for (const Param<Record>& p : Record::table()) {
        if (std::string_view(p.key) != key || !p.slider)
            continue;
        const SliderSpec s = *p.slider;
        c.slider.label = QString::fromStdString(tr(label.empty() ? s.label : label));
        c.slider.value = s.position(stored);
        c.slider.minimum = s.min;
        c.slider.maximum = s.max;
        c.slider.unit = std::string(s.unit);
        c.slider.decimals = s.decimals;
        c.slider.divisions = s.divisions;
        c.slider.language = tr.language();
        c.label = c.slider.label;
        c.onSlide = [s, write = std::move(write)](double v) { write(s.write(v)); };
        return c;
    }
    return c; // not in the table: a programming error the panel tests catch
}

// The Photo section shared by the lithophane and figure panels: brightness,
// contrast, negative and the first photo's row, showing `shown`. Each control
// hands `edit` the change it makes to the record's current tone.
using ToneEdit = std::function<void(Tone&)>;
Panel toneControls(const PanelContext& context, Tone shown, std::function<void(ToneEdit)> edit);

// Applies a tone control's change to a record with brightness, contrast and invert.
template <typename Record>
void editTone(Record& record, const ToneEdit& edit)
{
    Tone t = record.tone();
    edit(t);
    record.brightness = t.brightness;
    record.contrast = t.contrast;
    record.invert = t.invert;
}

// The panels of the five kinds.
Panel lithoControls(const PanelContext& context);
Panel lampControls(const PanelContext& context);
Panel figureControls(const PanelContext& context);
Panel monumentControls(const PanelContext& context);
Panel fixtureControls(const PanelContext& context);

// The panel of the design's kind.
Panel controls(const PanelContext& context);

// "A × B × C mm" over the preview, no decimals: the model's extents, or for a
// fixture the size its plan will build, whatever the preview shows.
QString sizeLabel(const Design& design, const PreviewData& preview, const std::string& language);

// Shows a panel and keeps the widgets of the descriptions that stay.
class PanelView : public QWidget {
    Q_OBJECT
public:
    explicit PanelView(QWidget* parent = nullptr);
    void show(const Panel& panel);
    // The widget of the control with this id, or nullptr.
    QWidget* widgetFor(const std::string& id) const;
    const std::vector<std::string>& ids() const { return order_; }

Q_SIGNALS:
    // The pointer let go of a slider: a drag (or a click) has finished.
    void gestureFinished();
    // The pointer took hold of a slider or the lamp's silhouette.
    void gestureStarted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* make(const PanelControl& control);
    void update(QWidget* widget, const PanelControl& control);

    QVBoxLayout* layout_;
    struct Entry {
        PanelControl::Type type;
        QWidget* widget;
    };
    std::map<std::string, Entry> widgets_;
    std::vector<std::string> order_;
};

// The small lit/unlit pill over a lithophane's preview.
class LitToggle : public QAbstractButton {
    Q_OBJECT
public:
    LitToggle(bool lit, const QString& label, std::function<void()> onTap, QWidget* parent = nullptr);
    void set(bool lit, const QString& label);
    bool lit() const { return lit_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool lit_;
    double shade_; // 1 lit, 0 unlit; animated between
    QVariantAnimation* fade_;
    std::function<void()> onTap_;
};

} // namespace vt
