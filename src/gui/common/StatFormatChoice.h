#pragma once

#include "exchange/StatFileExport.h"

#include <QWidget>
#include <optional>

class QCheckBox;
class QComboBox;

namespace tq::gui {

// Which kind of file a data list goes to, and whether a codebook goes with a
// file for statistics programs (the tick is open only for those).
class StatFormatChoice : public QWidget {
    Q_OBJECT
public:
    // `withWorkbook`: the list export's own workbook is the first choice.
    explicit StatFormatChoice(bool withWorkbook, QWidget *parent = nullptr);

    // None while the workbook is chosen.
    std::optional<exchange::StatFormat> format() const;
    bool gbk() const;
    bool codebook() const;

    QComboBox *formatBox() const { return m_format; }
    QCheckBox *codebookBox() const { return m_codebook; }

private:
    void formatChanged();

    QComboBox *m_format;
    QCheckBox *m_codebook;
};

} // namespace tq::gui
