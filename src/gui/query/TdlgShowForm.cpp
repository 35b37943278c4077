/*
 * Lets the user choose which fields the result list shows. The chooser fields are loaded from the
 * session's database, and each field becomes a check box: on the cover page when its pageId is 0,
 * otherwise on a tab named after its sheet. Each box's tag holds the field id, and it starts
 * ticked when the field is visible. Saving collects the ids of the ticked boxes, stores them, runs
 * the rebuild callback, reports the save and disables the save button.
 */
#include "query/TdlgShowForm.h"

#include "app/CommandRunner.h"
#include "app/Session.h"
#include "common/CodeRangeBoxes.h"
#include "common/Interaction.h"
#include "query/ColumnChooser.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QMap>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tq::gui {

namespace {

// The width of one check box column; each page holds two columns side by side.
constexpr int kBoxWidth = 438;
constexpr int kBoxHeight = 35;
constexpr int kRowStep = 30;

// A page whose check boxes stand in two columns, scrolled when the page holds
// more fields than the window shows.
struct Page {
    QWidget *canvas = nullptr;
    int count = 0;
};

// The scroll area does not resize the canvas, so the canvas size set after all boxes are placed
// decides when scroll bars appear.
Page addPage(QTabWidget *pages, const QString &caption)
{
    auto *scroll = new QScrollArea(pages);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *canvas = new QWidget(scroll);
    scroll->setWidget(canvas);
    scroll->setWidgetResizable(false);
    pages->addTab(scroll, caption);
    return {canvas, 0};
}

} // namespace

TdlgShowForm::TdlgShowForm(Session &session, Interaction &ui, std::function<void()> rebuildList, QWidget *parent)
    : QDialog(parent), m_session(session), m_ui(ui), m_rebuild(std::move(rebuildList))
{
    setObjectName(QStringLiteral("TdlgShowForm"));
    setWindowTitle(QStringLiteral("自定义列表项"));
    auto *layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(m_pages, 1);
    auto *buttons = new QHBoxLayout;
    m_tbSave = dialogButton(QStringLiteral("确  定"), QStringLiteral("tbSave"), this);
    m_tbReturn = dialogButton(QStringLiteral("关  闭"), QStringLiteral("tbReturn"), this);
    buttons->addStretch(1);
    buttons->addWidget(m_tbSave);
    buttons->addWidget(m_tbReturn);
    layout->addLayout(buttons);
    connect(m_tbSave, &QToolButton::clicked, this, &TdlgShowForm::tbSaveClick);
    connect(m_tbReturn, &QToolButton::clicked, this, &QDialog::reject);

    std::vector<query::ChooserField> fields;
    runCommand(m_ui, [&] { fields = query::ColumnChooser::load(m_session.db()); });
    // The cover's page is there from the start; each table's page comes with
    // its first field.
    QMap<int, Page> pages;
    pages.insert(0, addPage(m_pages, QStringLiteral("封面")));
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    int tallest = 0;
    for (const query::ChooserField &f : fields) {
        if (!pages.contains(f.pageId))
            pages.insert(f.pageId, addPage(m_pages, f.sheetName));
        Page &page = pages[f.pageId];
        auto *box = new QCheckBox(f.fieldName + QStringLiteral("--") + f.hint, page.canvas);
        box->setObjectName(f.fieldName);
        box->setProperty("tag", f.id);
        box->setFont(font);
        // Box i goes in column i % 2 and row i / 2. For example, i = 3 gives x = 4 + 438 = 442 and
        // y = 6 + 30 = 36.
        const int i = page.count++;
        box->setGeometry(4 + (i % 2 ? kBoxWidth : 0), 6 + kRowStep * (i / 2), kBoxWidth, kBoxHeight);
        box->setChecked(f.visible);
        m_boxes << box;
        // The bottom edge of the lowest box on any page. Every page's canvas gets this height, so
        // short pages are as tall as the longest one.
        tallest = std::max(tallest, 6 + kRowStep * (i / 2) + kBoxHeight);
    }
    for (const Page &p : pages)
        p.canvas->resize(8 + 2 * kBoxWidth, std::max(tallest, 100));
    // The window is capped at 640 pixels high. If tallest is 1000, the window is 640 high and the
    // pages scroll.
    resize(2 * kBoxWidth + 60, std::min(tallest + 110, 640));
}

// Matches on the field name stored as the object name, ignoring case. The first match wins, and
// nullptr is returned when nothing matches.
QCheckBox *TdlgShowForm::box(const QString &fieldName) const
{
    for (QCheckBox *b : m_boxes) {
        if (b->objectName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return b;
    }
    return nullptr;
}

void TdlgShowForm::tbSaveClick()
{
    QList<int> ids;
    for (const QCheckBox *b : m_boxes) {
        if (b->isChecked())
            ids << b->property("tag").toInt();
    }
    // If the save command fails, nothing is rebuilt, no message is shown and the save button stays
    // enabled.
    if (!runCommand(m_ui, [&] { query::ColumnChooser::save(m_session.db(), ids); }))
        return;
    if (m_rebuild)
        m_rebuild();
    m_ui.message(query::ColumnChooser::savedMessage());
    m_tbSave->setEnabled(false); // one save per opening
}

} // namespace tq::gui
