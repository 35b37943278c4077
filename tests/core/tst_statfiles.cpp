/*
 * Exports a list of survey records to SPSS, Stata and CSV files and to a codebook workbook, then
 * checks the results. `init` seeds a fresh database with three records that hold a name at full
 * field length, quotes, missing values, an empty text and an amount of 99999999999999. `readSav`
 * and `readDta` run outside readers and gather their output into a `ReadBack`.
 * `compareWithDatabase` then checks every cell against the rows the list's own SQL returns. Other
 * tests cover cutting text by bytes and characters, the variable catalogue and its label sets,
 * failures that must leave an existing target intact, the interactive save command and the
 * command-line `list` verb.
 */
#include "CliMain.h"
#include "Fixtures.h"
#include "ScriptedInteraction.h"
#include "app/RecordSelection.h"
#include "automation/Workbook.h"
#include "common/AtomicFile.h"
#include "common/Csv.h"
#include "common/Error.h"
#include "common/Gbk.h"
#include "db/Database.h"
#include "db/FieldCatalogue.h"
#include "db/ResultSet.h"
#include "exchange/ListExportQuery.h"
#include "exchange/StatFileExport.h"
#include "exchange/StatFileWriter.h"
#include "exchange/VariableCatalogue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using namespace tq;
using namespace tq::exchange;

namespace {

// What a reader of its own finds in a statistics file.
struct ReadBack {
    // Parsed from the reader's CSV output; each later entry is one record, in the order the reader
    // wrote them.
    QList<QStringList> rows; // the line of names first
    // Variable name to its variable label, as the reader reports it.
    QHash<QString, QString> labels;
    // Variable name to code to label; a QMap, so comparing with a map built from a code table does
    // not depend on the order the reader lists codes in.
    QHash<QString, QMap<int, QString>> valueLabels;
    QHash<QString, QString> measures; // SPSS only
    // For SPSS this is pspp-convert's whole error stream; for Stata it is only the text of a tool
    // that `run` reports as failed.
    QString complaints;               // what the reader found wrong with the file
};

// A name at its field's full length: 30 Chinese characters are the 60 GBK
// bytes the editor allows, and 90 bytes of UTF-8.
const QString kFullName = QStringLiteral("全国总工会").repeated(6);
// A single quote, double quotes and a comma in one value, so a CSV writer must quote the field and
// double the inner quotes.
const QString kQuoted = QStringLiteral("O'Neil \"工会\", 分会");

} // namespace

