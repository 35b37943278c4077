/*
 * Builds a question window by hand: a label at a fixed spot and a bar of four push buttons. Each
 * button shows only when its bit is in the `buttons` mask, and each ends the dialog with its own
 * result code. layOut sizes the window from the label and the visible buttons, and runs again when
 * the window is shown. AskQuestion keeps the last window in a static guarded pointer and deletes
 * it before making the next one, so one question window lives at a time.
 */
#include "common/TQuestionDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <cmath>

namespace tq::gui {

namespace {
constexpr int kButtonWidth = 70;
// The bar's width when all four buttons are shown. layOut takes each hidden button's 70 pixels,
// plus the 4-pixel spacing, off this width.
constexpr int kBarWidth = 297; // four buttons with their gaps
constexpr int kBarHeight = 33;
} // namespace

TQuestionDlg::TQuestionDlg(const QString &text, int buttons, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TQuestionDlg"));
    setWindowTitle(QStringLiteral("提示信息"));
    m_label = new QLabel(text, this);
    m_label->setObjectName(QStringLiteral("lblQuestion"));
    m_label->setWordWrap(false);
    m_label->move(20, 20);
    m_bar = new QWidget(this);
    auto *row = new QHBoxLayout(m_bar);
    row->setContentsMargins(2, 2, 9, 2);
    row->setSpacing(4);
    const auto make = [&](const QString &caption, int bit, int result) {
        auto *b = new QPushButton(caption, m_bar);
        b->setFixedWidth(kButtonWidth);
        b->setVisible(buttons & bit);
        b->setAutoDefault(false);
        // The code passed to done() is what exec() returns. Turning off auto-default keeps a
        // button from becoming the default just because it has the focus.
        connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
        row->addWidget(b);
        return b;
    };
    m_yes = make(QStringLiteral("是"), 1, 6);
    m_yesAll = make(QStringLiteral("全都是"), 4, 10);
    m_no = make(QStringLiteral("否"), 2, 7);
    m_noAll = make(QStringLiteral("全都否"), 8, 9);
    // Questions here delete or overwrite: 否 is preselected wherever it is
    // offered, so Enter never destroys anything.
    for (QPushButton *b : {m_no, m_noAll, m_yes, m_yesAll}) {
        if (!b->isHidden()) {
            b->setDefault(true);
            b->setFocus();
            break;
        }
    }
    layOut();
}

QPushButton *TQuestionDlg::button(int bit) const
{
    switch (bit) {
    case 1:
        return m_yes;
    case 2:
        return m_no;
    case 4:
        return m_yesAll;
    case 8:
        return m_noAll;
    default:
        return nullptr;
    }
}

void TQuestionDlg::layOut()
{
    m_label->adjustSize();
    int barWidth = kBarWidth;
    for (QPushButton *b : {m_yes, m_yesAll, m_no, m_noAll}) {
        if (b->isHidden())
            barWidth -= kButtonWidth + 4;
    }
    int w = m_label->x() + m_label->width() + 25;
    // With only 是 and 否 shown, barWidth is 297 - 2 × 74 = 149, so the window is at least floor(1.5
    // × 149) = 223 wide; a wider label makes it wider.
    w = std::max(w, int(std::floor(1.5 * barWidth)));
    const int h = int(std::floor(1.5 * kBarHeight)) + m_label->y() + m_label->height();
    setFixedSize(w, h);
    // The bar sits in the window's bottom right corner, right-aligned under the label.
    m_bar->setGeometry(w - barWidth, h - kBarHeight, barWidth, kBarHeight);
}

void TQuestionDlg::showEvent(QShowEvent *event)
{
    layOut();
    QDialog::showEvent(event);
}

int AskQuestion(const QString &text, int buttons, QWidget *owner)
{
    // A QPointer becomes null when its dialog is destroyed, and deleting null does nothing, so the
    // first call and a window already freed both pass.
    static QPointer<TQuestionDlg> previous;
    delete previous;
    previous = new TQuestionDlg(text, buttons, owner);
    const int result = previous->exec();
    // Closing the window by other means than a button is a cancel.
    return result == QDialog::Rejected ? 2 : result;
}

} // namespace tq::gui
