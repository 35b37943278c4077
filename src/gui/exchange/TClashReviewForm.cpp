/*
 * Lists the records of one file whose codes clash with existing records, one row each, with a tick
 * meaning "take the file's record"; under them, the differing fields of the current row. Identical
 * records show a tick that cannot be changed. Ticks are set per row by mouse or Space, or all at
 * once by two buttons. After exec(), choices() gives the ticked codes if the dialog was accepted,
 * otherwise no value. Table rows keep the order of m_list, and selectRecord and taken rely on that
 * when they index the list by row.
 */
#include "exchange/TClashReviewForm.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tq::gui {

namespace {

// A null value shows as empty text, so in the field grid a null and an empty string look the same.
QString shownValue(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

// The flags leave out ItemIsEditable, so both grids are read-only; the table that receives the
// item through setItem owns it.
QTableWidgetItem *cell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

} // namespace

TClashReviewForm::TClashReviewForm(const QString &file, const QList<exchange::ChangedRecord> &records,
                                   QHash<QString, exchange::ChangeReport::Place> places, QWidget *parent)
    : QDialog(parent), m_list(records), m_places(std::move(places))
{
    setObjectName(QStringLiteral("TClashReviewForm"));
    setWindowTitle(QStringLiteral("编号冲突的记录"));
    // Used only in the caption; with 5 clashes of which 2 are identical, it reads 5 records and 2
    // unchanged.
    qsizetype identical = 0;
    for (const auto &r : records)
        identical += r.identical() ? 1 : 0;

    auto *layout = new QVBoxLayout(this);
    auto *caption = new QLabel(QStringLiteral("文件【%1】中有 %2 个记录的编号与现有的记录相同，其中 %3 "
                                              "个记录完全相同，不会改动。请选择保留现有的记录，还是采用文件中的记录：")
                                   .arg(QDir::toNativeSeparators(file))
                                   .arg(records.size())
                                   .arg(identical),
                               this);
    caption->setWordWrap(true);
    layout->addWidget(caption);

    auto *split = new QSplitter(Qt::Vertical, this);
    // Column 0 holds the tick. Row n is records[n], which taken() and selectRecord() depend on.
    m_records = new QTableWidget(int(records.size()), 6, split);
    m_records->setObjectName(QStringLiteral("grdRecords"));
    m_records->setHorizontalHeaderLabels({QStringLiteral("采用文件中的"), QStringLiteral("编码"),
                                          QStringLiteral("现有的名称"), QStringLiteral("文件中的名称"),
                                          QStringLiteral("不同的字段"), QStringLiteral("是否相同")});
    m_records->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_records->setSelectionMode(QAbstractItemView::SingleSelection);
    m_records->verticalHeader()->hide();
    for (int row = 0; row < records.size(); ++row) {
        const exchange::ChangedRecord &r = records.at(row);
        auto *take = new QTableWidgetItem;
        // An identical record's tick is neither enabled nor checkable, so no click, Space or
        // all-button can set it, and taken() never returns its code.
        take->setFlags(r.identical() ? Qt::ItemIsSelectable
                                     : Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // Every row starts unchecked, so importing without touching anything keeps every existing
        // record.
        take->setCheckState(Qt::Unchecked);
        m_records->setItem(row, 0, take);
        m_records->setItem(row, 1, cell(QString::number(r.code)));
        m_records->setItem(row, 2, cell(r.nameBefore));
        m_records->setItem(row, 3, cell(r.nameAfter));
        m_records->setItem(row, 4, cell(QString::number(r.fields.size())));
        m_records->setItem(row, 5, cell(r.identical() ? QStringLiteral("相同") : QStringLiteral("不同")));
    }
    m_records->resizeColumnsToContents();
    m_records->horizontalHeader()->setStretchLastSection(true);

    // Starts empty; selectRecord fills it for whichever record row is current.
    m_fields = new QTableWidget(0, 4, split);
    m_fields->setObjectName(QStringLiteral("grdFields"));
    m_fields->setHorizontalHeaderLabels(
        {QStringLiteral("指标"), QStringLiteral("字段"), QStringLiteral("现有的值"), QStringLiteral("文件中的值")});
    m_fields->verticalHeader()->hide();
    m_fields->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(split, 1);

    auto *buttons = new QHBoxLayout;
    m_keepAll = new QPushButton(QStringLiteral("全部保留现有的"), this);
    m_keepAll->setObjectName(QStringLiteral("btnKeepAll"));
    m_takeAll = new QPushButton(QStringLiteral("全部采用文件中的"), this);
    m_takeAll->setObjectName(QStringLiteral("btnTakeAll"));
    m_ok = new QPushButton(QStringLiteral("导  入"), this);
    m_ok->setObjectName(QStringLiteral("btnOk"));
    m_refuse = new QPushButton(QStringLiteral("不导入"), this);
    m_refuse->setObjectName(QStringLiteral("btnRefuse"));
    // Refusing is the default button, so Enter imports nothing unless another button has focus.
    m_refuse->setDefault(true);
    buttons->addWidget(m_keepAll);
    buttons->addWidget(m_takeAll);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_refuse);
    layout->addLayout(buttons);

    connect(m_keepAll, &QPushButton::clicked, this, &TClashReviewForm::keepAll);
    connect(m_takeAll, &QPushButton::clicked, this, &TClashReviewForm::takeAll);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_refuse, &QPushButton::clicked, this, &QDialog::reject);
    // Only the new current row, the first argument of the signal, is used.
    connect(m_records, &QTableWidget::currentCellChanged, this, [this](int row) { selectRecord(row); });
    // From the keyboard: the arrows go from record to record, Space takes
    // the file's record or keeps the one here.
    m_records->installEventFilter(this);
    // Tab goes on to the buttons, as in every other dialog, not from cell to cell.
    m_records->setTabKeyNavigation(false);
    m_fields->setTabKeyNavigation(false);
    // Making row 0 current emits currentCellChanged, which fills the field grid at once; an empty
    // list has no row 0 to select.
    if (!records.isEmpty())
        m_records->setCurrentCell(0, 1);
    resize(900, 560);
}

