/*
 * A small dialog that turns two number comparisons, joined by a connective, into a code-range
 * search condition. Each comparison is an operator box filled from a code menu plus a number box,
 * and the connective box in the middle carries its code in its tag. The find button passes all
 * three parts to SearchConditions::codeRange. A refusal is shown to the user; otherwise the
 * finished condition goes to the `found` hook and the dialog stays open. The return button rejects
 * the dialog.
 */
#include "query/TdlgSearchForm.h"

#include "common/CodeMenu.h"
#include "common/CodeRangeBoxes.h"
#include "common/Interaction.h"
#include "common/TButtonBox.h"
#include "common/TNumberEdit.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace tq::gui {

namespace {

// The box starts on the list's first entry, with its code as the tag and its name as the text, so
// the list must not be empty. The menu lambda captures `list` by reference, so that list has to
// outlive the box.
TButtonBox *choiceBox(const QString &name, const CodeList &list, QWidget *parent)
{
    auto *box = new TButtonBox(parent);
    box->setObjectName(name);
    box->setFixedWidth(72);
    box->setTag(list.first().code);
    box->setText(list.first().name);
    QObject::connect(box, &TButtonBox::buttonClicked, box, [box, &list] { ShowCodeMenuPlain(box, list); });
    return box;
}

} // namespace

TdlgSearchForm::TdlgSearchForm(Interaction &ui, QueryHooks hooks, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_ui(ui), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("TdlgSearchForm"));
    setWindowTitle(QStringLiteral("查询数据"));
    auto *layout = new QHBoxLayout(this);
    auto *box = new QGroupBox(QStringLiteral("编号范围"), this);
    auto *row = new QHBoxLayout(box);
    m_lc1 = choiceBox(QStringLiteral("lc1"), query::SearchConditions::operators(), box);
    m_number1 = queryNumberBox(QStringLiteral("number1"), box);
    m_lc2 = choiceBox(QStringLiteral("lc2"), query::SearchConditions::connectives(), box);
    m_lc3 = choiceBox(QStringLiteral("lc3"), query::SearchConditions::operators(), box);
    m_number2 = queryNumberBox(QStringLiteral("number2"), box);
    for (QWidget *w : std::initializer_list<QWidget *>{m_lc1, m_number1, m_lc2, m_lc3, m_number2})
        row->addWidget(w);
    layout->addWidget(box, 1);

    auto *buttons = new QVBoxLayout;
    m_tbSum = dialogButton(QStringLiteral("查  找"), QStringLiteral("tbSum"), this);
    m_tbReturn = dialogButton(QStringLiteral("返  回"), QStringLiteral("tbReturn"), this);
    buttons->addWidget(m_tbSum);
    buttons->addWidget(m_tbReturn);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(m_tbSum, &QToolButton::clicked, this, &TdlgSearchForm::tbSumClick);
    connect(m_tbReturn, &QToolButton::clicked, this, &QDialog::reject);
    // The fixed size together with the fixed-size window hint keeps the dialog at its laid-out
    // size.
    setFixedSize(sizeHint());
}

void TdlgSearchForm::tbSumClick()
{
    // The middle box's tag is the connective's code; each side pairs an operator box with the
    // number typed beside it.
    const query::ConditionOutcome out = query::SearchConditions::codeRange(
        comparisonOf(m_lc1, m_number1), int(m_lc2->tag()), comparisonOf(m_lc3, m_number2));
    // When the range is refused, no condition is sent, and focus goes back to the first number.
    if (!out.ok()) {
        m_ui.message(out.refusal);
        m_number1->setFocus();
        return;
    }
    // The dialog is not closed here; whatever `found` does decides what happens next.
    m_hooks.found(out.condition);
}

} // namespace tq::gui
