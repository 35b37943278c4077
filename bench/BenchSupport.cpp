/*
 * Helpers shared by the bench modes: a single stdout text stream, survey databases built from the
 * default data and then filled with synthetic records, file copies that overwrite their target,
 * and ratio text for the printed figures.
 */
#include "BenchSupport.h"

#include "SyntheticGenerator.h"
#include "db/Database.h"
#include "db/DefaultDataBuilder.h"

#include <QFile>

namespace tq::bench {

QTextStream &out()
{
    // The stream is built on the first call, and every later caller writes through it.
    static QTextStream s(stdout);
    return s;
}

QString surveyDatabase(const QString &path, int count, int firstCode)
{
    QFile::remove(path);
    db::DefaultDataBuilder(QStringLiteral(TQ_DATA_DIR)).build(path);
    db::Database db = db::Database::open(path);
    synth::Options o;
    o.count = count;
    o.firstCode = firstCode;
    // The seed is taken from firstCode, so databases starting at different codes get different
    // seeds.
    o.seed = quint32(firstCode);
    synth::generate(db, o, QStringLiteral(TQ_DATA_DIR "/logic_rules.tsv")); // all pass: RecordState 1
    return path;
}

QString copyOf(const QString &from, const QString &to)
{
    QFile::remove(to);
    QFile::copy(from, to);
    return to;
}

QString ratio(qint64 a, qint64 b)
{
    return b > 0 ? QString::number(double(a) / double(b), 'f', 2) + u'x' : QStringLiteral("-");
}

} // namespace tq::bench
