/*
 * Walks the per-page box lists from the keyboard. Page changes and the save at the end go through
 * the Pages callbacks, so the editor's page checks apply to every step.
 */
#include "entry/BoxWalker.h"

#include <QKeyEvent>
#include <QWidget>

#include <algorithm>

namespace tq::gui {

void BoxWalker::focusFirst() const
{
    for (QWidget *w : m_boxes[std::size_t(m_pages.current())]) {
        if (w->isEnabled()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void BoxWalker::walk(QWidget *from, bool back)
{
    const int pages = m_pages.count();
    const int step = back ? -1 : 1;
    // At most pages + 1 turns, so a walk over pages with no open box ends instead of circling
    // forever.
    for (int turn = 0; turn <= pages; ++turn) {
        const int page = m_pages.current();
        const auto &order = m_boxes[std::size_t(page)];
        const int count = int(order.size());
        const auto at = std::find(order.begin(), order.end(), from);
        // When `from` is not on this page (or is null), the search starts at the page's first box,
        // or at its last box going back. Otherwise it starts next to `from`.
        for (int i = at == order.end() ? (back ? count - 1 : 0) : int(at - order.begin()) + step; i >= 0 && i < count;
             i += step) {
            if (order[std::size_t(i)]->isEnabled()) {
                order[std::size_t(i)]->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
                return;
            }
        }
        // Going forward, the walk does not wrap past the last page; it hands over to pastLastBox.
        if (!back && page == pages - 1) {
            m_pages.pastLastBox();
            return;
        }
        // Going back from page 0 wraps to the last page. A refused change ends the walk, so the
        // focus stays where it was.
        if (!m_pages.change(back ? (page == 0 ? pages - 1 : page - 1) : page + 1))
            return;
        from = nullptr;
    }
}

bool BoxWalker::keyPressed(QWidget *box, const QKeyEvent &key)
{
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter || key.key() == Qt::Key_Down) {
        walk(box, false);
        return true;
    }
    if (key.key() == Qt::Key_Up) {
        walk(box, true);
        return true;
    }
    return false;
}

} // namespace tq::gui
