/*
 * Builds the main window's commands from the static table kCommands. Each row gives one command's
 * caption, slot, icon, shortcut, enabling rule and its place in the menu bar, the side bar and the
 * record list's context menu. The constructor makes one QAction per row in table order, so
 * m_actions[i] always belongs to kCommands[i], and every other method relies on that shared index.
 * rowsIn picks the rows that have a place in one spot and sorts them by their order there; the
 * menu bar, context menu and side bar all reuse the same action objects this way. The constructor
 * must run before any other method, because they all index m_actions.
 */
#include "app/MainCommands.h"

#include "app/TMainForm.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace tq::gui {

namespace {

using T = TMainForm;
using G = SideGroup;
using M = MainMenu;

// Every command of the main window, one row each.
const MainCommand kCommands[] = {
    {.name = "actAddNew",
     .caption = u"添加新记录",
     .execute = &T::actAddNewExecute,
     .icon = QStyle::SP_FileIcon,
     .listKey = Qt::Key_Insert,
     .side = {G::Data, 1},
     .menu = {M::Records, 1},
     .context = {1}},
    {.name = "actModify",
     .caption = u"修改选中的记录",
     .execute = &T::actModifyExecute,
     .icon = QStyle::SP_FileDialogDetailedView,
     .enabling = Enabling::ListHasRows,
     .listKey = Qt::Key_Return,
     .side = {G::Data, 2, u"修改选中的\n记录"},
     .menu = {M::Records, 2},
     .context = {2}},
    {.name = "actDelete",
     .caption = u"删除记录",
     .execute = &T::actDeleteExecute,
     .icon = QStyle::SP_TrashIcon,
     .enabling = Enabling::ListHasRows,
     .listKey = Qt::Key_Delete,
     .side = {G::Data, 3},
     .menu = {M::Records, 3},
     .context = {3}},
    {.name = "actFastImport",
     .caption = u"数据导入",
     .execute = &T::actFastImportExecute,
     .icon = QStyle::SP_ArrowDown,
     .side = {G::Report, 1},
     .menu = {M::Exchange, 3, true}},
    {.name = "actMultiImport",
     .caption = u"数据批量导入",
     .execute = &T::actMultiImportExecute,
     .icon = QStyle::SP_FileDialogNewFolder,
     .side = {G::Report, 2, u"数据批量\n导入"}},
    {.name = "actImportLog",
     .caption = u"导入记录",
     .execute = &T::actImportLogExecute,
     .icon = QStyle::SP_FileDialogInfoView,
     .menu = {M::Exchange, 5, true}},
    {.name = "actCompare",
     .caption = u"比较两个数据文件",
     .execute = &T::actCompareExecute,
     .icon = QStyle::SP_FileDialogContentsView,
     .menu = {M::Exchange, 6}},
    {.name = "actImport",
     .caption = u"逐条导入",
     .execute = &T::actImportExecute,
     .icon = QStyle::SP_ArrowDown,
     .hidden = true,
     .side = {G::Data, 10},
     .menu = {M::Exchange, 4}},
    {.name = "actExport",
     .caption = u"数据上报",
     .execute = &T::actExportExecute,
     .icon = QStyle::SP_ArrowUp,
     .side = {G::Report, 3},
     .menu = {M::Exchange, 2}},
    {.name = "actBackup",
     .caption = u"数据备份",
     .execute = &T::actBackupExecute,
     .icon = QStyle::SP_DriveFDIcon,
     .side = {G::Report, 4},
     .menu = {M::Exchange, 1}},
    {.name = "actCompress",
     .caption = u"压缩数据库文件",
     .execute = &T::actCompressExecute,
     .icon = QStyle::SP_DriveHDIcon,
     .side = {G::Tools, 4, u"压缩数据库\n文件"},
     .menu = {M::Tools, 3}},
    {.name = "actOpenDB",
     .caption = u"打开其它数据库",
     .execute = &T::actOpenDBExecute,
     .icon = QStyle::SP_DialogOpenButton,
     .side = {G::Tools, 1, u"打开其它\n数据库"},
     .menu = {M::File, 1}},
    {.name = "actOpenDefault",
     .caption = u"打开默认数据库",
     .execute = &T::actOpenDefaultExecute,
     .icon = QStyle::SP_DirHomeIcon,
     .side = {G::Tools, 2, u"打开默认\n数据库"},
     .menu = {M::File, 2}},
    {.name = "actLabel",
     .caption = u"修改数据库标识",
     .execute = &T::actLabelExecute,
     .icon = QStyle::SP_FileDialogInfoView,
     .side = {G::Tools, 3, u"修改数据库\n标识"},
     .menu = {M::Tools, 1}},
    {.name = "actAbout", .caption = u"关于", .execute = &T::actAboutExecute, .menu = {M::Bar, 1}},
    {.name = "actOptions",
     .caption = u"参数设置",
     .execute = &T::actOptionsExecute,
     .icon = QStyle::SP_ComputerIcon,
     .side = {G::Tools, 5},
     .menu = {M::Tools, 2}},
    {.name = "actCheck",
     .caption = u"检查数据的逻辑",
     .execute = &T::actCheckExecute,
     .icon = QStyle::SP_DialogApplyButton,
     .side = {G::Data, 4, u"检查数据的\n逻辑"},
     .menu = {M::Check, 2}},
    {.name = "actCheckSelected",
     .caption = u"检查选中数据的逻辑",
     .execute = &T::actCheckSelectedExecute,
     .icon = QStyle::SP_DialogYesButton,
     .menu = {M::Check, 1},
     .context = {6, true}},
    {.name = "actQualityOverview",
     .caption = u"数据质量概览",
     .execute = &T::actQualityOverviewExecute,
     .icon = QStyle::SP_FileDialogInfoView,
     .side = {G::Data, 5, u"数据质量\n概览"},
     .menu = {M::Check, 3}},
    {.name = "actSum",
     .caption = u"数据汇总",
     .execute = &T::actSumExecute,
     .icon = QStyle::SP_FileDialogListView,
     .side = {G::Data, 7},
     .menu = {M::Process, 2}},
    {.name = "actGroup",
     .caption = u"数据分组",
     .execute = &T::actGroupExecute,
     .icon = QStyle::SP_DirIcon,
     .side = {G::Data, 8},
     .menu = {M::Process, 1}},
    {.name = "actGroupImport",
     .caption = u"数据分组导入",
     .execute = &T::actGroupImportExecute,
     .icon = QStyle::SP_ArrowDown,
     .hidden = true,
     .side = {G::Report, 5, u"数据分组\n导入"}},
    {.name = "actGroupExport",
     .caption = u"数据分组导出",
     .execute = &T::actGroupExportExecute,
     .icon = QStyle::SP_ArrowUp,
     .hidden = true,
     .side = {G::Report, 6, u"数据分组\n导出"}},
    {.name = "actConditionSearch",
     .caption = u"指标查询",
     .execute = &T::actConditionSearchExecute,
     .icon = QStyle::SP_FileDialogContentsView,
     .side = {G::Data, 6}},
    {.name = "actLocate",
     .caption = u"按条件查找定位数据",
     .execute = &T::actLocateExecute,
     .icon = QStyle::SP_ArrowRight,
     .enabling = Enabling::ListHasRows,
     .shortcut = Qt::CTRL | Qt::Key_L,
     .menu = {M::Find, 1},
     .context = {4, true}},
    {.name = "actSearch",
     .caption = u"按编号范围查找数据",
     .execute = &T::actSearchExecute,
     .icon = QStyle::SP_FileDialogContentsView,
     .enabling = Enabling::ListHasRows,
     .shortcut = Qt::CTRL | Qt::Key_F,
     .menu = {M::Find, 2},
     .context = {5}},
    {.name = "actRecordGrid",
     .caption = u"自定义列表显示",
     .execute = &T::actRecordGridExecute,
     .icon = QStyle::SP_FileDialogDetailedView,
     .enabling = Enabling::ListShown,
     .side = {G::Tools, 6, u"自定义列表\n显示"},
     .menu = {M::Tools, 4},
     .context = {7, true}},
    {.name = "actSaveList",
     .caption = u"导出数据列表",
     .execute = &T::actSaveListExecute,
     .icon = QStyle::SP_DialogSaveButton,
     .side = {G::Data, 9, u"导出数据\n列表"}},
    {.name = "actPrint",
     .caption = u"打印选中记录的年报表",
     .execute = &T::actPrintExecute,
     .icon = QStyle::SP_FileIcon,
     .enabling = Enabling::ListHasRows,
     .side = {G::Data, 11, u"打印选中记录\n的年报表"},
     .menu = {M::Records, 4},
     .context = {8}},
    {.name = "actExit", .caption = u"退出", .execute = &T::actExitExecute, .menu = {M::Bar, 2}},
};

// The menus of the menu bar, in order.
const std::pair<MainMenu, const char16_t *> kMenus[] = {
    {M::File, u"文件"},        {M::Records, u"数据记录"},  {M::Find, u"查找"}, {M::Check, u"逻辑检查"},
    {M::Process, u"数据处理"}, {M::Exchange, u"导入导出"}, {M::Tools, u"工具"}};

// The groups of the side bar, in order; the first is open at start.
const std::pair<SideGroup, const char16_t *> kSideGroups[] = {
    {G::Data, u"数据操作"}, {G::Report, u"备份与上报"}, {G::Tools, u"系统工具"}};

// The rows a place holds, in their order there.
template <typename OrderOf> std::vector<std::size_t> rowsIn(OrderOf orderOf)
{
    std::vector<std::size_t> rows;
    // A row belongs to the place only when orderOf gives it a value above 0. Every order field
    // defaults to 0, so a row that never names the place drops out.
    for (std::size_t i = 0; i < std::size(kCommands); ++i)
        if (orderOf(kCommands[i]) > 0)
            rows.push_back(i);
    // stable_sort keeps table order among rows that share an order number. With the context menu,
    // for example, this yields actAddNew (1), actModify (2), actDelete (3), actLocate (4),
    // actSearch (5), actCheckSelected (6), actRecordGrid (7) and actPrint (8), whatever their
    // table positions.
    std::stable_sort(rows.begin(), rows.end(),
                     [&](std::size_t a, std::size_t b) { return orderOf(kCommands[a]) < orderOf(kCommands[b]); });
    // The indices point into kCommands and, by the same position, into m_actions.
    return rows;
}

std::vector<std::size_t> rowsInMenu(MainMenu menu)
{
    // Rows of other menus map to 0 and are left out. For MainMenu::Exchange this gives actBackup
    // (1), actExport (2), actFastImport (3), actImport (4), actImportLog (5) and actCompare (6).
    return rowsIn([menu](const MainCommand &c) { return c.menu.menu == menu ? c.menu.order : 0; });
}

} // namespace

