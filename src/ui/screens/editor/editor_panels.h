#pragma once
// The editor's parameter panels as descriptions.
//
// A panel is an ordered list of control descriptions, made afresh from the
// design's parameter map whenever the design, the language or the photos
// change. PanelBuilder takes each control's range, unit, decimals,
// divisions, rounding and field from the kind's parameter table
// (core/params/param_table.h), so no range is written twice. A
// PanelView turns the list into widgets and, on every later list, keeps the
// widget of each description that stays (same id, same type) and only gives
// it its new texts and value: a slider under the pointer is never destroyed
// while it is being dragged. A widget's signals are connected once, when it
// is made, to whatever handler the latest description with its id holds.
#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/build/build_job.h"
#include "core/build/design.h"
#include "core/photo/image_tools.h"
#include "core/params/json.h"
#include "core/kinds/litho.h"
#include "core/params/param_table.h"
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

// A translated text; a number with no decimals in the translator's language.
QString panelText(const Tr& tr, std::string_view key);
std::string wholeNumber(double value, const Tr& tr);

PanelControl sectionControl(const std::string& id, const QString& text, bool first = false);
PanelControl lineControl(const std::string& id, PanelControl::Type type, const QString& text);
PanelControl toggleControl(const std::string& id, const QString& title, const QString& subtitle, bool value,
                           std::function<void(bool)> onToggle);

// Builds one kind's panel from its parameter table (Record::table()): a
// slider, a choice or a flag is one call naming its key, and its range, unit,
// decimals, divisions, rounding, chips and field come from the table. Every
// handler reads the design's parameters as they are when the control is used,
// changes its field (or, through `set`, a few) and hands the whole map on, so
// keys a control does not touch keep their (clamped) values, and two controls
// used before the panel is built again both count. A key missing from the
// table is a programming error the panel tests catch (the control is empty).
template <typename Record>
class PanelBuilder {
public:
    explicit PanelBuilder(const PanelContext& context)
        : context_(context), record_(Record::fromJson(context.design.params))
    {
    }
    const Record& record() const { return record_; }
    const Tr& tr() const { return context_.tr; }
    const PanelContext& context() const { return context_; }
    Panel take() { return std::move(panel_); }

    void add(PanelControl control) { panel_.push_back(std::move(control)); }
    // A section titled by the text of `textKey`, or of its id when none is given.
    void section(const std::string& id, bool first = false, std::string_view textKey = {})
    {
        add(sectionControl(id, panelText(tr(), textKey.empty() ? std::string_view(id) : textKey), first));
    }
    void line(const std::string& id, PanelControl::Type type, const QString& text) { add(lineControl(id, type, text)); }

    // The handler of a control that writes more than its own field:
    // change(record, value) makes the edit.
    template <typename Change>
    auto set(Change change) const
    {
        return [design = &context_.design, changed = context_.changed, change](auto value) {
            Record r = Record::fromJson(design->params);
            change(r, value);
            changed(r.toJson());
        };
    }

    // The slider of table entry `key`, showing the record's field; `label`
    // replaces the table's label key when given.
    void slider(std::string_view key, std::string_view label = {})
    {
        const Param<Record>* p = find(key);
        if (!p || !p->slider)
            return add(missing(key, PanelControl::Type::slider));
        add(sliderShowing(*p, p->real ? record_.*p->real : record_.*p->integer, label));
    }
    // The slider of table entry `key` showing `shown` instead of the field.
    void slider(std::string_view key, double shown)
    {
        const Param<Record>* p = find(key);
        if (!p || !p->slider)
            return add(missing(key, PanelControl::Type::slider));
        add(sliderShowing(*p, shown, {}));
    }

    // The chips of table choice `key`, labelled prefix + name, with the
    // record's value selected; choosing one writes the field, or hands the
    // chosen value's index to `choose` where given.
    void choice(std::string_view key, std::function<void(int)> choose = {})
    {
        const Param<Record>* p = find(key);
        if (!p || !p->getChoice)
            return add(missing(key, PanelControl::Type::chips));
        if (!choose)
            choose = set([setChoice = p->setChoice](Record& r, int v) { setChoice(r, v); });
        PanelControl c = missing(key, PanelControl::Type::chips);
        for (const std::string_view name : p->names)
            c.chips.emplace_back(qs(name), qs(tr()(std::string(p->chipPrefix) + std::string(name))));
        const int current = p->getChoice(record_);
        if (current >= 0 && std::size_t(current) < p->names.size())
            c.current = qs(p->names[std::size_t(current)]);
        c.onChoose = [names = p->names, choose = std::move(choose)](const QString& value) {
            for (std::size_t i = 0; i < names.size(); ++i)
                if (value == qs(names[i]))
                    choose(int(i));
        };
        add(std::move(c));
    }

    // The switch of table flag `key`, titled and explained by two text keys.
    void toggle(std::string_view key, std::string_view title, std::string_view subtitle)
    {
        const Param<Record>* p = find(key);
        if (!p || !p->flag)
            return add(missing(key, PanelControl::Type::toggle));
        add(toggleControl(std::string(key), panelText(tr(), title), panelText(tr(), subtitle), record_.*p->flag,
                          set([field = p->flag](Record& r, bool v) { r.*field = v; })));
    }

private:
    static const Param<Record>* find(std::string_view key)
    {
        for (const Param<Record>& p : Record::table())
            if (std::string_view(p.key) == key)
                return &p;
        return nullptr;
    }
    static PanelControl missing(std::string_view key, PanelControl::Type type)
    {
        PanelControl c;
        c.id = std::string(key);
        c.type = type;
        return c;
    }
    // Shows `stored`; a position writes the table's rounding of it into the field.
    PanelControl sliderShowing(const Param<Record>& p, double stored, std::string_view label) const
    {
        const SliderSpec s = *p.slider;
        PanelControl c = missing(p.key, PanelControl::Type::slider);
        c.slider.label = QString::fromStdString(tr()(label.empty() ? s.label : label));
        c.slider.value = s.position(stored);
        c.slider.minimum = s.min;
        c.slider.maximum = s.max;
        c.slider.unit = std::string(s.unit);
        c.slider.decimals = s.decimals;
        c.slider.divisions = s.divisions;
        c.slider.language = tr().language();
        c.label = c.slider.label;
        c.onSlide = [s, write = set([real = p.real, integer = p.integer](Record& r, double v) {
                         if (real)
                             r.*real = v;
                         else
                             r.*integer = int(v);
                     })](double v) { write(s.write(v)); };
        return c;
    }

    const PanelContext& context_;
    Record record_;
    Panel panel_;
};

// The Photo section shared by the lithophane and figure panels: brightness,
// contrast, negative and the first photo's row.
template <typename Record>
void addToneControls(PanelBuilder<Record>& b)
{
    b.section("sec_photo");
    b.slider("brightness");
    b.slider("contrast");
    b.toggle("invert", "invert", "invert_hint");
    if (b.context().photoRow)
        b.add(b.context().photoRow(false));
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
    // The latest description shown by `widget` under `id`, or nullptr for a
    // widget that has been replaced.
    const PanelControl* current(const std::string& id, const QWidget* widget) const;

    QVBoxLayout* layout_;
    struct Entry {
        QWidget* widget;
        PanelControl control;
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
    // The colour is still on its way from one state to the other.
    bool fading() const;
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
