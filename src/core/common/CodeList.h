#pragma once

#include <QList>
#include <QString>

namespace tq {

// One entry of a code list (level codes, operator lists): the code and the
// name shown for it.
struct CodeItem {
    qint64 code = 0;
    QString name;
};
using CodeList = QList<CodeItem>;

// The name of the first entry with `code`, or "".
QString CodeName(const CodeList &list, qint64 code);
// The code of the first entry named exactly `name`, or 0.
qint64 CodeOf(const CodeList &list, const QString &name);

} // namespace tq