// Each action is parented to the window, which owns and deletes it; m_actions only keeps the
// pointers.
MainCommands::MainCommands(TMainForm &window)
{
    for (const MainCommand &c : kCommands) {
        auto *a = new QAction(QString::fromUtf16(c.caption), &window);
        a->setObjectName(QString::fromLatin1(c.name));
        // kNoIcon is -1, not a real StandardPixmap, so rows that leave icon unset (actAbout,
        // actExit) get no icon.
        if (c.icon != kNoIcon)
            a->setIcon(window.style()->standardIcon(c.icon));
        // QAction::triggered carries a bool, but Qt lets it connect to a slot that takes no
        // arguments, which every execute member here is.
        QObject::connect(a, &QAction::triggered, &window, c.execute);
        // A hidden action also hides the side-bar button made for it, since createSideBar copies
        // this visibility.
        if (c.hidden)
            a->setVisible(false);
        // A default QKeyCombination has Qt::Key_unknown as its key, so only rows that set a
        // shortcut get one: Ctrl+L for actLocate and Ctrl+F for actSearch.
        if (c.shortcut.key() != Qt::Key_unknown)
            a->setShortcut(QKeySequence(c.shortcut));
        m_actions.push_back(a);
    }
    // Registering every action on the window lets a shortcut fire wherever the focus is, even for
    // a command that sits in no menu.
    for (QAction *a : m_actions)
        window.addAction(a); // shortcuts work anywhere in the window
}

