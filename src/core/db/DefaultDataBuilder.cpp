/*
 * Builds a new default database file from a data folder: schema.sql with one INTEGER column per
 * paged field of fieldlist.csv, the catalogue and code tables loaded from CSV, and logic_rules.tsv
 * turned into on-screen rules. build() reads every input before creating the file, then fills it
 * inside one transaction. Any failure after creation deletes the file and rethrows. schemaScript()
 * and build() each read fieldlist.csv on their own.
 */
#include "db/DefaultDataBuilder.h"

#include "common/Csv.h"
#include "db/Database.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

namespace tq::db {

namespace {

// Reads the whole file as UTF-8; a file that cannot be opened raises DbError with its path and
// Qt's error text.
QString readText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("cannot read %1: %2").arg(path, f.errorString()));
    return QString::fromUtf8(f.readAll());
}

// Inserts every row of a CSV file whose first line names the columns.
void insertCsv(Database &db, const QString &table, const QList<QStringList> &rows)
{
    // Without a header row there is no column list to insert into.
    if (rows.isEmpty())
        throw DbError(QStringLiteral("%1: no header").arg(table));
    const QStringList &header = rows.first();
    QStringList marks;
    for (int i = 0; i < header.size(); ++i)
        marks << QStringLiteral("?");
    // Table and column names go into the SQL text and only values are bound; one statement serves
    // every row.
    Statement st = db.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(table, header.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const QStringList &row = rows.at(r);
        if (row.size() != header.size())
            throw DbError(QStringLiteral("%1: line %2 has %3 fields, expected %4")
                              .arg(table)
                              .arg(r + 1)
                              .arg(row.size())
                              .arg(header.size()));
        // A stepped statement must be reset before it can be bound and run again.
        st.reset();
        for (int c = 0; c < row.size(); ++c) {
            // A field that parses whole as a 64-bit integer binds as an integer, so "042" stores
            // 42; anything else, "" or "1.5" included, binds as text.
            bool isInt = false;
            const qlonglong n = row.at(c).toLongLong(&isInt);
            if (isInt)
                st.bind(c + 1, n);
            else
                st.bind(c + 1, row.at(c));
        }
        // An INSERT returns no row, so the result of step() is not needed.
        st.step();
    }
}

struct Field {
    QString name;
    int page = -1;
    bool yesNo = false; // a one-digit answer (QueryType 3), usually a gate question
};

} // namespace

DefaultDataBuilder::DefaultDataBuilder(QString dataDir) : m_dataDir(std::move(dataDir))
{
}

QString DefaultDataBuilder::file(const QString &name) const
{
    return QDir(m_dataDir).filePath(name);
}

// Rows whose PageID is missing, non-numeric or below 1 give no column. The list replaces
// @SURVEY_COLUMNS@ joined by a comma and newline, so the schema text must supply the surrounding
// parentheses.
QString DefaultDataBuilder::schemaScript() const
{
    const QList<QStringList> catalogue = Csv::readFile(file(QStringLiteral("fieldlist.csv")));
    const QStringList header = catalogue.value(0);
    const int nameCol = int(header.indexOf(QStringLiteral("FieldName")));
    const int pageCol = int(header.indexOf(QStringLiteral("PageID")));
    if (nameCol < 0 || pageCol < 0)
        throw DbError(QStringLiteral("fieldlist.csv lacks FieldName or PageID"));
    QStringList columns;
    for (qsizetype r = 1; r < catalogue.size(); ++r) {
        if (catalogue[r].value(pageCol).toInt() >= 1)
            columns << QStringLiteral("%1 INTEGER").arg(catalogue[r].value(nameCol));
    }
    QString schema = readText(file(QStringLiteral("schema.sql")));
    schema.replace(QStringLiteral("@SURVEY_COLUMNS@"), columns.join(QStringLiteral(",\n    ")));
    return schema;
}

