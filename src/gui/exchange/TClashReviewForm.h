#pragma once

#include "exchange/ChangeReport.h"
#include "exchange/RecordDifference.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QSet>

#include <optional>

class QLabel;
class QPushButton;
class QTableWidget;

namespace tq::gui {

// 编号冲突的记录: the records of a report file whose codes are taken here,
// one row each (code, the name here and in the file, how many fields differ,
// identical or not), the differing fields of the selected one side by side,
// and for each record or all of them: keep ours or take the file's. Closing
// the window, or "不导入", refuses the file as before.
class TClashReviewForm : public QDialog {
    Q_OBJECT
public:
    TClashReviewForm(const QString &file, const QList<exchange::ChangedRecord> &records,
                     QHash<QString, exchange::ChangeReport::Place> places, QWidget *parent = nullptr);

    // After the window closed: the codes whose record the file replaces, or
    // nullopt when the file is refused.
    std::optional<QSet<qint64>> choices() const;
    // The codes ticked now.
    QSet<qint64> taken() const;

    void keepAll();
    void takeAll();
    void selectRecord(int row);

    QTableWidget *recordTable() const { return m_records; }
    QTableWidget *fieldTable() const { return m_fields; }
    QPushButton *keepAllButton() const { return m_keepAll; }
    QPushButton *takeAllButton() const { return m_takeAll; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *refuseButton() const { return m_refuse; }

protected:
    // Space on a record takes the file's record or keeps the one here.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setAll(bool take);

    QList<exchange::ChangedRecord> m_list;
    QHash<QString, exchange::ChangeReport::Place> m_places;
    QTableWidget *m_records;
    QTableWidget *m_fields;
    QPushButton *m_keepAll;
    QPushButton *m_takeAll;
    QPushButton *m_ok;
    QPushButton *m_refuse;
};

} // namespace tq::gui