// The same QAction can sit in a menu, the side bar and the context menu, so one setEnabled call in
// updateEnabling reaches all three places.
void MainCommands::fillMenuBar(QMenuBar *bar) const
{
    for (const auto &[menu, title] : kMenus) {
        QMenu *m = bar->addMenu(QString::fromUtf16(title));
        for (std::size_t row : rowsInMenu(menu)) {
            // In the Exchange menu this puts a line before actFastImport and another before
            // actImportLog.
            if (kCommands[row].menu.separatorBefore)
                m->addSeparator();
            m->addAction(m_actions[row]);
        }
    }
    // kMenus leaves out MainMenu::Bar, so actAbout and actExit are added here as plain entries
    // after every menu.
    for (std::size_t row : rowsInMenu(MainMenu::Bar))
        bar->addAction(m_actions[row]);
}

// The menu is parented to `parent`, which deletes it with itself. Context has no group, so its
// order is used directly; the separators come before actLocate, actCheckSelected and
// actRecordGrid.
QMenu *MainCommands::createContextMenu(QWidget *parent) const
{
    auto *menu = new QMenu(parent);
    for (std::size_t row : rowsIn([](const MainCommand &c) { return c.context.order; })) {
        if (kCommands[row].context.separatorBefore)
            menu->addSeparator();
        menu->addAction(m_actions[row]);
    }
    return menu;
}

