#pragma once

#include <QKeyCombination>
#include <QStyle>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QToolBox;
class QWidget;

namespace tq::gui {

class TMainForm;

// The side-bar group a command sits in.
enum class SideGroup { None, Data, Report, Tools };
// The main menu a command sits in; Bar puts it on the menu bar itself, after the menus.
enum class MainMenu { None, File, Records, Find, Check, Process, Exchange, Tools, Bar };
// When a command can start.
enum class Enabling { Always, ListHasRows, ListShown };

inline constexpr auto kNoIcon = QStyle::StandardPixmap(-1);

// One main-window command with everything the window needs to show it and
// start it. A place's order counts from 1 (0: not there); a separator may
// come before the command in a menu.
struct MainCommand {
    struct Side {
        SideGroup group = SideGroup::None;
        int order = 0;
        const char16_t *caption = nullptr; // the two-line form; none: the command's caption
    };
    struct Menu {
        MainMenu menu = MainMenu::None;
        int order = 0;
        bool separatorBefore = false;
    };
    struct Context {
        int order = 0;
        bool separatorBefore = false;
    };

    const char *name; // the action's object name
    const char16_t *caption;
    void (TMainForm::*execute)();
    QStyle::StandardPixmap icon = kNoIcon;
    Enabling enabling = Enabling::Always;
    bool hidden = false;
    QKeyCombination shortcut = {};     // anywhere in the window
    Qt::Key listKey = Qt::Key_unknown; // released in the record list
    Side side = {};
    Menu menu = {};
    Context context = {}; // the record list's context menu
};

// The main window's commands, built from one table: an action per command,
// owned by the window, and the menus, the side bar, the list's context menu
// and the enabling made from the same rows.
class MainCommands {
public:
    explicit MainCommands(TMainForm &window);

    void fillMenuBar(QMenuBar *bar) const;
    QMenu *createContextMenu(QWidget *parent) const;
    QToolBox *createSideBar(QWidget *parent) const;
    void updateEnabling(bool listHasRows, bool listShown) const;
    // The command a key released in the record list starts, or null.
    QAction *forListKey(int key) const;

private:
    std::vector<QAction *> m_actions; // one per table row
};

} // namespace tq::gui
