/*
 * Centres a screen's column at no more than a given width and wraps it in a transparent scroll
 * area that scrolls only vertically.
 */
#include "ui/widgets/content_width.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vt {

ContentWidth::ContentWidth(QWidget* child, int maxWidth, QWidget* parent) : QWidget(parent), child_(child)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 0, 20, 0);
    row->setSpacing(0);
    child->setMaximumWidth(maxWidth);
    row->addStretch(1);
    // With a stretch of 1000 against the two stretches of 1, the child takes nearly all the width
    // until it reaches maxWidth; the two stretches then split what is left equally, which centres
    // it.
    row->addWidget(child, 1000, Qt::AlignTop);
    row->addStretch(1);
}

QWidget* scrollingColumn(QWidget* content, int maxWidth, QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The holder follows the viewport's width, so the column re-centres on resize and only its
    // height can scroll.
    area->setWidgetResizable(true);
    area->setFocusPolicy(Qt::NoFocus);
    area->viewport()->setAutoFillBackground(false);
    auto* holder = new ContentWidth(content, maxWidth);
    area->setWidget(holder);
    // setWidget turns filling on; the scaffold's glow must show through.
    holder->setAutoFillBackground(false);
    return area;
}

} // namespace vt
