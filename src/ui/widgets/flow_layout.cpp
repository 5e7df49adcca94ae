/*
 * Arranges widgets left to right and wraps them onto new lines when the width runs out. arrange is
 * the single routine behind both heightForWidth, which runs it without moving anything to learn
 * the height, and setGeometry, which places the items. It gathers each line before placing it, so
 * the line can be centred or, through fill, widened to the full width. The layout owns its items
 * and deletes the ones it still holds when destroyed.
 */
#include "ui/widgets/flow_layout.h"


#include <algorithm>

namespace vt {

FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(spacing);
}

FlowLayout::~FlowLayout()
{
    // takeAt removes an item from the list before handing it over, so only items still held are
    // deleted here.
    for (QLayoutItem* item : items_)
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.push_back(item); }

QLayoutItem* FlowLayout::itemAt(int index) const
{
    // Out-of-range indexes give nullptr, which QLayout uses to end its walk over the items.
    return index >= 0 && index < count() ? items_[std::size_t(index)] : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem* item = items_[std::size_t(index)];
    items_.erase(items_.begin() + index);
    return item;
}

int FlowLayout::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    // Runs arrange without applying it to get the content height at this width, then adds the
    // margins back.
    return arrange(QRect(0, 0, width - m.left() - m.right(), 0), false) + m.top() + m.bottom();
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* item : items_)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size.grownBy(m);
}

QSize FlowLayout::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : items_) {
        width += item->sizeHint().width() + spacing();
        height = std::max(height, item->sizeHint().height());
    }
    // The hint puts every item on one line; subtracting one spacing undoes the one added after the
    // last item, and max keeps an empty layout at width 0.
    return QSize(std::max(0, width - spacing()), height).grownBy(contentsMargins());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect.marginsRemoved(contentsMargins()), true);
}

namespace {

// Widens items of a line to share `room` as equally as their own widths allow:
// an item wider than the equal share keeps its width, the others get the rest
// in equal parts.
template <typename Placed>
void fill(std::vector<Placed>& line, int room)
{
    std::vector<int> widths;
    for (const Placed& placed : line)
        widths.push_back(placed.size.width());
    std::sort(widths.begin(), widths.end(), std::greater<>());
    int rest = room;
    int sharing = int(widths.size());
    for (const int w : widths) {
        // Stops once the widest remaining item fits in an equal share of what is left; wider ones
        // keep their width and drop out of the sharing.
        if (w * sharing <= rest)
            break;
        rest -= w;
        --sharing;
    }
    // Example: widths 200, 50, 30 in room 300: 200 × 3 > 300, so 200 keeps its width, rest 100,
    // sharing 2; 50 × 2 ≤ 100 stops; share 50, so the items become 200, 50, 50.
    const int share = sharing > 0 ? rest / sharing : 0;
    for (Placed& placed : line)
        placed.size.setWidth(std::max(placed.size.width(), share));
}

} // namespace

int FlowLayout::arrange(const QRect& rect, bool apply) const
{
    // Lines are gathered first so that a centred line knows its width.
    struct Placed {
        QLayoutItem* item;
        QSize size;
    };
    std::vector<Placed> line;
    int y = rect.y();
    int lineWidth = 0;
    int lineHeight = 0;
    const auto finishLine = [&] {
        // The room leaves out the gaps between items; a filled line is not centred, since it
        // already spans the width.
        if (filled_ && !line.empty())
            fill(line, rect.width() - spacing() * int(line.size() - 1));
        int x = rect.x() + (centred_ && !filled_ ? std::max(0, (rect.width() - lineWidth) / 2) : 0);
        for (const Placed& placed : line) {
            if (apply)
                placed.item->setGeometry(QRect(QPoint(x, y), placed.size));
            x += placed.size.width() + spacing();
        }
        line.clear();
    };
    for (QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // An item wider than the line is cut to the line's width, while the wrap test below still
        // uses its full hint.
        const QSize size(std::min(hint.width(), rect.width()), hint.height());
        // The first item of a line never wraps, so even an overlong item gets a line of its own.
        if (!line.empty() && lineWidth + spacing() + hint.width() > rect.width()) {
            finishLine();
            y += lineHeight + lineSpacing();
            lineWidth = 0;
            lineHeight = 0;
        }
        lineWidth += (line.empty() ? 0 : spacing()) + size.width();
        lineHeight = std::max(lineHeight, hint.height());
        line.push_back({item, size});
    }
    finishLine();
    // Height from the top to the bottom of the last line; with no visible items it is 0.
    return y + lineHeight - rect.y();
}

} // namespace vt
