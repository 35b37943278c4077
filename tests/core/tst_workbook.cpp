/*
 * Tests the spreadsheet layer: cell address parsing, rewriting formula references when rows are
 * inserted or sheets are renamed, dropped or copied, values and formats surviving a save and
 * reopen, and row insertion carrying cells, merges, heights and formulas. It also covers sheet
 * deletion, the built templates' summary sheets, clear FileError texts for damaged files, the
 * streaming writer with either compressor, and the zip writer. Most tests build a workbook in
 * memory, save it in the test's temporary folder through saveAndReopen and check the reopened
 * copy, so they test what the file holds. partOf reads raw package parts to check the XML itself,
 * and the zip test reads back with libzip as a separate reader.
 */
#include "Fixtures.h"
#include "automation/FormulaReferences.h"
#include "automation/Workbook.h"
#include "automation/XlsxStreamWriter.h"
#include "automation/ZipPackage.h"
#include "automation/ZipStream.h"
#include "common/Error.h"

#include <QtTest>

#include <zip.h>
#include <zlib.h>

using namespace tq;
using namespace tq::automation;

namespace {

// Reads the whole package and returns the bytes of the part with this name; an absent part gives
// an empty string, so a later find() simply fails instead of throwing.
std::string partOf(const QString &file, const QString &name)
{
    for (const ZipPackage::Part &p : ZipPackage::read(file)) {
        if (p.name == name)
            return p.data;
    }
    return {};
}

// Built templates sit next to the test binary.
QString builtTemplate(const QString &name)
{
    return QDir(tq::test::binDir()).filePath(name);
}

} // namespace

class TestWorkbook : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Each call overwrites the same file in the test's folder; "t.xlsx" is also the file partOf
    // inspects afterwards.
    std::unique_ptr<Workbook> saveAndReopen(Workbook &book, const QString &name = QStringLiteral("t.xlsx"))
    {
        book.save(path(name));
        return Workbook::open(path(name));
    }

