#pragma once

#include <QDialog>

namespace tq::gui {

class StatFormatChoice;

// 导出统计分析文件: the kind of file for statistics programs a list of
// records goes to, and whether a codebook goes with it.
class TdlgStatFileForm : public QDialog {
    Q_OBJECT
public:
    explicit TdlgStatFileForm(QWidget *parent = nullptr);

    StatFormatChoice *choice() const { return m_choice; }

private:
    StatFormatChoice *m_choice;
};

} // namespace tq::gui
