#pragma once
#include <QWidget>

#include <utility>
#include <vector>

#include "ui/theme/vt_theme.h"
#include "ui/widgets/chip.h"
#include "ui/widgets/flow_layout.h"

namespace vt {

// Choice chips in the given order, wrapping 8 apart across and between lines.
// The chip whose value equals the current value is selected (none when none
// does); tapping any chip, the selected one too, emits chosen() with that
// chip's value. Left and Right move the focus between chips.
class ChipSelector : public QWidget {
    Q_OBJECT
public:
    using Options = std::vector<std::pair<QString, QString>>; // (value, label)
    explicit ChipSelector(QWidget* parent = nullptr);
    ChipSelector(Options options, const QString& current, QWidget* parent = nullptr);

    // Replaces the chips (kept when only labels or the current value change).
    void setOptions(const Options& options);
    void setCurrent(const QString& value);
    QString current() const { return current_; }
    const std::vector<Chip*>& chips() const { return chips_; }
    // The selected chip, or nullptr.
    Chip* selectedChip() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void chosen(const QString& value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshChecked();

    FlowLayout* flow_;
    std::vector<Chip*> chips_;
    QString current_;
};

} // namespace vt