bool TClashReviewForm::eventFilter(QObject *watched, QEvent *event)
{
    // Only Space without modifiers is intercepted; arrows and every other key reach the table as
    // usual.
    if (watched == m_records && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space &&
        static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier) {
        QTableWidgetItem *take = m_records->item(m_records->currentRow(), 0);
        if (take && (take->flags() & Qt::ItemIsUserCheckable))
            take->setCheckState(take->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        // Space is consumed even on an identical row, so the table never handles it itself.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TClashReviewForm::selectRecord(int row)
{
    // Cleared first, so a row outside the list, such as -1 when there is no current cell, leaves
    // the field grid empty.
    m_fields->setRowCount(0);
    if (row < 0 || row >= m_list.size())
        return;
    const auto &fields = m_list.at(row).fields;
    m_fields->setRowCount(int(fields.size()));
    for (int i = 0; i < fields.size(); ++i) {
        const exchange::FieldChange &f = fields.at(i);
        // Captions are looked up by the lower-cased field name; a field with no entry in m_places
        // gets the caption of a default-constructed Place.
        m_fields->setItem(i, 0, cell(m_places.value(f.field.toLower()).caption));
        m_fields->setItem(i, 1, cell(f.field));
        m_fields->setItem(i, 2, cell(shownValue(f.before)));
        m_fields->setItem(i, 3, cell(shownValue(f.after)));
    }
    m_fields->resizeColumnsToContents();
}

void TClashReviewForm::setAll(bool take)
{
    // Only checkable rows are changed, so identical records stay unchecked whichever button is
    // pressed.
    for (int row = 0; row < m_records->rowCount(); ++row)
        if (m_records->item(row, 0)->flags() & Qt::ItemIsUserCheckable)
            m_records->item(row, 0)->setCheckState(take ? Qt::Checked : Qt::Unchecked);
}

void TClashReviewForm::keepAll()
{
    setAll(false);
}

void TClashReviewForm::takeAll()
{
    setAll(true);
}

// Reads each row's tick and maps the row index straight back to m_list, so the record table must
// not be sorted or reordered.
QSet<qint64> TClashReviewForm::taken() const
{
    QSet<qint64> codes;
    for (int row = 0; row < m_records->rowCount(); ++row)
        if (m_records->item(row, 0)->checkState() == Qt::Checked)
            codes.insert(m_list.at(row).code);
    return codes;
}

// No value means the whole file is refused (the refuse button, Escape or closing the window); an
// empty set means import while keeping every existing record.
std::optional<QSet<qint64>> TClashReviewForm::choices() const
{
    if (result() != QDialog::Accepted)
        return std::nullopt;
    return taken();
}

} // namespace tq::gui