// SPSS, Stata and CSV lists with their labels and codebook, read back by
// readers that are not ours and compared with the database.
class TestStatFiles : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Replaced in `init` for each test, so changes a test makes to the records do not reach the
    // next one.
    db::Database m_db;
    // Scripted answers are queued with `answer`; the object records progress, messages, dialogs
    // and questions for the checks.
    test::ScriptedInteraction m_ui;

    // Files go into one temporary folder that lives as long as the test object, so a file one test
    // writes is still there for later tests unless removed.
    QString file(const QString &name) const { return m_dir.filePath(name); }
    // Tables 1, 4 and 12: counts, amounts, yes/no questions and the choices.
    ListQuery list(const ListContent &content = {})
    {
        // The fields come from the catalogue, the columns of `dt_data` and the selection {0, 3,
        // 11}; `content` narrows the records, as a code range does in `codebook` and
        // `saveCommand`.
        return ListExportQuery::build(ListExportQuery::fieldsOf(db::FieldCatalogue::load(m_db),
                                                                m_db.columnNames(QStringLiteral("dt_data")),
                                                                {0, 3, 11}),
                                      content);
    }
    // Temporary names that `AtomicFile` recognises, left in the folder after a write; hidden files
    // are listed as well, so a hidden temporary is not missed.
    QStringList leftovers() const
    {
        QStringList names;
        for (const QString &n : QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden))
            if (AtomicFile::isTemporaryName(n))
                names << n;
        return names;
    }

    // What the program said on its error stream; a failure says so as well.
    static QString run(const QString &program, const QStringList &args)
    {
        // A program that cannot start makes `waitForFinished` return false, so it counts as a
        // failure too.
        QProcess p;
        p.start(program, args);
        // Success needs all three: finished within 60 seconds, not crashed, and exit code 0.
        const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        const QString said = QString::fromUtf8(p.readAllStandardError());
        // The " failed: " marker is what `readDta` searches for to tell a failure from progress
        // chatter.
        return ok ? said : program + QStringLiteral(" failed: ") + said;
    }
    // An unreadable file gives an empty list, which then fails the row count in
    // `compareWithDatabase` rather than crashing here.
    static QList<QStringList> csvFile(const QString &path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QString text = QString::fromUtf8(f.readAll());
        // A leading byte order mark would otherwise stick to the first column name and break the
        // header comparison.
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return Csv::parse(text);
    }

    // Values with pspp-convert; labels, measures and value labels from the
    // dictionary pspp shows, as comma-separated tables.
    ReadBack readSav(const QString &path)
    {
        ReadBack r;
        // The reader's CSV output is written beside the file under test, as `path` plus ".csv".
        const QString values = path + QStringLiteral(".csv");
        // pspp is silent about a file it has nothing to say against.
        r.complaints = run(QStringLiteral("pspp-convert"), {path, values});
        r.rows = csvFile(values);
        // A small pspp syntax file opens the saved file and displays its dictionary, and pspp
        // writes that dictionary as CSV tables.
        const QString syntax = path + QStringLiteral(".sps"), dictionary = path + QStringLiteral(".dict.csv");
        QFile sps(syntax);
        if (!sps.open(QIODevice::WriteOnly))
            return r;
        sps.write("GET FILE='" + QFile::encodeName(path) + "'.\nDISPLAY DICTIONARY.\n");
        sps.close();
        // The result of this run is not checked; a missing dictionary leaves labels and measures
        // empty, and the label checks in `readBack` then fail.
        run(QStringLiteral("pspp"),
            {QStringLiteral("-o"), dictionary, QStringLiteral("-O"), QStringLiteral("format=csv"), syntax});
        QFile d(dictionary);
        if (!d.open(QIODevice::ReadOnly))
            return r;
        // Tables one after another, each "Table: NAME", its heading line and rows.
        QHash<QString, QString> nameOfLabel;
        // `table` is the table now being read; `current` is the variable that the following
        // value-label rows belong to.
        QString table, current;
        for (const QStringList &row : Csv::parse(QString::fromUtf8(d.readAll()))) {
            // A row with a single "Table: " cell starts a new table; `mid(7)` drops that
            // seven-character prefix.
            if (row.size() == 1 && row.first().startsWith(QLatin1String("Table: "))) {
                table = row.first().mid(7);
                continue;
            }
            // Rows of the Variables table hold name, position, label and measure in columns 0 to
            // 3; its heading row is skipped.
            if (table == QLatin1String("Variables") && row.size() >= 4 && row.at(0) != QLatin1String("Name")) {
                r.labels.insert(row.at(0), row.at(2));
                r.measures.insert(row.at(0), row.at(3));
                // The Value Labels table names a variable by its label when it has one and by its
                // name otherwise; this map turns either back into the name.
                nameOfLabel.insert(row.at(2).isEmpty() ? row.at(0) : row.at(2), row.at(0));
            } else if (table == QLatin1String("Value Labels") && row.size() >= 3 &&
                       row.at(0) != QLatin1String("Variable Value")) {
                // Only the first label row of a variable carries the variable cell; the rows after
                // it leave it empty and stay with `current`.
                if (!row.at(0).isEmpty())
                    current = nameOfLabel.value(row.at(0));
                r.valueLabels[current].insert(row.at(1).toInt(), row.at(2));
            }
        }
        return r;
    }

    // Values with ReadStat's command-line tool, labels with its metadata tool.
    ReadBack readDta(const QString &path)
    {
        ReadBack r;
        // Both outputs go beside the file: values as CSV, metadata as JSON.
        const QString values = path + QStringLiteral(".csv"), meta = path + QStringLiteral(".json");
        // The tools tell of their progress on the error stream: only a failure counts.
        for (const QString &said :
             {run(QStringLiteral("readstat"), {path, values}), run(QStringLiteral("extract_metadata"), {path, meta})})
            if (said.contains(QLatin1String(" failed: ")))
                r.complaints += said;
        r.rows = csvFile(values);
        QFile m(meta);
        if (!m.open(QIODevice::ReadOnly))
            return r;
        // The metadata's "variables" array gives each variable's name and label, and "categories"
        // gives its code and label pairs.
        for (const QJsonValue &v :
             QJsonDocument::fromJson(m.readAll()).object().value(QLatin1String("variables")).toArray()) {
            const QJsonObject o = v.toObject();
            const QString name = o.value(QLatin1String("name")).toString();
            r.labels.insert(name, o.value(QLatin1String("label")).toString());
            for (const QJsonValue &c : o.value(QLatin1String("categories")).toArray())
                r.valueLabels[name].insert(c.toObject().value(QLatin1String("code")).toInt(),
                                           c.toObject().value(QLatin1String("label")).toString());
        }
        return r;
    }

    // Every cell of `rows` (names first) against the database's rows of
    // `query`: a missing value is an empty field, never 0.
    void compareWithDatabase(const QList<QStringList> &rows, const ListQuery &query)
    {
        // The expected rows come from running the list's own SQL and parameters directly.
        const db::ResultSet expected = db::ResultSet::run(m_db, query.sql, query.params);
        // One more row than the database returns, for the line of names.
        QCOMPARE(rows.size(), expected.rowCount() + 1);
        QStringList names;
        for (int c = 0; c < expected.columnCount(); ++c)
            names << expected.columnName(c);
        QCOMPARE(rows.first(), names);
        for (int r = 0; r < expected.rowCount(); ++r) {
            const QStringList &got = rows.at(r + 1);
            QCOMPARE(got.size(), expected.columnCount());
            for (int c = 0; c < expected.columnCount(); ++c) {
                const QString where = names.at(c) + QStringLiteral(" of row ") + QString::number(r + 1);
                const QVariant want = expected.value(r, c);
                // A null must come out blank, spaces at most, never as 0. A text must match
                // exactly, so the leading space of " 丙&<丁>工会" has to survive.
                if (want.isNull())
                    QVERIFY2(got.at(c).trimmed().isEmpty(), qPrintable(where + u' ' + got.at(c)));
                else if (want.typeId() == QMetaType::QString)
                    QVERIFY2(got.at(c) == want.toString(), qPrintable(where + u' ' + got.at(c)));
                else
                    QVERIFY2(got.at(c).toDouble() == want.toDouble(), qPrintable(where + u' ' + got.at(c)));
            }
        }
    }

