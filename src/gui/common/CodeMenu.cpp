/*
 * Pops up a checkable menu of code and name pairs beside a TButtonBox, reusing one child menu per
 * box, found by its object name. Choosing an item writes the item's name into the box's text and
 * its code into the box's tag, then calls the optional callback with that code.
 */
#include "common/CodeMenu.h"

#include "common/TButtonBox.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace tq::gui {

namespace {
const char *const kMenuName = "CodeMenu";
const char *const kNameProperty = "codeName";
} // namespace

QPoint codeMenuPoint(const QWidget *box)
{
    // The point is 10 px in from the box's right edge and 30 px up from its bottom, in the
    // parent's coordinates.
    const QPoint local(box->x() + box->width() - 10, box->y() + box->height() - 30);
    if (const QWidget *parent = box->parentWidget())
        return parent->mapToGlobal(local);
    // Without a parent, subtracting the position turns the point into the box's own coordinates
    // before it is mapped.
    return box->mapToGlobal(local - box->pos());
}

QMenu *ShowCodeMenu(TButtonBox *box, const CodeList &list, const CodeCallback &callback)
{
    // The search covers direct children only, so menus belonging to nested widgets are not reused.
    auto *menu = box->findChild<QMenu *>(QLatin1String(kMenuName), Qt::FindDirectChildrenOnly);
    if (!menu) {
        menu = new QMenu(box);
        menu->setObjectName(QLatin1String(kMenuName));
    }
    menu->clear(); // also drops the previous items' connections
    for (const CodeItem &item : list) {
        QString caption = item.name;
        caption.replace(QLatin1Char('&'), QLatin1String("&&")); // a name is not a mnemonic
        QAction *action = menu->addAction(caption);
        action->setCheckable(true);
        // The item whose code equals the box's current tag shows as checked; if no code matches,
        // none does.
        action->setChecked(item.code == box->tag());
        action->setData(item.code);
        action->setProperty(kNameProperty, item.name);
        // The QPointer becomes null if the box is destroyed, and the handler then does nothing.
        QPointer<TButtonBox> target(box);
        QObject::connect(action, &QAction::triggered, box, [target, action, callback] {
            if (!target)
                return;
            const qint64 code = action->data().toLongLong();
            // The raw stored name is used, not the caption with doubled ampersands, and it is
            // trimmed for the box text.
            target->setText(action->property(kNameProperty).toString().trimmed());
            target->setTag(code);
            if (callback)
                callback(code);
        });
    }
    menu->popup(codeMenuPoint(box));
    return menu;
}

QMenu *ShowCodeMenuPlain(TButtonBox *box, const CodeList &list)
{
    return ShowCodeMenu(box, list, {});
}

} // namespace tq::gui
