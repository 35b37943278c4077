/*
 * Builds the editor's cover page as one widget: a large heading, then the statute notice and the
 * form's header block side by side, then a grid of the six cover items. The boxes come from the
 * caller's two factories, which create each box with the sheet as its parent. This lets the editor
 * register every box itself while the sheet only places it. The two name pickers are created here,
 * and the editor reaches them through cityName() and levelName().
 */
#include "entry/CoverSheet.h"

#include "common/TButtonBox.h"
#include "common/TNumberEdit.h"
#include "entry/CoverValidation.h"
#include "entry/TKvValidEdit.h"
#include "entry/TableSheet.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tq::gui {

CoverSheet::CoverSheet(const NumberBoxFactory &numberBox, const TextBoxFactory &textBox, QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 4, 8, 8);
    // The heading is bold and 7 points larger than the default font.
    outer->addWidget(TableSheet::heading(QStringLiteral("2009年度  基层以上工会调查表"), 7, this));

    // As on the paper form: the statute notice on the left, the form's header
    // block on the right, the cover's items below them.
    auto *top = new QHBoxLayout;
    auto *statute = new QLabel(QStringLiteral("根据《中华人民共和国统计法》的规定，本表所填报的资料，"
                                              "仅供统计之用。各填报单位必须依法如实填报，"
                                              "不得虚报、瞒报、拒报、迟报，不得伪造、篡改。"),
                               this);
    statute->setWordWrap(true);
    // The fixed width makes the long notice wrap into a block rather than stretch across the page.
    statute->setFixedWidth(300);
    statute->setFrameShape(QFrame::StyledPanel);
    statute->setMargin(8);
    statute->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    top->addWidget(statute, 0, Qt::AlignTop);
    top->addStretch(1);
    auto *header = new QLabel(QStringLiteral("表　　号：NB-TQ\n制表机关：vezaroz\n批准机关：国家统计局\n"
                                             "批准文号：国统制[2009]34 号\n有效期至：2011年7月1日"),
                              this);
    header->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    top->addWidget(header, 0, Qt::AlignTop);
    outer->addLayout(top);
    outer->addSpacing(12);

    auto *form = new QGridLayout;
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(12);
    // Columns 0 and 4 take all spare width, so the labels and boxes stay centred however wide the
    // page is.
    form->setColumnStretch(0, 1);
    form->setColumnStretch(4, 1);
    int r = 0;
    // Codes take column 2 with their names beside them in column 3; texts
    // take both.
    const auto addRow = [&](const QString &label, QWidget *box, QWidget *extra = nullptr) {
        auto *l = new QLabel(label, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        form->addWidget(l, r, 1);
        if (extra) {
            form->addWidget(box, r, 2);
            form->addWidget(extra, r, 3);
        } else {
            // A box with no partner spans both box columns, left-aligned. This lets the wide name
            // box run under the picker column.
            form->addWidget(box, r, 2, 1, 2, Qt::AlignLeft);
        }
        ++r;
    };
    const auto buttonBox = [&](TButtonBox *&b, const char *name) {
        b = new TButtonBox(this);
        b->setObjectName(QString::fromLatin1(name));
        // Pickers are at least 300 wide, so long region names fit beside their codes.
        b->setMinimumWidth(300);
        return b;
    };
    // The cover's limits come with the record (RecordValues::limits); an empty
    // code box reads 1, an empty level box 10.
    TNumberEdit *c901 = numberBox(QStringLiteral("c901"), this);
    c901->setBlankValue(1);
    c901->setDisplay(TNumberEdit::Display::Plain);
    addRow(QStringLiteral("901. 本级工会编码："), c901);
    // The name box's length limit comes from CoverValidation and is passed to the factory as
    // maxChars.
    TKvValidEdit *c902 = textBox(QStringLiteral("c902"), entry::CoverValidation::kNameBytes, this);
    c902->setFixedWidth(440);
    addRow(QStringLiteral("902. 本级工会名称："), c902);
    TNumberEdit *c903 = numberBox(QStringLiteral("c903"), this);
    // The region code is shown with the six-digit display, unlike the plain code and level boxes.
    c903->setDisplay(TNumberEdit::Display::SixDigits);
    addRow(QStringLiteral("903. 本级工会所在地行政区划代码："), c903, buttonBox(m_cityName, "CityNameCtrl"));
    TNumberEdit *c904 = numberBox(QStringLiteral("c904"), this);
    c904->setBlankValue(10);
    c904->setDisplay(TNumberEdit::Display::Plain);
    addRow(QStringLiteral("904. 本级工会层次代码："), c904, buttonBox(m_levelName, "LevelName"));
    TKvValidEdit *c905 = textBox(QStringLiteral("c905"), entry::CoverValidation::kFillerBytes, this);
    c905->setFixedWidth(280);
    addRow(QStringLiteral("填 表 人："), c905);
    TKvValidEdit *c906 = textBox(QStringLiteral("c906"), entry::CoverValidation::kPhoneBytes, this);
    c906->setFixedWidth(280);
    addRow(QStringLiteral("联系电话："), c906);
    outer->addLayout(form);
    // The trailing stretch keeps the form at the top when the page is taller than its content.
    outer->addStretch(1);
}

} // namespace tq::gui
