/*
 * A combo box of export formats, with a codebook tick box below it. Each item's data is a
 * two-element list: the format number (or `kWorkbook`) and a GBK flag. `format` and `gbk` read
 * those elements back from the current item. `formatChanged` enables the tick box only for a
 * statistics format, and runs once at construction and on each change of index.
 */
#include "common/StatFormatChoice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QVBoxLayout>

namespace tq::gui {

namespace {
// The item data: the format (-1 for the workbook), and 1 for GBK.
constexpr int kWorkbook = -1;
} // namespace

StatFormatChoice::StatFormatChoice(bool withWorkbook, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *row = new QFormLayout;
    m_format = new QComboBox(this);
    m_format->setObjectName(QStringLiteral("cbFormat"));
    if (withWorkbook)
        m_format->addItem(QStringLiteral("Excel 工作簿 (*.xlsx)"), QList<QVariant>{kWorkbook, 0});
    m_format->addItem(QStringLiteral("SPSS 数据文件 (*.sav)"), QList<QVariant>{int(exchange::StatFormat::Sav), 0});
    m_format->addItem(QStringLiteral("Stata 数据文件 (*.dta)"), QList<QVariant>{int(exchange::StatFormat::Dta), 0});
    m_format->addItem(QStringLiteral("CSV 文本，UTF-8 (*.csv)"), QList<QVariant>{int(exchange::StatFormat::Csv), 0});
    // Both CSV items carry the same format; only the second element, 1 here, marks GBK.
    m_format->addItem(QStringLiteral("CSV 文本，GBK (*.csv)"), QList<QVariant>{int(exchange::StatFormat::Csv), 1});
    row->addRow(QStringLiteral("导出格式："), m_format);
    layout->addLayout(row);
    m_codebook = new QCheckBox(QStringLiteral("同时导出变量说明工作簿"), this);
    m_codebook->setObjectName(QStringLiteral("cbCodebook"));
    layout->addWidget(m_codebook);
    connect(m_format, &QComboBox::currentIndexChanged, this, &StatFormatChoice::formatChanged);
    // Brings the tick box in line with the first item; with the workbook first, the tick starts
    // disabled.
    formatChanged();
}

std::optional<exchange::StatFormat> StatFormatChoice::format() const
{
    const int f = m_format->currentData().toList().value(0).toInt();
    if (f == kWorkbook)
        return std::nullopt;
    return exchange::StatFormat(f);
}

bool StatFormatChoice::gbk() const
{
    return m_format->currentData().toList().value(1).toInt() == 1;
}

bool StatFormatChoice::codebook() const
{
    // A tick left checked while disabled is ignored, because the workbook choice gives no format.
    return format() && m_codebook->isChecked();
}

void StatFormatChoice::formatChanged()
{
    m_codebook->setEnabled(format().has_value());
}

} // namespace tq::gui