private slots:
    // Rows and columns are 1-based; a column of 0 marks text that parse must refuse with an Error.
    void addresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column"); // 0: refused
        QTest::newRow("B7") << "B7" << 7 << 2;
        // "AA" is 26 + 1 = 27; the dollar signs are accepted and do not change the position.
        QTest::newRow("absolute") << "$AA$10" << 10 << 27;
        QTest::newRow("lower case") << "d4" << 4 << 4;
        // XFD is 24·676 + 6·26 + 4 = 16384 and 1048576 is 2^20, the last cell of a sheet; the next
        // two rows go one past each limit.
        QTest::newRow("last cell") << "XFD1048576" << 1048576 << 16384;
        QTest::newRow("row 0") << "A0" << 0 << 0;
        QTest::newRow("column past XFD") << "XFE1" << 0 << 0;
        QTest::newRow("row past the end") << "A1048577" << 0 << 0;
        QTest::newRow("digits first") << "1A" << 0 << 0;
        QTest::newRow("empty") << "" << 0 << 0;
        // Only a single cell parses; a range is refused.
        QTest::newRow("a range") << "A1:B2" << 0 << 0;
    }
    void addresses()
    {
        QFETCH(QString, text);
        QFETCH(int, row);
        QFETCH(int, column);
        if (column == 0) {
            QVERIFY_THROWS_EXCEPTION(Error, CellAddress::parse(text));
            return;
        }
        const CellAddress a = CellAddress::parse(text);
        QCOMPARE(a.row, row);
        QCOMPARE(a.column, column);
        // Writing an address and parsing it again must give the same address back.
        QCOMPARE(CellAddress::parse(a.toString()), a);
    }

    void formulaReferences_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("expected");
        // insert: 2 rows before row 9 of sheet "S"; the formula stands on "S".
        QTest::newRow("sum spanning the place grows") << "insert"
                                                      << "SUM(B8:B9)"
                                                      << "SUM(B8:B11)";
        // Inserting 2 rows before row 9 adds 2 to every row at 9 or below, so C12 becomes C14; the
        // dollar sign fixes a reference only for copying, not for insertion.
        QTest::newRow("cells below move, absolute too") << "insert"
                                                        << "B9+$C$12"
                                                        << "B11+$C$14";
        // Rows 8 and 1 lie above the insertion point and stay.
        QTest::newRow("cells above stay") << "insert"
                                          << "B8*A1"
                                          << "B8*A1";
        // Whole-row references shift like cells, while whole-column references have no row to
        // move.
        QTest::newRow("whole rows move, columns stay") << "insert"
                                                       << "SUM(9:10)+SUM(A:A)"
                                                       << "SUM(11:12)+SUM(A:A)";
        // A quoted text that looks like a cell address is left untouched.
        QTest::newRow("texts are not references") << "insert"
                                                  << "\"B9\"&B9"
                                                  << "\"B9\"&B11";
        // LOG10 could parse as a cell address, but it is followed by "(", so it is treated as a
        // function name.
        QTest::newRow("a function that reads like a cell") << "insert"
                                                           << "LOG10(B9)"
                                                           << "LOG10(B11)";
        // A reference qualified with another sheet stays; an unqualified one belongs to sheet S,
        // where the formula stands.
        QTest::newRow("another sheet is left alone") << "insert"
                                                     << "T!B9+B9"
                                                     << "T!B9+B11";
        QTest::newRow("this sheet by name") << "insert"
                                            << "'S'!B9:C20"
                                            << "'S'!B11:C22";
        // B1048576 moved down by 2 would pass the last row, so the reference becomes #REF!.
        QTest::newRow("pushed off the sheet") << "insert"
                                              << "B1048576"
                                              << "#REF!";
        // The new name holds a space, so every rewritten reference is quoted; quoted and unquoted
        // forms of the old name are both rewritten, and the unqualified C3 is left alone.
        QTest::newRow("sheet names in Chinese") << "rename"
                                                << "表一!A1+'表一'!B2+C3"
                                                << "'汇总 表'!A1+'汇总 表'!B2+C3";
        // A reference to a dropped sheet becomes #REF! as a whole range, while references on the
        // formula's own sheet stay.
        QTest::newRow("dropped sheet") << "drop"
                                       << "SUM(表一!A1:A3)+A1"
                                       << "SUM(#REF!)+A1";
        // Translating by one row and one column moves relative parts only: C$3 keeps its row and
        // moves to column D.
        QTest::newRow("copied one down and right") << "translate"
                                                   << "A1+$B$2+C$3"
                                                   << "B2+$B$2+D$3";
    }
    void formulaReferences()
    {
        QFETCH(QString, op);
        QFETCH(QString, formula);
        QFETCH(QString, expected);
        QString got;
        if (op == QLatin1String("insert"))
            got = FormulaReferences::insertRows(formula, QStringLiteral("S"), QStringLiteral("S"), 9, 2);
        else if (op == QLatin1String("rename"))
            got = FormulaReferences::renameSheet(formula, QStringLiteral("表一"), QStringLiteral("汇总 表"));
        else if (op == QLatin1String("drop"))
            got = FormulaReferences::dropSheet(formula, QStringLiteral("表一"));
        else
            got = FormulaReferences::translate(formula, 1, 1);
        QCOMPARE(got, expected);
    }

    void valuesRoundTrip_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("textFormat");
        // Type 0 stands for a blank cell, whose value is an invalid QVariant.
        QTest::addColumn<int>("type"); // QMetaType id; 0 = blank
        QTest::addColumn<QString>("shown");
        const int num = QMetaType::Double, str = QMetaType::QString;
        QTest::newRow("whole number") << "42" << false << num << "42";
        QTest::newRow("decimal") << "-3.25" << false << num << "-3.25";
        QTest::newRow("exponent") << "1e3" << false << num << "1000";
        // Texts that would lose information as numbers stay strings: leading zeros here, and the
        // telephone-style code next.
        QTest::newRow("leading zeros stay a code") << "0101" << false << str << "0101";
        QTest::newRow("telephone number") << "01087654321" << false << str << "01087654321";
        // Sixteen digits pass the 15 significant digits a spreadsheet shows for a number, so this
        // stays text.
        QTest::newRow("beyond 15 digits") << "1234567890123456" << false << str << "1234567890123456";
        // In a column with the "@" text format, digits are stored as text.
        QTest::newRow("text cell keeps digits as text") << "12" << true << str << "12";
        QTest::newRow("empty is blank") << "" << false << 0 << "";
        // setValue never makes a formula; a leading "=" is kept as plain text.
        QTest::newRow("a leading = is text") << "=A1" << false << str << "=A1";
        // XML markup characters, Chinese text, spaces, a line break and a control character must
        // all come back unchanged.
        QTest::newRow("markup characters") << "a<b & \"c\" 'd'" << false << str << "a<b & \"c\" 'd'";
        QTest::newRow("Chinese, spaces, line break") << " 本级工会\n名称 " << false << str << " 本级工会\n名称 ";
        QTest::newRow("control character") << QStringLiteral("a\u0001b") << false << str << QStringLiteral("a\u0001b");
    }
    void valuesRoundTrip()
    {
        QFETCH(QString, input);
        QFETCH(bool, textFormat);
        QFETCH(int, type);
        QFETCH(QString, shown);
        auto book = Workbook::create();
        Worksheet &s = book->sheet(1);
        if (textFormat)
            s.setColumnNumberFormat(2, QStringLiteral("@"));
        s.setValue(3, 2, input);
        s.setValue(QStringLiteral("D5"), QStringLiteral("x")); // a neighbour keeps the row written
        auto back = saveAndReopen(*book);
        const QVariant v = back->sheet(1).value(3, 2);
        // A blank cell's invalid QVariant maps to 0 so it can be compared with the type column.
        QCOMPARE(v.isValid() ? v.typeId() : 0, type);
        QCOMPARE(back->sheet(1).text(QStringLiteral("B3")), shown);
        QCOMPARE(back->sheet(1).isBlank(3, 2), type == 0);
    }

    void bigNumbersAndSheetsByNameRoundTrip()
    {
        auto book = Workbook::create();
        book->sheet(1).setName(QStringLiteral("封面"));
        Worksheet &t = book->addSheet(QStringLiteral("表一  工会组织建设状况(1)"));
        // 123456789012 is an exact double and must read back and show without an exponent.
        t.setNumber(1, 1, 123456789012.0);
        t.setNumber(1, 2, 0.1);
        t.setFormula(2, 1, QStringLiteral("=A1*2"));
        // The formula is given with a leading "=" and a quoted sheet name holding spaces and
        // brackets; formula() later returns it without the "=".
        book->sheet(1).setFormula(1, 1, QStringLiteral("'表一  工会组织建设状况(1)'!A1"));
        t.setColumnWidth(3, 21.5);
        t.setRowHeight(4, 30);
        t.merge(QStringLiteral("A6:C7"));
        // Sheet numbers are 1-based, so 2 makes the added sheet the active one.
        book->setActiveSheet(2);
        auto back = saveAndReopen(*book);
        QCOMPARE(back->sheetCount(), 2);
        Worksheet &b = back->sheet(QStringLiteral("表一  工会组织建设状况(1)"));
        // number() is the sheet's 1-based position in the workbook.
        QCOMPARE(b.number(), 2);
        QCOMPARE(b.value(1, 1).toDouble(), 123456789012.0);
        QCOMPARE(b.text(1, 1), QStringLiteral("123456789012"));
        QCOMPARE(b.value(1, 2).toDouble(), 0.1);
        QCOMPARE(b.formula(2, 1), QStringLiteral("A1*2"));
        QCOMPARE(b.columnWidth(3), 21.5);
        QCOMPARE(b.rowHeight(4), 30.0);
        QCOMPARE(b.mergedRanges(), std::vector<CellRange>{CellRange::parse(QStringLiteral("A6:C7"))});
        QCOMPARE(back->activeSheet(), 2);

        // Renaming follows into the formulas that name the sheet; names a
        // spreadsheet refuses are refused here.
        b.setName(QStringLiteral("表一"));
        QCOMPARE(back->sheet(1).formula(1, 1), QStringLiteral("'表一'!A1"));
        // Refused names are a duplicate of another sheet, a slash, 32 characters (one over the 31
        // a spreadsheet allows), and an empty name.
        for (const QString &bad : {QStringLiteral("封面"), QStringLiteral("a/b"), QString(32, u'x'), QString()})
            QVERIFY_THROWS_EXCEPTION(Error, b.setName(bad));
        // An index past the sheet count or an unknown name throws instead of returning nothing.
        QVERIFY_THROWS_EXCEPTION(Error, back->sheet(3));
        QVERIFY_THROWS_EXCEPTION(Error, back->sheet(QStringLiteral("没有")));
    }

    // The summary run's pattern: a placeholder row 9, a total row below it,
    // every later row inserted at row 9.
    void insertRowMovesCellsMergesHeightsAndFormulas()
    {
        auto book = Workbook::create();
        Worksheet &s = book->sheet(1);
        Worksheet &other = book->addSheet(QStringLiteral("Other"));
        s.merge(QStringLiteral("A2:A8"));   // heading: above, stays
        s.merge(QStringLiteral("C7:C9"));   // reaches the place: grows
        s.merge(QStringLiteral("A11:B11")); // note below: moves
        CellFormat boxed;
        boxed.thinBorder = true;
        // The border and the height of row 9 make the placeholder row's look, which later checks
        // expect on the inserted rows.
        s.format(QStringLiteral("A9:C9"), boxed);
        s.setRowHeight(9, 20);
        s.setRowHeight(10, 25);
        s.setValue(10, 1, QStringLiteral("合计"));
        s.setFormula(10, 2, QStringLiteral("SUM(B8:B9)"));
        s.setFormula(12, 2, QStringLiteral("B10/2"));
        other.setFormula(1, 1, QStringLiteral("Sheet1!B10+Sheet1!B1"));

        // The first data row goes into row 9, and each later one is inserted at 9 and pushes
        // earlier ones down: afterwards "1" is on row 9, "2" on 10, "3" on 11 and the total row on
        // 12.
        s.setValue(9, 2, QStringLiteral("3"));
        for (const char *v : {"2", "1"}) {
            s.insertRow(9);
            s.setValue(9, 2, QString::fromLatin1(v));
        }

        auto back = saveAndReopen(*book);
        Worksheet &b = back->sheet(1);
        QCOMPARE(b.text(9, 2), QStringLiteral("1"));
        QCOMPARE(b.text(11, 2), QStringLiteral("3"));
        QCOMPARE(b.text(12, 1), QStringLiteral("合计"));
        // The total's range B8:B9 included the placeholder row, so rows inserted at 9 fall inside
        // it and it grows to B8:B11.
        QCOMPARE(b.formula(12, 2), QStringLiteral("SUM(B8:B11)"));
        // B10/2 on row 12 moves to row 14 and now points at the total on B12.
        QCOMPARE(b.formula(14, 2), QStringLiteral("B12/2"));
        // References from another sheet to Sheet1 rows at 9 or below move too; B1 stays.
        QCOMPARE(back->sheet(2).formula(1, 1), QStringLiteral("Sheet1!B12+Sheet1!B1"));
        // A2:A8 lies above and stays, C7:C9 reaches row 9 and grows by 2, and A11:B11 lies below
        // and moves by 2.
        const std::vector<CellRange> merges{CellRange::parse(QStringLiteral("A2:A8")),
                                            CellRange::parse(QStringLiteral("C7:C11")),
                                            CellRange::parse(QStringLiteral("A13:B13"))};
        QCOMPARE(b.mergedRanges(), merges);
        QCOMPARE(b.rowHeight(12), 25.0); // the total row's height went with it
        // New rows look like the placeholder row they pushed down.
        QCOMPARE(b.rowHeight(9), 20.0);
        const std::string sheetXml = partOf(path(QStringLiteral("t.xlsx")), QStringLiteral("xl/worksheets/sheet1.xml"));
        // A10 holds no value, yet its cell is written with a style, so the copied border survives
        // the save.
        QVERIFY(sheetXml.find("<c r=\"A10\" s=\"") != std::string::npos); // blank but bordered
        // The dimension spans A1 to C14, the last used row after two insertions.
        QVERIFY(sheetXml.find("<dimension ref=\"A1:C14\"/>") != std::string::npos);

        s.setValue(1, 1, QStringLiteral("x"));
        // Row 0 is refused, since rows are 1-based.
        QVERIFY_THROWS_EXCEPTION(Error, s.insertRow(0));
    }

    void deleteSheetRenumbersLaterSheets()
    {
        auto book = Workbook::create();
        for (const char *n : {"二", "三", "四"})
            book->addSheet(QString::fromUtf8(n)).setValue(1, 1, QString::fromUtf8(n));
        book->sheet(QStringLiteral("四")).setFormula(2, 1, QStringLiteral("二!A1&三!A1"));
        book->setActiveSheet(4);
        // Deleting sheet 2 moves later sheets up one position, the active index follows its sheet
        // from 4 to 3, and references to the deleted sheet's name become #REF!.
        book->deleteSheet(2);
        QCOMPARE(book->sheetCount(), 3);
        QCOMPARE(book->sheet(2).name(), QStringLiteral("三"));
        QCOMPARE(book->sheet(3).number(), 3);
        QCOMPARE(book->activeSheet(), 3); // still the same sheet
        QCOMPARE(book->sheet(3).formula(2, 1), QStringLiteral("#REF!&三!A1"));

        auto back = saveAndReopen(*book);
        QCOMPARE(back->sheetCount(), 3);
        QCOMPARE(back->sheet(2).text(1, 1), QStringLiteral("三"));
        QCOMPARE(back->sheet(3).text(1, 1), QStringLiteral("四"));
        // findSheet gives an empty result for a name that is not there, where sheet(name) throws.
        QVERIFY(!back->findSheet(QStringLiteral("二")));
        back->deleteSheet(3);
        back->deleteSheet(2);
        // The one remaining sheet cannot be deleted, and an index past the count throws.
        QVERIFY_THROWS_EXCEPTION(Error, back->deleteSheet(1)); // the last one stays
        QVERIFY_THROWS_EXCEPTION(Error, back->deleteSheet(5));
    }

    void numberFormatsAndFontsAreInTheSavedStyles()
    {
        const QStringList formats{QStringLiteral("@"), QStringLiteral("yyyy-mm-dd"), QStringLiteral("#,##0_ "),
                                  QStringLiteral("￥#,##0.00;￥-#,##0.00")};
        auto book = Workbook::create();
        Worksheet &s = book->sheet(1);
        // Row 5 is written before the column's format is set and row 6 after; both must read back
        // with that format.
        for (int c = 0; c < formats.size(); ++c) {
            s.setValue(5, c + 1, QStringLiteral("1234.5"));
            s.setColumnNumberFormat(c + 1, formats[c]);
            s.setValue(6, c + 1, QStringLiteral("77")); // written after: takes the column's format
        }
        s.setValue(2, 1, QStringLiteral("导出日期:"));
        s.setBold(2, 1, true);
        s.setFontSize(2, 1, 12);
        s.setHorizontalAlignment(QStringLiteral("A5:A7"), HorizontalAlignment::Left);

        auto back = saveAndReopen(*book);
        Worksheet &b = back->sheet(1);
        for (int c = 0; c < formats.size(); ++c) {
            QCOMPARE(b.numberFormat(5, c + 1), formats[c]);
            QCOMPARE(b.numberFormat(6, c + 1), formats[c]);
        }
        // Under "@", the value written after the format stays text; under a number format it stays
        // a double.
        QCOMPARE(b.value(6, 1).typeId(), QMetaType::QString); // "@" column holds texts
        QCOMPARE(b.value(6, 3).typeId(), QMetaType::Double);
        QVERIFY(b.isBold(2, 1));
        QCOMPARE(b.fontSize(2, 1), 12.0);
        // Bold applies only to the cell it was set on.
        QVERIFY(!b.isBold(5, 1));
        QCOMPARE(b.horizontalAlignment(7, 1), HorizontalAlignment::Left);
        // A cell never given an alignment reads back as General.
        QCOMPARE(b.horizontalAlignment(5, 2), HorizontalAlignment::General);

        const QString styles =
            QString::fromStdString(partOf(path(QStringLiteral("t.xlsx")), QStringLiteral("xl/styles.xml")));
        for (const char *code : {"yyyy-mm-dd", "#,##0_ ", "￥#,##0.00;￥-#,##0.00"})
            QVERIFY2(styles.contains(QStringLiteral("formatCode=\"%1\"").arg(QString::fromUtf8(code))), code);
        // "@" is written as the built-in format id 49 instead of a formatCode entry, which is why
        // it is left out of the loop above.
        QVERIFY(styles.contains(QLatin1String("numFmtId=\"49\""))); // "@" is the built-in text format
        // Bold and then the size must appear together in one font entry.
        QVERIFY(styles.contains(QLatin1String("<b/><sz val=\"12\"/>")));
        QVERIFY(styles.contains(QLatin1String("horizontal=\"left\"")));
    }

    // A workbook no program opened leaves the temporary folder for the report
    // folder (made when missing) under its title and the date; a second one of
    // the day gets a counter instead of replacing the first.
    void unopenedWorkbookIsKeptUnderAReadableName()
    {
        auto book = Workbook::create();
        book->sheet(1).setValue(1, 1, QStringLiteral("42"));
        const QString folder = path(QStringLiteral("reports/new"));
        const QDate day(2026, 12, 13);
        QStringList kept;
        for (int i = 0; i < 2; ++i) {
            // saveTemporary writes the workbook to a temporary file and returns its path;
            // keepInFolder moves that file into the folder, creating the folder when missing, so
            // the temporary path is gone afterwards.
            const QString temporary = book->saveTemporary(QStringLiteral("年报-5"));
            kept << Workbook::keepInFolder(temporary, folder, day);
            QVERIFY(!QFileInfo::exists(temporary));
        }
        // The second file of the same day gets " (2)" before the extension instead of replacing
        // the first.
        QCOMPARE(kept, (QStringList{QDir(folder).filePath(QStringLiteral("年报-5-20261213.xlsx")),
                                    QDir(folder).filePath(QStringLiteral("年报-5-20261213 (2).xlsx"))}));
        // The kept file opens as a workbook with the saved value.
        QCOMPARE(Workbook::open(kept.last())->sheet(1).text(QStringLiteral("A1")), QStringLiteral("42"));
    }

    void autoFitCountsChineseDouble()
    {
        auto book = Workbook::create();
        Worksheet &s = book->sheet(1);
        s.setValue(1, 1, QStringLiteral("abcdefgh"));
        s.setValue(1, 2, QStringLiteral("工会组织"));
        s.setValue(2, 2, QStringLiteral("ab"));
        s.setValue(1, 3, QStringLiteral("工会组织建设状况工会组织建设状况")); // merged: ignored
        s.merge(QStringLiteral("C1:D1"));
        s.setValue(2, 3, QStringLiteral("12"));
        s.setColumnWidth(5, 30); // empty: left as it is
        for (int c = 1; c <= 5; ++c)
            s.autoFitColumn(c);
        // Four CJK characters count as eight half-widths, the same as eight Latin letters, so
        // columns 1 and 2 get equal widths; the shorter "ab" below does not change column 2.
        QCOMPARE(s.columnWidth(2), s.columnWidth(1));
        // The allowed range leaves room for padding added to the measured width.
        QVERIFY(s.columnWidth(1) >= 8 && s.columnWidth(1) <= 11);
        // The long text in a merged cell is ignored, so column 3 is measured from "12" alone.
        QVERIFY(s.columnWidth(3) < 6);
        // A column with nothing in it keeps the width set before.
        QCOMPARE(s.columnWidth(5), 30.0);
        s.setFontSize(1, 1, 22);
        s.autoFitColumn(1);
        // A larger font widens the fit, so the 22-point cell must need more than 1.8 times the
        // default-size width.
        QVERIFY(s.columnWidth(1) > 1.8 * s.columnWidth(2));
    }

    void templateOpensAsWorkbook()
    {
        auto book = Workbook::open(builtTemplate(QStringLiteral("2009基层以上汇总表.xltx")));
        const QString types = QStringLiteral("[Content_Types].xml");
        // The template's content types declare a template; saving it must switch to an ordinary
        // workbook type and drop the template type.
        QVERIFY(partOf(builtTemplate(QStringLiteral("2009基层以上汇总表.xltx")), types).find("template.main+xml") !=
                std::string::npos);
        book->save(path(QStringLiteral("from-template.xlsx")));
        const std::string saved = partOf(path(QStringLiteral("from-template.xlsx")), types);
        QVERIFY(saved.find("spreadsheetml.sheet.main+xml") != std::string::npos);
        QVERIFY(saved.find("template.main+xml") == std::string::npos);
    }

    // Each row names one of sheets 2 to 25 of the summary template, its title, and how many value
    // columns it has; column 1 holds the row labels.
    void summaryTemplateTotalsCoverInsertedRows_data()
    {
        QTest::addColumn<int>("sheet");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("values");
        const QList<QPair<const char *, int>> sheets{{"表一  工会组织建设状况(1)", 9},
                                                     {"表一  工会组织建设状况(2)", 8},
                                                     {"表二  工会干部协管工作", 13},
                                                     {"表三  工会干部教育培训工作", 8},
                                                     {"表四  工会保障工作(1)", 11},
                                                     {"表四  工会保障工作(2)", 13},
                                                     {"表四  工会保障工作(3)", 11},
                                                     {"表四  工会保障工作(4)", 7},
                                                     {"表四  工会保障工作(5)", 10},
                                                     {"表五  工会法律工作(1)", 11},
                                                     {"表五  工会法律工作(2)", 9},
                                                     {"表五  工会法律工作(3)", 9},
                                                     {"表五  工会法律工作(4)", 10},
                                                     {"表六  工会劳动保护工作", 8},
                                                     {"表七  工会劳动合同、集体合同和民主参与工作", 7},
                                                     {"表八  工会经济技术工作(1)", 7},
                                                     {"表八  工会经济技术工作(2)", 8},
                                                     {"表九  工会经费审查和财务工作(1)", 12},
                                                     {"表九  工会经费审查和财务工作(2)", 11},
                                                     {"表十  工会宣传教育和职工文化体育工作", 7},
                                                     {"表十一  工会国际工作和对外经济技术交流工作", 8},
                                                     {"表十二  开展创建劳动关系和谐企业与工业园区活动(1)", 12},
                                                     {"表十二  开展创建劳动关系和谐企业与工业园区活动(2)", 12},
                                                     {"表十二  开展创建劳动关系和谐企业与工业园区活动(3)", 6}};
        for (int i = 0; i < sheets.size(); ++i)
            QTest::addRow("sheet %d", i + 2) << i + 2 << QString::fromUtf8(sheets[i].first) << sheets[i].second;
    }
    void summaryTemplateTotalsCoverInsertedRows()
    {
        QFETCH(int, sheet);
        QFETCH(QString, title);
        QFETCH(int, values);
        auto book = Workbook::open(builtTemplate(QStringLiteral("2009基层以上汇总表.xltx")));
        // 25 sheets are the cover plus the 24 listed in the data.
        QCOMPARE(book->sheetCount(), 25);
        QCOMPARE(book->sheet(1).name(), QStringLiteral("封面"));
        Worksheet &s = book->sheet(sheet);
        QCOMPARE(s.name(), title);
        QCOMPARE(s.text(1, 1), title);
        QVERIFY(s.text(2, 1).isEmpty()); // the caption goes here
        QCOMPARE(s.lastColumn(), values + 1);
        for (int c = 1; c <= values + 1; ++c)
            QVERIFY(s.isBlank(9, c));
        // Three data rows the summary's way: the first into row 9, the others
        // inserted above it.
        for (int i = 0; i < 3; ++i) {
            if (i > 0)
                s.insertRow(9);
            for (int c = 2; c <= values + 1; ++c)
                s.setValue(9, c, QString::number(i + 1));
        }
        auto back = saveAndReopen(*book, QStringLiteral("summary.xlsx"));
        Worksheet &b = back->sheet(sheet);
        QVERIFY(b.text(12, 1).startsWith(QStringLiteral("合")));
        for (int c = 2; c <= values + 1; ++c) {
            const QString col = CellAddress::columnName(c);
            // The template's totals start at row 8, so every row inserted at 9 falls inside them;
            // for column B this gives SUM(B8:B11).
            QCOMPARE(b.formula(12, c),
                     QStringLiteral("SUM(%1:%2)").arg(col + QLatin1Char('8'), col + QStringLiteral("11")));
            // Row 8 sits at the top of the sum and must hold no number, or it would be counted in
            // the total.
            QCOMPARE(b.value(8, c).typeId() == QMetaType::Double, false); // nothing numeric in the sum's top row
        }
        // On sheets 3 and 23, row 8 holds heading texts, which the sum can include without
        // changing the total.
        if (sheet == 3) {
            QCOMPARE(b.text(8, 2), QStringLiteral("是"));
            QCOMPARE(b.text(8, 3), QStringLiteral("否"));
        }
        if (sheet == 23)
            QCOMPARE(b.text(8, 4), QStringLiteral("同级党委政府领导"));
    }

    void damagedOrMissingFilesFailClearly_data()
    {
        // kind chooses how the file is damaged, and expected is a fragment the error text must
        // contain.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing") << "missing"
                                 << "不存在";
        QTest::newRow("not a zip") << "text"
                                   << "不是工作簿文件";
        QTest::newRow("cut short") << "truncated"
                                   << "无法";
        QTest::newRow("zip without a workbook") << "nowb"
                                                << "不是有效的工作簿";
        QTest::newRow("broken sheet XML") << "badxml"
                                          << "已损坏";
    }
    void damagedOrMissingFilesFailClearly()
    {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        const QString file = path(kind + QStringLiteral("-模版.xltx"));
        const QString good = builtTemplate(QStringLiteral("2009打印表.xltx"));
        if (kind == QLatin1String("text")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("this is not a workbook\n");
        } else if (kind == QLatin1String("truncated")) {
            QFile in(good), out(file);
            QVERIFY(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
            // Only the first half of a real template is kept, so the zip's central directory at
            // the end is lost.
            out.write(in.read(in.size() / 2));
        } else if (kind != QLatin1String("missing")) {
            std::vector<ZipPackage::Part> parts = ZipPackage::read(good);
            if (kind == QLatin1String("nowb")) {
                // The package keeps every part except the workbook itself.
                std::erase_if(parts, [](const ZipPackage::Part &p) { return p.name == "xl/workbook.xml"; });
            } else {
                for (ZipPackage::Part &p : parts) {
                    if (p.name == QLatin1String("xl/worksheets/sheet2.xml"))
                        p.data.resize(p.data.size() / 2);
                }
            }
            // The parts are written back as a valid zip, so only their content is damaged.
            ZipPackage::write(file, parts);
        }
        try {
            Workbook::open(file);
            // QFAIL is reached only when open did not throw; an exception of another type escapes
            // the catch and fails the test as well.
            QFAIL("opened a damaged file");
        } catch (const FileError &e) {
            QVERIFY2(e.text().contains(expected), qPrintable(e.text()));
            // The error text must also name the file, with native separators.
            QVERIFY2(e.text().contains(QDir::toNativeSeparators(file)), qPrintable(e.text()));
        }
    }

    // A streamed workbook whose rows pass the size of one compressed piece
    // several times over, in two sheets: the compressor thread gives the same
    // bytes as deflating in line, the widths measured over all rows come out
    // in front of them, and no scratch file is left in the folder.
    void streamedWorkbookSameOnEitherCompressor()
    {
        QTemporaryDir dir;
        // Writes the same two-sheet workbook with the given compressor and returns the file's
        // bytes, empty if it cannot be opened.
        const auto write = [&](const QString &name, XlsxStreamWriter::Compressor compressor) {
            XlsxStreamWriter w(dir.filePath(name), compressor);
            w.setSheetName(QStringLiteral("甲"));
            // Widths for columns 1 to 3 are measured over every row written, including the last
            // one added after the loop.
            w.fitColumns(1, 3);
            for (int r = 1; r <= 40000; ++r) {
                w.beginRow(r);
                w.addInteger(1, qint64(r) * 7919);
                w.addText(2, QStringLiteral("第%1行 & <其他>").arg(r));
                // r / 8.0 gives 0.5 on row 4, which is checked after reopening.
                w.addNumber(3, r / 8.0);
            }
            w.beginRow(40001);
            // Thirty wide characters make the widest entry in column 2, which decides its fitted
            // width.
            w.addText(2, QString(30, u'宽'));
            // A vertical tab, a character outside the basic plane, a line break, a tab, a quote
            // and XML markup must all survive the stream.
            w.addText(3, QStringLiteral("a\x0B\U0001F600\n\t\"&<>x"));
            w.addSheet(QStringLiteral("乙"));
            for (int r = 1; r <= 3; ++r) {
                w.beginRow(r);
                w.addInteger(1, r);
            }
            w.finish();
            QFile f(dir.filePath(name));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray inLine = write(QStringLiteral("a.xlsx"), XlsxStreamWriter::Compressor::InLine);
        const QByteArray threaded = write(QStringLiteral("b.xlsx"), XlsxStreamWriter::Compressor::OwnThread);
        QVERIFY(inLine.size() > 500000);
        // Byte-for-byte equality shows the threaded compressor produces exactly the in-line
        // output.
        QVERIFY(inLine == threaded);
        // Hidden files are listed too, so no leftover scratch file can escape the check.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"a.xlsx", "b.xlsx"}));

        auto book = Workbook::open(dir.filePath(QStringLiteral("b.xlsx")));
        QCOMPARE(book->sheetCount(), 2);
        Worksheet &first = book->sheet(1);
        // Row 40000 holds 40000 · 7919 = 316760000, read back as a double.
        QCOMPARE(first.value(40000, 1), QVariant(40000.0 * 7919));
        QCOMPARE(first.text(39999, 2), QStringLiteral("第39999行 & <其他>"));
        QCOMPARE(first.value(4, 3), QVariant(0.5));
        QCOMPARE(first.columnWidth(2), 61.5); // the last row's sixty half-widths decide
        QCOMPARE(first.text(40001, 3), QStringLiteral("a\x0B\U0001F600\n\t\"&<>x"));
        QCOMPARE(book->sheet(2).value(3, 1), QVariant(3.0));
    }

    // Parts stored, deflated here and deflated by the caller read back whole,
    // with the short records and with every size and offset in Zip64 form.
    void zipStreamReadsBack_data()
    {
        QTest::addColumn<bool>("zip64");
        QTest::newRow("short records") << false;
        QTest::newRow("zip64 records") << true;
    }
    void zipStreamReadsBack()
    {
        QFETCH(bool, zip64);
        const QString file = path(QStringLiteral("parts.zip"));
        const std::string stored = "stored as it is", text(100000, 'x');
        // The 2000-byte buffer must hold the whole compressed text in one call; 100000 repeated
        // bytes deflate far below that.
        std::string deflated(2000, '\0');
        {
            z_stream z{};
            // Negative window bits give raw deflate without a zlib header or trailer, the form a
            // zip entry holds; level 1 is the fastest.
            QCOMPARE(deflateInit2(&z, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.data()));
            z.avail_in = uInt(text.size());
            z.next_out = reinterpret_cast<Bytef *>(deflated.data());
            z.avail_out = uInt(deflated.size());
            // Z_FINISH must reach the stream end in one call, which holds only because the output
            // fit in the buffer.
            QCOMPARE(deflate(&z, Z_FINISH), Z_STREAM_END);
            // The unused tail of the buffer is cut off, leaving exactly the compressed bytes.
            deflated.resize(deflated.size() - z.avail_out);
            deflateEnd(&z);
        }
        ZipStream zip(file);
        // A limit of 0 makes every entry's sizes and offsets use the Zip64 records.
        if (zip64)
            zip.setZip64Limit(0);
        // The third argument, 0, is given only for the entry named as stored; the next entry uses
        // the default.
        zip.add("a/stored.txt", stored, 0);
        zip.add("b/名字.xml", text);
        ZipStream::Deflated part;
        // For caller-deflated data, the CRC and both sizes are given up front because the writer
        // never sees the plain bytes; the callback writes only the compressed bytes.
        part.crc = std::uint32_t(crc32(0, reinterpret_cast<const Bytef *>(text.data()), uInt(text.size())));
        part.size = text.size();
        part.compressed = deflated.size();
        zip.addDeflated("c/given.xml", part, [&](AtomicFile &f) { f.write(deflated.data(), qint64(deflated.size())); });
        zip.commit();

        int error = 0;
        // ZIP_CHECKCONS makes libzip run stricter consistency checks, so mismatched headers fail
        // the open.
        zip_t *z = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
        QVERIFY2(z, qPrintable(QString::number(error)));
        const auto read = [&](const char *name) {
            std::string got;
            if (zip_file_t *f = zip_fopen(z, name, 0)) {
                char buf[4096];
                zip_int64_t n = 0;
                while ((n = zip_fread(f, buf, sizeof buf)) > 0)
                    got.append(buf, std::size_t(n));
                // A failed read replaces the content with a marker so the comparison fails.
                if (n < 0)
                    got = "(read failed)";
                zip_fclose(f);
            }
            return got;
        };
        // Exactly three entries must be present, one per add call.
        QCOMPARE(zip_get_num_entries(z, 0), 3);
        QVERIFY(read("a/stored.txt") == stored);
        QVERIFY(read("b/名字.xml") == text);
        QVERIFY(read("c/given.xml") == text);
        zip_close(z);
    }

    void unwritableTargetsFailClearly()
    {
        auto book = Workbook::create();
        // Saving does not create missing folders, and a folder's own path cannot be written as a
        // file; both fail as FileError.
        QVERIFY_THROWS_EXCEPTION(FileError, book->save(path(QStringLiteral("no/such/folder/x.xlsx"))));
        QVERIFY_THROWS_EXCEPTION(FileError, book->save(m_dir.path()));
        // 40000 characters pass the 32767 a spreadsheet cell can hold, so the text is refused.
        QVERIFY_THROWS_EXCEPTION(Error, book->sheet(1).setText(1, 2, QString(40000, u'x')));
    }
};

QTEST_GUILESS_MAIN(TestWorkbook)
#include "tst_workbook.moc"