void DefaultDataBuilder::build(const QString &path, const QString &label) const
{
    // Reading every input first means a missing or malformed input file fails before any database
    // file exists.
    const QString schema = schemaScript();
    const QList<QStringList> catalogue = Csv::readFile(file(QStringLiteral("fieldlist.csv")));
    const QList<QStringList> levels = Csv::readFile(file(QStringLiteral("levelcode.csv")));
    const QList<QStringList> cities = Csv::readFile(file(QStringLiteral("cityname.csv")));
    const QList<QStringList> sheets = Csv::readFile(file(QStringLiteral("sheetname.csv")));
    const QString rulesText = readText(file(QStringLiteral("logic_rules.tsv")));

    // Page of every field, for placing the on-screen rules.
    QHash<QString, Field> fields;
    {
        const QStringList header = catalogue.value(0);
        const int nameCol = int(header.indexOf(QStringLiteral("FieldName")));
        const int pageCol = int(header.indexOf(QStringLiteral("PageID")));
        const int typeCol = int(header.indexOf(QStringLiteral("QueryType")));
        for (qsizetype r = 1; r < catalogue.size(); ++r) {
            Field f{catalogue[r].value(nameCol), catalogue[r].value(pageCol).toInt(),
                    catalogue[r].value(typeCol).toInt() == 3};
            // Keys are lower-case because rule field names are lower-cased before lookup. A
            // missing QueryType column reads as 0, so no field is yes/no. A repeated name keeps
            // the later row.
            fields.insert(f.name.toLower(), f);
        }
    }

    // createEmpty refuses an existing path, so the catch below only ever removes a file this call
    // created.
    Database::createEmpty(path);
    try {
        Database db = Database::open(path);
        Transaction tx(db);
        db.execScript(schema);
        insertCsv(db, QStringLiteral("dt_fieldlist"), catalogue);
        insertCsv(db, QStringLiteral("CT_LevelCode"), levels);
        insertCsv(db, QStringLiteral("CT_CityName"), cities);
        insertCsv(db, QStringLiteral("ct_sheetName"), sheets);

        // Each consistency rule becomes an on-screen rule of the page where its
        // last entered field lies: the condition itself is an expression over
        // box names. The focus goes to the field the user would correct: the
        // first amount of that page in the condition rather than a yes/no gate
        // ("b001 <> 1 and b002 <> 0" focuses b002); when the condition only
        // asks yes/no fields of the page, the last one, the dependent answer.
        static const QRegularExpression fieldRe(QStringLiteral("\\b([a-zA-Z][0-9]{3})\\b"));
        Statement ins = db.prepare(QStringLiteral(
            "INSERT INTO dt_logic (id, page_id, expression, explain, focus, rule) VALUES (?,?,?,?,?,?)"));
        const QStringList lines = rulesText.split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            const QStringList parts = line.split(QLatin1Char('\t'));
            // Each line holds id, condition, explanation and rule text, separated by tabs.
            if (parts.size() != 4)
                throw DbError(QStringLiteral("logic_rules.tsv: bad line: %1").arg(line));
            const QString &condition = parts[1];
            int page = -1;
            QStringList names;
            // The rule's page is the highest page among its fields: b001 on page 2 and c010 on
            // page 3 give page 3.
            for (auto it = fieldRe.globalMatch(condition); it.hasNext();) {
                const QString name = it.next().captured(1).toLower();
                const auto f = fields.constFind(name);
                if (f == fields.constEnd())
                    throw DbError(QStringLiteral("rule %1 names unknown field %2").arg(parts[0], name));
                names << name;
                page = std::max(page, f->page);
            }
            // A condition naming no field, or only fields with page 0 or below, has nowhere to
            // appear.
            if (page < 1)
                throw DbError(QStringLiteral("rule %1 has no field on a table page").arg(parts[0]));
            QString focus;
            QString lastYesNo;
            // Fields of other pages are never chosen as focus, even when they come first in the
            // condition.
            for (const QString &n : names) {
                const Field f = fields.value(n);
                if (f.page != page)
                    continue;
                if (!f.yesNo) {
                    focus = n;
                    break;
                }
                lastYesNo = n;
            }
            if (focus.isEmpty())
                focus = lastYesNo;
            ins.reset();
            // A non-numeric id becomes 0.
            ins.bindAll({parts[0].toInt(), page, condition, parts[2], focus, parts[3]});
            ins.step();
        }
        db.exec(QStringLiteral("INSERT INTO ct_label (db_name) VALUES (?)"), {label});
        tx.commit();
    } catch (...) {
        QFile::remove(path);
        throw;
    }
}

} // namespace tq::db
