#pragma once

#include <QDialog>

class QTableWidget;

namespace tq::db {
class Database;
}

namespace tq::gui {

// 导入记录: every import into the open database, newest first: when, which
// file under which label, records added, replaced and kept, and for a file
// not imported, why.
class TImportLogForm : public QDialog {
    Q_OBJECT
public:
    explicit TImportLogForm(db::Database &db, QWidget *parent = nullptr);
    QTableWidget *table() const { return m_table; }

private:
    QTableWidget *m_table;
};

} // namespace tq::gui
