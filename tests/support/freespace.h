#pragma once
#include <QWidget>

// A widget of `page` that shares a pixel with `control`, other than the
// control itself and the frames it stands in; nullptr when it stands in
// free space. Only widgets that show on the page count.
inline QWidget* OverlappingWidget(QWidget* control, QWidget* page)
{
    const QRect onPage(control->mapTo(page, QPoint(0, 0)), control->size());
    for (QWidget* other : page->findChildren<QWidget*>()) {
        if (other == control || other->isAncestorOf(control) || !other->isVisibleTo(page))
            continue;
        const QRect otherOnPage(other->mapTo(page, QPoint(0, 0)), other->size());
        if (onPage.intersects(otherOnPage))
            return other;
    }
    return nullptr;
}
