/*
 * Builds the SQL pieces for column-by-column copies: quoted identifiers, comma-joined column
 * lists, a case-blind search for the first wanted column that is absent, and a temporary table of
 * codes whose subquery text can stand after an IN.
 */
#include "exchange/CopyColumns.h"

#include "db/Database.h"

#include <QSet>

namespace tq::exchange {

QString CopyColumns::quoted(const QString &name)
{
    // Example: my"col becomes "my""col", so a quote inside a name cannot end the identifier early.
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString CopyColumns::list(const QStringList &columns)
{
    QStringList q;
    q.reserve(columns.size());
    for (const QString &c : columns)
        q << quoted(c);
    return q.join(QLatin1Char(','));
}

QString CopyColumns::firstMissing(const QStringList &wanted, const QStringList &have)
{
    // Both sides are lower-cased, so "C901" in `have` satisfies "c901" in `wanted`.
    QSet<QString> present;
    for (const QString &h : have)
        present.insert(h.toLower());
    for (const QString &w : wanted)
        if (!present.contains(w.toLower()))
            return w;
    return QString();
}

QString CopyColumns::codeSet(db::Database &db, const QString &name, const QList<qint64> &codes)
{
    const QString table = QStringLiteral("temp.") + quoted(name);
    db.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS ") + quoted(name) +
            QStringLiteral(" (code INTEGER PRIMARY KEY)"));
    // Emptied on every call, so codes left by an earlier call on the same connection do not stay
    // in the set.
    db.exec(QStringLiteral("DELETE FROM ") + table);
    // OR IGNORE drops a repeated code in `codes` instead of failing on the primary key.
    db::Statement add =
        db.prepare(QStringLiteral("INSERT OR IGNORE INTO ") + table + QStringLiteral(" (code) VALUES (?)"));
    for (const qint64 c : codes) {
        add.reset();
        add.bind(1, c);
        while (add.step()) {
        }
    }
    return QStringLiteral("(SELECT code FROM ") + table + QStringLiteral(")");
}

} // namespace tq::exchange
