/*
 * Finds entries by walking the list from the front, so the first of any duplicate codes or names
 * wins.
 */
#include "common/CodeList.h"

namespace tq {

QString CodeName(const CodeList &list, qint64 code)
{
    for (const CodeItem &item : list) {
        if (item.code == code)
            return item.name;
    }
    return {};
}

qint64 CodeOf(const CodeList &list, const QString &name)
{
    for (const CodeItem &item : list) {
        if (item.name == name)
            return item.code;
    }
    return 0;
}

} // namespace tq
