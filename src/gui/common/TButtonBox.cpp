/*
 * Combines a read-only line edit and a tool button into one box. The button's click and the line's
 * text changes are forwarded as the box's own signals. `text` and `setText` pass straight through
 * to the line, so pickers work only with the box.
 */
#include "common/TButtonBox.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace tq::gui {

TButtonBox::TButtonBox(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_line = new QLineEdit(this);
    m_line->setReadOnly(true);
    m_line->setFocusPolicy(Qt::NoFocus);
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("button"));
    m_button->setText(QStringLiteral("…"));
    m_button->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_line, 1);
    layout->addWidget(m_button);
    setFocusPolicy(Qt::NoFocus);
    connect(m_button, &QToolButton::clicked, this, &TButtonBox::buttonClicked);
    // `setText` from code also emits `textChanged`, since the line's own signal fires on changes
    // made from code.
    connect(m_line, &QLineEdit::textChanged, this, &TButtonBox::textChanged);
}

QString TButtonBox::text() const
{
    return m_line->text();
}

void TButtonBox::setText(const QString &text)
{
    m_line->setText(text);
}

} // namespace tq::gui
