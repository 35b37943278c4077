/*
 * Settles clashing record codes on import: ClashPolicy gives one command-line answer for every
 * file, and ClashReview::read lists the attached database's records whose codes already exist in
 * main. read builds a single join over the compared columns and hands each row's two halves to
 * RecordDifference::fields.
 */
#include "exchange/ClashReview.h"

#include "db/Database.h"
#include "exchange/CopyColumns.h"
#include "exchange/ImportSource.h"

namespace tq::exchange {

std::optional<ClashPolicy::Choice> ClashPolicy::parse(const QString &word)
{
    // Only these exact lower-case words are accepted; "Replace" gives nullopt.
    if (word == QLatin1String("refuse"))
        return Refuse;
    if (word == QLatin1String("keep"))
        return Keep;
    if (word == QLatin1String("replace"))
        return Replace;
    return std::nullopt;
}

std::optional<QSet<qint64>> ClashPolicy::choose(const QString &, const QList<ChangedRecord> &records)
{
    QSet<qint64> taken;
    switch (m_choice) {
    case Refuse:
        return std::nullopt;
    // Keep answers with an empty set, so no record is replaced, while Refuse rejects the whole
    // file.
    case Keep:
        break;
    case Replace:
        for (const ChangedRecord &r : records)
            if (!r.identical())
                taken.insert(r.code);
        break;
    }
    return taken;
}

QList<ChangedRecord> ClashReview::read(db::Database &db, const QString &alias, const QStringList &workingColumns)
{
    const QString &t = ImportSource::table();
    const QStringList columns = RecordDifference::comparedColumns(workingColumns);
    QStringList here, there;
    // Position of c902 among the compared columns, or -1, in which case both names stay empty.
    int name = -1;
    for (int i = 0; i < columns.size(); ++i) {
        here << QStringLiteral("m.") + CopyColumns::quoted(columns.at(i));
        there << QStringLiteral("s.") + CopyColumns::quoted(columns.at(i));
        if (columns.at(i).compare(QLatin1String("c902"), Qt::CaseInsensitive) == 0)
            name = i;
    }
    const int n = int(columns.size());
    // Row layout: column 0 is the code, 1..n main's values, n+1..2n the attached file's. With n =
    // 3 and c902 at index 1, nameBefore comes from column 2 and nameAfter from column 5.
    db::Statement st = db.prepare(QStringLiteral("SELECT s.c901, ") + here.join(u',') + u',' + there.join(u',') +
                                  QStringLiteral(" FROM ") + alias + u'.' + CopyColumns::quoted(t) +
                                  QStringLiteral(" AS s JOIN main.") + CopyColumns::quoted(t) +
                                  QStringLiteral(" AS m ON m.c901 = s.c901 ORDER BY s.c901"));
    QList<ChangedRecord> records;
    while (st.step()) {
        ChangedRecord r;
        r.code = st.intValue(0);
        if (name >= 0) {
            r.nameBefore = st.textValue(1 + name);
            r.nameAfter = st.textValue(1 + n + name);
        }
        r.fields = RecordDifference::fields(columns, st.handle(), 1, st.handle(), 1 + n);
        records.append(std::move(r));
    }
    return records;
}

} // namespace tq::exchange
