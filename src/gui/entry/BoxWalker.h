#pragma once

#include <functional>
#include <utility>
#include <vector>

class QKeyEvent;
class QWidget;

namespace tq::gui {

// The record editor's walk from the keyboard. Each page keeps its boxes in
// the order the keyboard visits them; Enter and Down move to the next open
// box, Up to the previous one. Past a page's last open box the walk goes on
// to the next page, skipping pages where nothing is open for this record, and
// past the last page it saves; going back, it goes round from the cover to
// the last page.
class BoxWalker {
public:
    // What the walker asks of the editor's pages.
    struct Pages {
        std::function<int()> count;
        std::function<int()> current;
        // The page change with its checks; false keeps the current page.
        std::function<bool(int)> change;
        // Enter past the last open box of the last page.
        std::function<void()> pastLastBox;
    };

    explicit BoxWalker(Pages pages) : m_pages(std::move(pages)) {}

    void setPageCount(int pages) { m_boxes.resize(std::size_t(pages)); }
    void add(int page, QWidget *box) { m_boxes[std::size_t(page)].push_back(box); }
    const std::vector<QWidget *> &boxes(int page) const { return m_boxes[std::size_t(page)]; }
    const std::vector<std::vector<QWidget *>> &allBoxes() const { return m_boxes; }

    // The focus to the current page's first open box.
    void focusFirst() const;
    // Moves on from `from` (from the page's start, or its end going back, when
    // null) to the next open box.
    void walk(QWidget *from, bool back);
    // A key pressed in `box` without Ctrl or Alt: true when it was Enter, Down
    // or Up and the walk took it.
    bool keyPressed(QWidget *box, const QKeyEvent &key);

private:
    Pages m_pages;
    std::vector<std::vector<QWidget *>> m_boxes;
};

} // namespace tq::gui
