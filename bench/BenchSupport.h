#pragma once

#include <QString>
#include <QTextStream>

// What the bench modes share: their output, the synthetic databases they
// measure on, file copies and ratios.
namespace tq::bench {

QTextStream &out();
// A survey database of `count` synthetic records (all passing the checks,
// RecordState 1) from code `firstCode` on, built at `path`.
QString surveyDatabase(const QString &path, int count, int firstCode);
// `from` copied to `to`, replacing it; returns `to`.
QString copyOf(const QString &from, const QString &to);
// "1.23x", or "-" when `b` is not positive.
QString ratio(qint64 a, qint64 b);

} // namespace tq::bench
