/*
 * Lays out the export dialog: the format choice on the left takes the spare width, and a column of
 * two tool buttons sits on the right. 导出 accepts the dialog and 返回 rejects it. After exec the
 * choice stays readable through choice().
 */
#include "common/TdlgStatFileForm.h"

#include "common/CodeRangeBoxes.h"
#include "common/StatFormatChoice.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace tq::gui {

// The fixed-size hint asks the platform for a dialog the user cannot resize.
TdlgStatFileForm::TdlgStatFileForm(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("TdlgStatFileForm"));
    setWindowTitle(QStringLiteral("导出统计分析文件"));
    auto *layout = new QHBoxLayout(this);
    m_choice = new StatFormatChoice(false, this);
    layout->addWidget(m_choice, 1, Qt::AlignTop);
    auto *buttons = new QVBoxLayout;
    QToolButton *save = dialogButton(QStringLiteral("导  出"), QStringLiteral("tbSave"), this);
    QToolButton *back = dialogButton(QStringLiteral("返  回"), QStringLiteral("tbReturn"), this);
    buttons->addWidget(save);
    buttons->addWidget(back);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(save, &QToolButton::clicked, this, &QDialog::accept);
    connect(back, &QToolButton::clicked, this, &QDialog::reject);
}

} // namespace tq::gui
