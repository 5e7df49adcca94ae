/*
 * Keeps a row of Chip widgets in a FlowLayout in step with a list of (value, label) options and
 * one current value. setOptions keeps the chip widgets when the values match in order and only
 * relabels them, or rebuilds them otherwise; either path ends with refreshChecked, which marks the
 * chip whose value is current. A chip's click emits chosen with its value, leaving it to the owner
 * to call setCurrent. Arrow keys reach the selector through an event filter on each chip and move
 * the focus along the list.
 */
#include "ui/widgets/chip_selector.h"

#include <QKeyEvent>

#include <algorithm>

namespace vt {

ChipSelector::ChipSelector(QWidget* parent) : QWidget(parent)
{
    flow_ = new FlowLayout(this, 8);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

ChipSelector::ChipSelector(Options options, const QString& current, QWidget* parent) : ChipSelector(parent)
{
    current_ = current;
    setOptions(options);
}

void ChipSelector::setOptions(const Options& options)
{
    // Values are compared in order, so a reordered list counts as different and rebuilds the
    // chips.
    bool sameValues = options.size() == chips_.size();
    for (std::size_t i = 0; sameValues && i < options.size(); ++i)
        sameValues = chips_[i]->value() == options[i].first;
    if (sameValues) {
        for (std::size_t i = 0; i < options.size(); ++i) {
            if (chips_[i]->text() != options[i].second) {
                chips_[i]->setText(options[i].second);
                chips_[i]->updateGeometry();
            }
        }
        // Relabelled chips change width, so the flow is told to place them again.
        flow_->invalidate();
        refreshChecked();
        return;
    }
    // Deleting a child widget also takes it out of the layout that holds it.
    for (Chip* chip : chips_)
        delete chip;
    chips_.clear();
    for (const auto& [value, label] : options) {
        auto* chip = new Chip(value, label, this);
        // The selector filters the chip's keys so that Left and Right are handled in eventFilter.
        chip->installEventFilter(this);
        // The value is captured by copy; a click emits even when that chip is already selected.
        connect(chip, &QAbstractButton::clicked, this, [this, value] { Q_EMIT chosen(value); });
        flow_->addWidget(chip);
        chips_.push_back(chip);
    }
    refreshChecked();
    updateGeometry();
}

void ChipSelector::setCurrent(const QString& value)
{
    current_ = value;
    refreshChecked();
}

void ChipSelector::refreshChecked()
{
    bool found = false;
    for (Chip* chip : chips_) {
        // Only the first chip carrying the current value is selected, so duplicate values never
        // light up twice.
        const bool selected = !found && chip->value() == current_;
        found = found || selected;
        chip->setChecked(selected);
    }
}

Chip* ChipSelector::selectedChip() const
{
    for (Chip* chip : chips_)
        if (chip->isChecked())
            return chip;
    return nullptr;
}

int ChipSelector::heightForWidth(int width) const { return flow_->heightForWidth(width); }

bool ChipSelector::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Right gives +1, Left -1, any other key 0.
        const int step = key->key() == Qt::Key_Right ? 1 : key->key() == Qt::Key_Left ? -1 : 0;
        const auto at = std::find(chips_.begin(), chips_.end(), watched);
        if (step != 0 && at != chips_.end()) {
            // At either end the index falls outside the list: the focus stays put, yet the key is
            // still consumed so it does not reach the chip.
            const auto index = (at - chips_.begin()) + step;
            if (index >= 0 && index < std::ssize(chips_))
                chips_[std::size_t(index)]->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vt
