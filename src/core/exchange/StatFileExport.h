#pragma once

#include "app/RecordList.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tq {
class Interaction;
}
namespace tq::db {
class Database;
}

namespace tq::exchange {

// The files for statistics programs a data list can be written to.
enum class StatFormat { Sav, Dta, Csv };

struct StatFileOptions {
    StatFormat format = StatFormat::Sav;
    bool gbk = false; // CSV only: GBK in place of UTF-8
    QString codebook; // a codebook workbook to write as well; empty for none
};

// A data list (the same statement as the list export) written for SPSS,
// Stata or a spreadsheet program, with the captions and value meanings of the
// catalogue, and optionally its codebook; the files appear under their names
// only when complete.
class StatFileExport {
public:
    explicit StatFileExport(Interaction &ui) : m_ui(ui) {}

    // The command of the windows: refuses an empty list, asks for the file
    // (and whether to replace a codebook of that name beside it), writes with
    // the progress window and reports. Returns the file written, empty when
    // nothing was. Failures raise tq::Error.
    QString save(db::Database &db, const ListQuery &query, const QString &title, StatFormat format, bool gbk,
                 bool codebook);

    // The file work alone: the rows of `query` to `path`, the codebook's
    // figures gathered on the way. Raises tq::Error.
    static void write(db::Database &db, const ListQuery &query, const QString &title, const QString &path,
                      const StatFileOptions &options, Interaction &ui);

    // By the file's extension (without regard to case); none for any other.
    static std::optional<StatFormat> formatOf(const QString &path);
    static QString extension(StatFormat format);
    static QStringList extensions();
    static QString filter(StatFormat format);
    // "<name>-变量说明.xlsx" beside `path`.
    static QString codebookBeside(const QString &path);

    static QString emptyMessage() { return QStringLiteral("导出出错:数据表为空，不能导出！"); }
    static QString writtenMessage(StatFormat format, const QString &path, const QString &codebook);

private:
    QString askFile(const QString &title, StatFormat format);

    Interaction &m_ui;
};

} // namespace tq::exchange