private slots:
    // Qt's test mode points the standard locations at test folders, away from the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        // Drops the previous test's database before the next one is opened.
        m_db = db::Database();
        m_db = db::Database::open(test::newSurveyDatabase(m_dir, QStringLiteral("s.mdb")));
        // Records 1, 5 and 9 in the order of the INSERT columns. Record 1 has the full-length name
        // and the large amount; record 5 has the quoted name and a null `z001`; record 9 has nulls
        // in `c903`, `c904` and `b047` and an empty, non-null text in `c906`.
        const QVariantList rows[] = {
            {1, kFullName, 110101, 1, QStringLiteral("张三"), QVariant(), 1, 12, QVariant(), 1, 99999999999999LL, 1, 3},
            {5, kQuoted, 110102, 3, QVariant(), QStringLiteral("010-12345678"), 2, QVariant(), 7, 2, 0, 2, QVariant()},
            {9, QStringLiteral(" 丙&<丁>工会"), QVariant(), QVariant(), QStringLiteral("李四"), QString(), 0, 0, 0, 0,
             QVariant(), 0, 0}};
        for (const QVariantList &r : rows)
            m_db.exec(QStringLiteral("INSERT INTO dt_data (c901, c902, c903, c904, c905, c906, RecordState, z001, "
                                     "z002, z009, b047, c001, c002) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      r);
        // A fresh script, so answers and records left by one test do not carry over.
        m_ui = test::ScriptedInteraction();
    }

    // `bytes` limits the UTF-8 length, `chars` the character count (-1 for no count limit), and
    // `kept` is what should remain.
    void cut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("chars");
        QTest::addColumn<QString>("kept");
        QTest::newRow("fits") << "abc" << 5 << -1 << "abc";
        // Each of these characters takes 3 UTF-8 bytes: two take 6, a third would need 9, more
        // than 7, so "本级" is kept.
        QTest::newRow("not inside a Chinese character") << "本级工会" << 7 << -1 << "本级";
        QTest::newRow("characters counted") << "本级工会编码" << 320 << 3 << "本级工";
        // U+20000 takes 4 UTF-8 bytes: "a" uses 1, and 1 + 4 = 5 is more than 4, so the whole pair
        // is dropped rather than split.
        QTest::newRow("a pair of surrogates is one character") << "a\U00020000b" << 4 << -1 << "a";
        // "ab本" is 1 + 1 + 3 = 5 bytes and 3 characters, meeting both limits exactly.
        QTest::newRow("both limits") << "ab本级" << 5 << 3 << "ab本";
    }
    void cut()
    {
        QFETCH(QString, text);
        QFETCH(int, bytes);
        QFETCH(int, chars);
        QFETCH(QString, kept);
        // `cut` returns UTF-8 bytes, decoded here to compare as text.
        QCOMPARE(QString::fromUtf8(StatFileWriter::cut(text, bytes, chars)), kept);
    }

    // Names, captions as the editor shows them, kinds and widths.
    void variables_data()
    {
        // `labels` names the value-label set the variable uses, or is empty; `width` is a text's
        // width in bytes, and 0 for every other kind.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("labels");
        QTest::addColumn<int>("width");
        QTest::newRow("code") << "c901"
                              << "封面 本级工会编码" << int(VariableKind::Code) << "" << 0;
        QTest::newRow("name") << "c902"
                              << "封面 本级工会名称" << int(VariableKind::Text) << "" << 90;
        QTest::newRow("filler") << "c905"
                                << "封面 填表人" << int(VariableKind::Text) << "" << 75;
        QTest::newRow("region") << "c903"
                                << "封面 所在地行政区划" << int(VariableKind::Code) << "c903" << 0;
        QTest::newRow("level") << "c904"
                               << "封面 本级工会层次" << int(VariableKind::Code) << "c904" << 0;
        QTest::newRow("state") << "RecordState"
                               << "状态" << int(VariableKind::Code) << "RecordState" << 0;
        QTest::newRow("count") << "z001"
                               << "表1 本级工会专职工会干部(人)" << int(VariableKind::Amount) << "" << 0;
        QTest::newRow("shared caption, its group")
            << "z002"
            << "表1 专职工会干部 女性(人)" << int(VariableKind::Amount) << "" << 0;
        QTest::newRow("yes/no") << "z009"
                                << "表1 本级工会是否建立了女职工委员会(1=是；2=否)" << int(VariableKind::YesNo)
                                << "yesno" << 0;
        QTest::newRow("second page of a table")
            << "b047"
            << "表4-续 农民工创业贷款金额(万元)" << int(VariableKind::Amount) << "" << 0;
        QTest::newRow("choice") << "c002"
                                << "表12 联合领导小组组长(1=同级党委政府领导；2=同级其他领导；3=本级三方领导；4="
                                   "本级总工会领导)"
                                << int(VariableKind::Choice) << "c002" << 0;
    }
    void variables()
    {
        QFETCH(QString, name);
        QFETCH(QString, label);
        QFETCH(int, kind);
        QFETCH(QString, labels);
        QFETCH(int, width);
        // The catalogue is built from the same list query an export would use.
        const VariableCatalogue vc = VariableCatalogue::build(m_db, list());
        const StatVariable *v = nullptr;
        // If no variable has the name, `v` stays null and the `QVERIFY` stops the row.
        for (const StatVariable &each : vc.variables())
            if (each.name == name)
                v = &each;
        QVERIFY(v);
        QCOMPARE(v->label(), label);
        QCOMPARE(int(v->kind), kind);
        // Amounts are scale; every other kind is nominal.
        QCOMPARE(v->measure(), v->kind == VariableKind::Amount ? Measure::Scale : Measure::Nominal);
        // A variable without a label set gives a null pointer, which compares as the empty name.
        QCOMPARE(vc.labelsOf(*v) ? vc.labelsOf(*v)->name : QString(), labels);
        QCOMPARE(v->width, width);
    }

    // The value labels: fixed lists, and the code tables as they stand; a
    // text longer than its field's limit (brought in from elsewhere) widens
    // its variable.
    void labelSetsAndWidths()
    {
        // 40 characters of 3 UTF-8 bytes make 120 bytes, beyond the field's usual width.
        m_db.exec(QStringLiteral("UPDATE dt_data SET c905 = ? WHERE c901 = 9"), {QString(40, u'长')});
        const VariableCatalogue vc = VariableCatalogue::build(m_db, list());
        QHash<QString, const ValueLabelSet *> sets;
        for (const ValueLabelSet &s : vc.labelSets())
            sets.insert(s.name, &s);
        // Exactly six label sets, one per set name, however many variables share them.
        QCOMPARE(sets.size(), 6);
        // Joins the pairs in the order the set stores them, so the trailing "0=未填报" is checked to
        // come last.
        const auto text = [](const ValueLabelSet *s) {
            QStringList parts;
            for (const auto &[value, label] : s->labels)
                parts << QString::number(value) + u'=' + label;
            return parts.join(u' ');
        };
        QCOMPARE(text(sets.value("yesno")), QStringLiteral("1=是 2=否 0=未填报"));
        QCOMPARE(text(sets.value("c003")), QStringLiteral("1=工会 2=劳动部门 3=三方办公室 4=其他单位 0=未填报"));
        QCOMPARE(text(sets.value("RecordState")), QStringLiteral("0=临时保存 1=通过检查 2=有逻辑错误"));
        // A code table's labels follow its Sequence, then its ID.
        QCOMPARE(text(sets.value("c904")),
                 m_db.scalar(QStringLiteral("SELECT group_concat(ID || '=' || Name, ' ') FROM "
                                            "(SELECT ID, Name FROM CT_LevelCode ORDER BY Sequence, ID)"))
                     .toString());
        QCOMPARE(qint64(sets.value("c903")->labels.size()),
                 m_db.scalar(QStringLiteral("SELECT count(*) FROM CT_CityName")).toLongLong());
        // The width for the long text: 40 × 3 = 120 bytes.
        for (const StatVariable &v : vc.variables())
            if (v.name == QLatin1String("c905"))
                QCOMPARE(v.width, 120);
    }

    // Each file read back by a reader that is not ours: every value, the
    // variable labels and the value labels equal the database's.
    void readBack_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("tool");
        QTest::newRow("SPSS, read by pspp") << int(StatFormat::Sav) << "pspp-convert";
        QTest::newRow("Stata, read by ReadStat's tools") << int(StatFormat::Dta) << "readstat";
    }
    void readBack()
    {
        QFETCH(int, format);
        QFETCH(QString, tool);
        // Needs the outside reader; the test is skipped, not failed, when it is not installed.
        if (QStandardPaths::findExecutable(tool).isEmpty())
            QSKIP(qPrintable(tool + QStringLiteral(" is not installed (setup.sh installs it)")));
        const ListQuery query = list();
        StatFileOptions options;
        options.format = StatFormat(format);
        const QString path = file(QStringLiteral("list") + StatFileExport::extension(options.format));
        StatFileExport::write(m_db, query, QStringLiteral("默认数据库数据列表"), path, options, m_ui);
        // A successful write leaves no temporary file behind.
        QVERIFY(leftovers().isEmpty());
        // Progress must end at 100% and be finished at least once.
        QCOMPARE(m_ui.recordedProgress.caption, QStringLiteral("数据导出...100%"));
        QVERIFY(m_ui.recordedProgress.finishes >= 1);

        const ReadBack r = options.format == StatFormat::Sav ? readSav(path) : readDta(path);
        QVERIFY2(r.complaints.isEmpty(), qPrintable(r.complaints));
        compareWithDatabase(r.rows, query);

        // Labels: the page and the catalogue's caption of every field.
        const db::FieldCatalogue catalogue = db::FieldCatalogue::load(m_db);
        // One label for each column the reader returned.
        QCOMPARE(r.labels.size(), r.rows.first().size());
        for (const QString &name : r.rows.first())
            QVERIFY2(r.labels.value(name).endsWith(catalogue.byFieldName(name)->hint), qPrintable(name));
        QCOMPARE(r.labels.value("z002"), QStringLiteral("表1 专职工会干部 女性(人)"));
        QCOMPARE(r.labels.value("c902"), QStringLiteral("封面 本级工会名称"));

        // Yes/no questions share one set, with 0 for "not filled in" added to the two answers.
        const QMap<int, QString> yesNo{
            {0, QStringLiteral("未填报")}, {1, QStringLiteral("是")}, {2, QStringLiteral("否")}};
        QCOMPARE(r.valueLabels.value("z009"), yesNo);
        QCOMPARE(r.valueLabels.value("c001"), yesNo);
        QCOMPARE(r.valueLabels.value("c002").value(4), QStringLiteral("本级总工会领导"));
        QCOMPARE(r.valueLabels.value("c002").value(0), QStringLiteral("未填报"));
        QCOMPARE(r.valueLabels.value("RecordState").value(2), QStringLiteral("有逻辑错误"));
        // The level codes must match `CT_LevelCode` in full, with no codes added or dropped.
        QMap<int, QString> levels;
        const db::ResultSet lv = db::ResultSet::run(m_db, QStringLiteral("SELECT ID, Name FROM CT_LevelCode"));
        for (int i = 0; i < lv.rowCount(); ++i)
            levels.insert(int(lv.intValue(i, 0)), lv.text(i, 1));
        QCOMPARE(r.valueLabels.value("c904"), levels);
        QCOMPARE(qint64(r.valueLabels.value("c903").size()),
                 m_db.scalar(QStringLiteral("SELECT count(*) FROM CT_CityName")).toLongLong());
        // Region labels take `CombName` from `CT_CityName`.
        QCOMPARE(r.valueLabels.value("c903").value(110101),
                 m_db.scalar(QStringLiteral("SELECT CombName FROM CT_CityName WHERE ID = 110101")).toString());
        // Amounts carry no value labels.
        QVERIFY(!r.valueLabels.contains("z001"));

        // Only the pspp reading fills in measures, so they are checked for SPSS only.
        if (options.format == StatFormat::Sav) {
            QCOMPARE(r.measures.value("z001"), QStringLiteral("Scale"));
            QCOMPARE(r.measures.value("b047"), QStringLiteral("Scale"));
            QCOMPARE(r.measures.value("c901"), QStringLiteral("Nominal"));
            QCOMPARE(r.measures.value("z009"), QStringLiteral("Nominal"));
            QCOMPARE(r.measures.value("c902"), QStringLiteral("Nominal"));
        }
    }

    // The header of field codes, a line per record, CR LF, an empty field for
    // a missing value; UTF-8 with its mark, or GBK.
    void csv_data()
    {
        QTest::addColumn<bool>("gbk");
        QTest::newRow("UTF-8") << false;
        QTest::newRow("GBK") << true;
    }
    void csv()
    {
        QFETCH(bool, gbk);
        // A text in a number column; it must come out as 17 without the spaces.
        m_db.exec(QStringLiteral("UPDATE dt_data SET z001 = ' 17 ' WHERE c901 = 9")); // a number kept as text
        StatFileOptions options;
        options.format = StatFormat::Csv;
        options.gbk = gbk;
        const QString path = file(QStringLiteral("list.csv"));
        const ListQuery query = list();
        StatFileExport::write(m_db, query, QStringLiteral("t"), path, options, m_ui);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The UTF-8 file starts with a byte order mark; the GBK file does not.
        QCOMPARE(bytes.startsWith("\xEF\xBB\xBF"), !gbk);
        // The full-length name appears whole in the chosen encoding, not cut.
        QVERIFY(bytes.contains(gbk ? Gbk::encode(kFullName) : kFullName.toUtf8()));
        // The three bytes of the UTF-8 mark are skipped before decoding.
        const QString text = gbk ? Gbk::decode(bytes) : QString::fromUtf8(bytes.mid(3));
        // Four CR LF pairs: one after the header and one after each of the three records, the last
        // included.
        QCOMPARE(text.count(QStringLiteral("\r\n")), 4);
        QVERIFY(text.startsWith(QStringLiteral("c901,c902,c903,c904,c905,c906,RecordState,z001,")));
        // The quoted name is wrapped in quotes, with each inner quote doubled.
        QVERIFY(text.contains(QStringLiteral(",\"O'Neil \"\"工会\"\", 分会\",")));
        // Record 9: the leading space forces quotes; null `c903` and `c904` and the empty `c906`
        // all give empty fields; `z001` reads 17.
        QVERIFY(text.contains(QStringLiteral(",\" 丙&<丁>工会\",,,李四,,0,17,")));
        // The database now holds a number, so the exact comparison of text values does not fail on
        // ' 17 '.
        m_db.exec(QStringLiteral("UPDATE dt_data SET z001 = 17 WHERE c901 = 9"));
        compareWithDatabase(Csv::parse(text), query);
    }

    // Nothing half-written ever stands under the target's name.
    void failures()
    {
        // The target already holds "old", which every failed write below must leave untouched.
        StatFileOptions options;
        options.format = StatFormat::Csv;
        options.gbk = true;
        const QString path = file(QStringLiteral("old.csv"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        // A character the code page lacks.
        m_db.exec(QStringLiteral("UPDATE dt_data SET c905 = ? WHERE c901 = 5"), {QStringLiteral("王\U00020000")});
        try {
            StatFileExport::write(m_db, list(), QStringLiteral("t"), path, options, m_ui);
            QFAIL("a text GBK cannot hold was written");
        } catch (const Error &e) {
            QVERIFY2(e.text().contains(QStringLiteral("UTF-8")), qPrintable(e.text()));
        }
        // A number field holding a word names the record.
        m_db.exec(QStringLiteral("UPDATE dt_data SET c905 = NULL, z001 = 'abc' WHERE c901 = 5"));
        // CSV and SPSS report the same message, naming the record's code, the field and the value.
        for (StatFormat f : {StatFormat::Csv, StatFormat::Sav}) {
            options.format = f;
            try {
                StatFileExport::write(m_db, list(), QStringLiteral("t"), path, options, m_ui);
                QFAIL("a word was written as a number");
            } catch (const Error &e) {
                QCOMPARE(e.text(), QStringLiteral("编号为 5 的记录中“z001”的值“abc”不是数字"));
            }
        }
        // After three failed writes the old content is still there.
        QFile kept(path);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("old"));
        // A folder that is not there.
        options.format = StatFormat::Dta;
        // The data are valid again, so only the missing folder can fail.
        m_db.exec(QStringLiteral("UPDATE dt_data SET z001 = 1"));
        QVERIFY_THROWS_EXCEPTION(FileError,
                                 StatFileExport::write(m_db, list(), QStringLiteral("t"),
                                                       file(QStringLiteral("no/such/x.dta")), options, m_ui));
        // A failure leaves no temporary file and no open database transaction.
        QVERIFY(leftovers().isEmpty());
        QVERIFY(!m_db.inTransaction());
    }

    // The codebook: a line per variable; its counts, least and greatest
    // values and sums are SQL's over the same records.
    void codebook()
    {
        ListContent range;
        // The codebook's statistics are checked against SQL over the same narrowed list.
        range.addRange(*CodeRange::resolve(1, 5));
        const ListQuery query = list(range);
        StatFileOptions options;
        options.format = StatFormat::Dta;
        options.codebook = file(QStringLiteral("book.xlsx"));
        StatFileExport::write(m_db, query, QStringLiteral("t"), file(QStringLiteral("coded.dta")), options, m_ui);

        auto book = automation::Workbook::open(options.codebook);
        // Sheets are numbered from 1; the first holds the variable descriptions.
        automation::Worksheet &s = book->sheet(1);
        QCOMPARE(s.name(), QStringLiteral("变量说明"));
        QStringList headings;
        // Nine columns of headings in row 1.
        for (int c = 1; c <= 9; ++c)
            headings << s.text(1, c);
        QCOMPARE(headings,
                 QStringList({"变量名", "表", "标题", "类型", "值标签", "有值记录数", "最小值", "最大值", "合计"}));
        // `limit 0` gives the columns without any rows.
        const db::ResultSet shape = db::ResultSet::run(m_db, query.sql + QStringLiteral(" limit 0"), query.params);
        // One line per variable, after the heading line.
        QCOMPARE(s.lastRow(), shape.columnCount() + 1);
        for (int c = 0; c < shape.columnCount(); ++c) {
            const int row = c + 2;
            const QString name = shape.columnName(c);
            QCOMPARE(s.text(row, 1), name);
            const QString q = QStringLiteral("\"") + name + u'"';
            // Text columns: the count skips empty strings through `nullif`, and least, greatest
            // and sum are left blank.
            const bool text =
                name == QLatin1String("c902") || name == QLatin1String("c905") || name == QLatin1String("c906");
            const db::ResultSet sql = db::ResultSet::run(
                m_db,
                QStringLiteral("SELECT count(") + (text ? QStringLiteral("nullif(") + q + QStringLiteral(", '')") : q) +
                    QStringLiteral("), min(") + q + QStringLiteral("), max(") + q + QStringLiteral("), sum(") + q +
                    QStringLiteral(") FROM (") + query.sql + u')',
                query.params);
            QCOMPARE(s.value(row, 6).toLongLong(), sql.intValue(0, 0));
            for (int k = 1; k <= 3; ++k) {
                // A cell is blank for a text column, or when SQL gives null because no record has
                // a value.
                if (text || sql.isNull(0, k))
                    QVERIFY2(s.isBlank(row, 6 + k), qPrintable(name));
                else
                    QCOMPARE(s.value(row, 6 + k).toLongLong(), sql.intValue(0, k));
            }
        }
        // kinds and value labels as words
        QCOMPARE(s.text(3, 4), QStringLiteral("文本（90 字节）"));
        // Gives 0 when no line has the name.
        const auto rowOf = [&](const QString &name) {
            for (int r = 2; r <= s.lastRow(); ++r)
                if (s.text(r, 1) == name)
                    return r;
            return 0;
        };
        QCOMPARE(s.text(rowOf("z009"), 2), QStringLiteral("表1"));
        QCOMPARE(s.text(rowOf("z009"), 4), QStringLiteral("是否"));
        QCOMPARE(s.text(rowOf("z009"), 5), QStringLiteral("1=是；2=否；0=未填报"));
        QVERIFY(s.text(rowOf("c903"), 5).startsWith(QStringLiteral("见代码表 CT_CityName（")));
        // The large amount must come through as a whole number, not rounded.
        QCOMPARE(s.value(rowOf("b047"), 9).toLongLong(), 99999999999999LL);
    }

    // The windows' command: an empty list is refused before any question;
    // the codebook beside the file is asked about before it is replaced.
    void saveCommand()
    {
        ListContent none;
        // None of the codes 1, 5 and 9 is in this range, so the list is empty.
        none.addRange(*CodeRange::resolve(100, 200));
        // An empty result means nothing was saved.
        QVERIFY(
            StatFileExport(m_ui).save(m_db, list(none), QStringLiteral("t"), StatFormat::Sav, false, true).isEmpty());
        // Only the empty-list message was shown: no file dialog was opened.
        QCOMPARE(m_ui.messages, QStringList{StatFileExport::emptyMessage()});
        QVERIFY(m_ui.dialogs.isEmpty());

        m_ui = test::ScriptedInteraction();
        // An empty codebook at the name the save will use makes it ask before replacing it.
        const QString book = file(QStringLiteral("saved-变量说明.xlsx"));
        QFile(book).open(QIODevice::WriteOnly);
        // The answer to the file dialog has no extension; the save adds ".dta".
        m_ui.answer(file(QStringLiteral("saved")));
        // Declining to replace the codebook abandons the whole save, so no .dta file is written.
        m_ui.answer(false); // keep the codebook that is there
        QVERIFY(StatFileExport(m_ui).save(m_db, list(), QStringLiteral("t"), StatFormat::Dta, false, true).isEmpty());
        // The dialog is recorded as its caption and its filter, joined by "|".
        QCOMPARE(m_ui.dialogs, QStringList{QStringLiteral("导出文件存放为|Stata 文件(*.dta)")});
        QCOMPARE(m_ui.questions.size(), 1);
        QVERIFY(!QFile::exists(file(QStringLiteral("saved.dta"))));

        // The same save again, now agreeing to replace the codebook.
        m_ui.answer(file(QStringLiteral("saved")));
        m_ui.answer(true);
        QCOMPARE(StatFileExport(m_ui).save(m_db, list(), QStringLiteral("t"), StatFormat::Dta, false, true),
                 file(QStringLiteral("saved.dta")));
        // The empty file was replaced by a real workbook.
        QVERIFY(QFileInfo(book).size() > 0);
        // The closing message gives both paths with native separators.
        QCOMPARE(m_ui.messages.last(), QStringLiteral("Stata文件已经正确导出到：'") +
                                           QDir::toNativeSeparators(file(QStringLiteral("saved.dta"))) +
                                           QStringLiteral("'\n变量说明：'") + QDir::toNativeSeparators(book) + u'\'');
    }

    // The headless list: the file kind by its extension; options that do
    // not fit the kind end with 2.
    void command_data()
    {
        // `expect` holds the paths written, joined by "|", or a piece of the error text.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("expect"); // lines written, or the error
        QTest::newRow("SPSS with its codebook")
            << QStringList{"--out", "OUT.sav", "--codebook", "CB.xlsx", "--tables", "1"} << 0 << "OUT.sav|CB.xlsx";
        QTest::newRow("Stata, a range") << QStringList{"--out", "OUT.dta", "--range", "2", "9"} << 0 << "OUT.dta";
        QTest::newRow("CSV in GBK") << QStringList{"--out", "OUT.csv", "--encoding", "GBK"} << 0 << "OUT.csv";
        // Options that do not fit the file kind end with exit code 2.
        QTest::newRow("unknown kind") << QStringList{"--out", "OUT.txt"} << 2
                                      << "--out names a file ending in .xlsx, .mdb, .sav, .dta, .csv, not";
        QTest::newRow("encoding of a SPSS file")
            << QStringList{"--out", "OUT.sav", "--encoding", "gbk"} << 2 << "--encoding is for .csv files only";
        QTest::newRow("unknown encoding")
            << QStringList{"--out", "OUT.csv", "--encoding", "latin1"} << 2 << "--encoding takes utf-8 or gbk";
        QTest::newRow("codebook that is no workbook")
            << QStringList{"--out", "OUT.dta", "--codebook", "CB.txt"} << 2 << "--codebook names a .xlsx workbook";
        QTest::newRow("codebook of a workbook")
            << QStringList{"--out", "OUT.xlsx", "--codebook", "CB.xlsx"} << 2 << "--codebook names a .xlsx workbook";
        // An empty list also ends with 2 and the empty-list message.
        QTest::newRow("nothing in the list")
            << QStringList{"--out", "OUT.sav", "--range", "100", "200"} << 2 << "数据表为空";
    }
    void command()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, expect);
        // OUT. and CB. names become paths in the temporary folder.
        for (QString &a : args)
            if (a.startsWith(QLatin1String("OUT.")) || a.startsWith(QLatin1String("CB.")))
                a = file(a);
        QString out, err;
        QTextStream o(&out), e(&err);
        // The `list` verb runs on the test's database, writing to in-memory streams.
        const int rc = cli::run(QStringList{"list", "--db", m_db.path()} + args, o, e);
        // Flushes the streams so the strings hold everything written.
        o.flush();
        e.flush();
        QVERIFY2(rc == exitCode, qPrintable(err));
        if (exitCode != 0) {
            QVERIFY2(err.contains(expect), qPrintable(err));
            // A refused command must not leave OUT.sav behind.
            QVERIFY(!QFile::exists(file(QStringLiteral("OUT.sav"))));
            return;
        }
        QStringList written;
        // Each file must exist and be non-empty; standard output lists each path on its own line,
        // with native separators.
        for (const QString &name : expect.split(u'|')) {
            QVERIFY(QFileInfo(file(name)).size() > 0);
            written << QDir::toNativeSeparators(file(name));
        }
        QCOMPARE(out, written.join(u'\n') + u'\n');
        // Only the GBK row checks the encoding, by decoding the whole file.
        if (args.contains(QStringLiteral("GBK"))) {
            QFile f(file(QStringLiteral("OUT.csv")));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(Gbk::decode(f.readAll()).contains(kFullName));
        }
        // The folder outlives each data row; without this removal, OUT.sav from the first row
        // would fail the later rows' check that no OUT.sav exists.
        QFile::remove(file(QStringLiteral("OUT.sav")));
    }
};

// Runs without a GUI application.
QTEST_GUILESS_MAIN(TestStatFiles)
#include "tst_statfiles.moc"