// Makes one page per kSideGroups entry, in that order, each with one tool button per row of that
// group.
QToolBox *MainCommands::createSideBar(QWidget *parent) const
{
    auto *sideBar = new QToolBox(parent);
    sideBar->setObjectName(QStringLiteral("GroupBar"));
    sideBar->setMinimumWidth(90);
    for (const auto &[group, title] : kSideGroups) {
        auto *page = new QWidget(sideBar);
        auto *col = new QVBoxLayout(page);
        col->setContentsMargins(2, 4, 2, 4);
        col->setSpacing(2);
        for (std::size_t row :
             rowsIn([group](const MainCommand &c) { return c.side.group == group ? c.side.order : 0; })) {
            const MainCommand &c = kCommands[row];
            QAction *a = m_actions[row];
            // Captions too long for the narrow side bar break where the words do.
            a->setIconText(QString::fromUtf16(c.side.caption ? c.side.caption : c.caption));
            auto *b = new QToolButton(page);
            b->setDefaultAction(a);
            b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            b->setIconSize(QSize(24, 24));
            b->setAutoRaise(true);
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            // Rows marked hidden (actImport, actGroupImport, actGroupExport) start with an
            // invisible button, so they leave no gap in the column.
            b->setVisible(a->isVisible());
            col->addWidget(b);
        }
        // The stretch keeps the buttons packed at the top of a page that is taller than they are.
        col->addStretch(1);
        sideBar->addItem(page, QString::fromUtf16(title));
    }
    // The box scrolls each group's page; the page itself is no Tab stop (it
    // shows no focus). Tab goes through the buttons, and the page scrolls to
    // the one that has the focus.
    for (QScrollArea *area : sideBar->findChildren<QScrollArea *>())
        area->setFocusPolicy(Qt::NoFocus);
    // Opens the first group, Data, at start.
    sideBar->setCurrentIndex(0);
    return sideBar;
}

// Rows with Enabling::Always are left untouched and keep the enabled state they were created with.
// For example, an empty list that is shown disables actModify, actDelete, actLocate, actSearch and
// actPrint, but keeps actRecordGrid enabled.
void MainCommands::updateEnabling(bool listHasRows, bool listShown) const
{
    for (std::size_t i = 0; i < m_actions.size(); ++i) {
        if (kCommands[i].enabling == Enabling::ListHasRows)
            m_actions[i]->setEnabled(listHasRows);
        else if (kCommands[i].enabling == Enabling::ListShown)
            m_actions[i]->setEnabled(listShown);
    }
}

// From the table, Insert gives actAddNew, Return gives actModify and Delete gives actDelete; any
// other key gives null.
QAction *MainCommands::forListKey(int key) const
{
    // Enter on the keypad is the same key to the user.
    if (key == Qt::Key_Enter)
        key = Qt::Key_Return;
    // The first row with a matching key wins.
    for (std::size_t i = 0; i < m_actions.size(); ++i)
        if (kCommands[i].listKey == key)
            return m_actions[i];
    return nullptr;
}

} // namespace tq::gui
