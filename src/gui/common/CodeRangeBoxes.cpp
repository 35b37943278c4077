/*
 * Builds the pair of bound boxes used by the code-range dialogs and reads a range back from them.
 * It also makes the text buttons of the dialogs' button column. `create` returns the layout and
 * both boxes by value, and the caller adds `row` to its own layout. When the dialog is accepted,
 * the two boxes go to `resolve`, which parses them through `CodeRange::resolve` and writes a
 * raised upper bound back into the high box.
 */
#include "common/CodeRangeBoxes.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>

namespace tq::gui {

CodeRangeBoxes CodeRangeBoxes::create(QWidget *parent, QRadioButton *rangeChoice)
{
    CodeRangeBoxes b;
    b.row = new QHBoxLayout;
    b.low = new QLineEdit(parent);
    b.low->setObjectName(QStringLiteral("c901_1"));
    b.high = new QLineEdit(parent);
    b.high->setObjectName(QStringLiteral("c901_2"));
    b.row->addWidget(new QLabel(QStringLiteral("从"), parent));
    b.row->addWidget(b.low);
    b.row->addWidget(new QLabel(QStringLiteral("到"), parent));
    b.row->addWidget(b.high);
    b.row->addStretch(1);
    for (QLineEdit *e : {b.low, b.high}) {
        // The range and the length of 8 leave room for a sign and seven digits, as in "-9999999".
        // The validator is parented to its box, so it is deleted with it.
        e->setValidator(new QIntValidator(-9999999, 9999999, e));
        e->setMaxLength(8);
        e->setFixedWidth(90);
        // Any change of text, including one made from code, checks the range option. The
        // connection lasts only as long as `rangeChoice`.
        QObject::connect(e, &QLineEdit::textChanged, rangeChoice, [rangeChoice] { rangeChoice->setChecked(true); });
    }
    return b;
}

std::optional<CodeRange> CodeRangeBoxes::resolve(QLineEdit *low, QLineEdit *high)
{
    // `toLongLong` gives 0 for blank or non-numeric text, so a blank box reads as 0 and yields no
    // range.
    const auto range = CodeRange::resolve(low->text().trimmed().toLongLong(), high->text().trimmed().toLongLong());
    if (range && range->highRaised) {
        // Blocking the high box's signals keeps this write from triggering the connection that
        // checks the range option.
        const QSignalBlocker block(high);
        high->setText(QString::number(range->high));
    }
    return range;
}

QToolButton *dialogButton(const QString &caption, const QString &name, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumSize(80, 28);
    return b;
}

} // namespace tq::gui
