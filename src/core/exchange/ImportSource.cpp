#include "exchange/ImportSource.h"

#include "app/AppPaths.h"
#include "app/Session.h"
#include "common/Interaction.h"
#include "db/CodeCheck.h"
#include "exchange/CopyColumns.h"
#include "exchange/ImportValueCheck.h"
#include "exchange/ReportHeader.h"
#include "exchange/ReportSeal.h"
#include "logic/RuleCatalogue.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <fcntl.h>
#include <mutex>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace tq::exchange {

namespace {

// A code stored as a fraction or a text would be taken for another record's
// code by everything that works by code; such files are sent back.
QString notWholeCodes(const QString &path, qint64 n)
{
    return QStringLiteral("您选择的文件 %1 中有 %2 个记录的单位编号不是整数，不能导入。请核对这些记录的单位编号。")
        .arg(QDir::toNativeSeparators(path))
        .arg(n);
}

DamagedFileError damaged(const QString &path, const QString &why)
{
    return DamagedFileError(QStringLiteral("文件'%1'已经损坏或者不是数据库文件，不能导入（%2）。")
                                .arg(QDir::toNativeSeparators(path), why));
}

const QString ChooseTitle = QStringLiteral("选择导入文件");
const QString Filter = QStringLiteral("Access文件(*.mdb)");

// Whether another process holds a write lock on `bytes` bytes of `file` from
// `offset`: the lock SQLite takes on a database file (rollback journal) or on
// its -shm file (WAL) while it writes. Only asked, never taken: the received
// files are not touched.
bool writeLockHeld(const QString &file, off_t offset, off_t bytes)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock probe {};
    probe.l_type = F_RDLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = offset;
    probe.l_len = bytes;
    const bool held = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

// A program writing the file now: its changes are half there, neither the
// old nor the new state can be copied.
bool beingWritten(const QString &path)
{
    constexpr off_t kPendingByte = 0x40000000; // then the reserved byte and the shared range
    constexpr off_t kWalWriteLock = 120;
    return writeLockHeld(path, kPendingByte, 2 + 510) || writeLockHeld(path + QStringLiteral("-shm"), kWalWriteLock, 1);
}

// Copies a journal or WAL file that lies beside the received file, so that
// opening the private copy rolls back what a crashed writer left or takes in
// what another program committed to its log.
void copySidecar(const QString &path, const QString &copy, const QString &suffix)
{
    const QString from = path + suffix;
    if (!QFileInfo(from).isFile())
        return;
    if (!QFile::copy(from, copy + suffix))
        throw FileError(QStringLiteral("无法读取文件'%1'。").arg(QDir::toNativeSeparators(from)));
}

const QString PrivatePattern = QStringLiteral("tallowmere-import-");
const QString LockName = QStringLiteral("lock");

// Removes the private folders of imports that were killed. A living import
// holds an advisory lock on the lock file in its folder; a folder whose lock
// can be taken, or that never got one and is older than a minute, has no
// import behind it.
void removeAbandonedCopies()
{
    const QDir temp(QDir::tempPath());
    for (const QFileInfo &dir : temp.entryInfoList({PrivatePattern + QStringLiteral("*")}, QDir::Dirs | QDir::Hidden)) {
        if (dir.isSymLink())
            continue;
        const QByteArray lock = QFile::encodeName(QDir(dir.filePath()).filePath(LockName));
        const int fd = ::open(lock.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        bool abandoned = false;
        if (fd >= 0) {
            abandoned = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            if (abandoned)
                QDir(dir.filePath()).removeRecursively();
            ::close(fd);
        } else if (dir.lastModified().secsTo(QDateTime::currentDateTime()) > 60) {
            QDir(dir.filePath()).removeRecursively();
        }
    }
}

QString quotedName(const QString &name)
{
    return QStringLiteral("\"") + name + QStringLiteral("\"");
}

} // namespace

const QString &ImportSource::table()
{
    static const QString name = QStringLiteral("dt_data");
    return name;
}

QString ImportSource::choose(Interaction &ui)
{
    return ui.openFileName(ChooseTitle, Filter, AppPaths::documentsDir()).trimmed();
}

QStringList ImportSource::chooseSeveral(Interaction &ui)
{
    return ui.openFileNames(ChooseTitle, Filter, AppPaths::documentsDir());
}

QString ImportSource::failureSentence(const QString &path)
{
    return QStringLiteral("从文件'%1'导入数据时发生错误，没有导入该文件中的数据：").arg(QDir::toNativeSeparators(path));
}

FileError ImportSource::failure(const QString &path, const QString &why)
{
    return FileError(failureSentence(path) + QLatin1Char('\n') + why);
}

ImportSource::ImportSource(const QString &path, bool restoreHeader)
    : m_dir(QDir(QDir::tempPath()).filePath(QStringLiteral("tallowmere-import-XXXXXX"))), m_path(path)
{
    if (!m_dir.isValid())
        throw FileError(QStringLiteral("无法在临时文件夹中建立文件：%1").arg(m_dir.errorString()));
    // This import's lock first, so that the cleanup below passes it by.
    m_lock = ::open(QFile::encodeName(m_dir.filePath(LockName)).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_lock >= 0)
        ::flock(m_lock, LOCK_EX | LOCK_NB);
    // Once a run: a batch of many files need not list the temporary folder
    // for each of them.
    static std::once_flag cleaned;
    std::call_once(cleaned, removeAbandonedCopies);
    m_copy = m_dir.filePath(QStringLiteral("source.mdb"));
    if (beingWritten(path))
        throw db::DatabaseBusyError(QStringLiteral("数据库文件正被其他程序使用：") + QDir::toNativeSeparators(path));
    if (restoreHeader) {
        m_transformed = ReportHeader::copyRestored(path, m_copy);
    } else if (!QFile::copy(path, m_copy)) {
        throw FileError(QStringLiteral("无法读取文件'%1'。").arg(QDir::toNativeSeparators(path)));
    }
    copySidecar(path, m_copy, QStringLiteral("-journal"));
    copySidecar(path, m_copy, QStringLiteral("-wal"));
    try {
        m_db = db::Database::openUntrusted(m_copy);
        // Before any record is read: a view or virtual table in place of a
        // table could make every later query run without end.
        try {
            m_db.requirePlainTables({table(), QStringLiteral("ct_label"), QStringLiteral("ct_seal")});
        } catch (const db::DbError &e) {
            throw DamagedFileError(
                QString(e.text()).replace(QDir::toNativeSeparators(m_copy), QDir::toNativeSeparators(path)));
        }
        // Rows that break the file's own CHECK rules are not damage: the
        // import looks at the codes itself and says what is wrong with them.
        m_db.exec(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
        // A bit changed on the way leaves the file sound but a value
        // different: the seal the export wrote shows it, in scan(), which
        // reads every record and so finds a truncated file as well. A file
        // without a seal gets the engine's own check here.
        m_seal = ReportSeal::stored(m_db);
        m_sealed = m_seal.has_value();
        if (!m_sealed) {
            // A truncated file still opens; only reading every page shows the loss.
            db::Statement st = m_db.prepare(QStringLiteral("PRAGMA quick_check"));
            QStringList problems;
            while (st.step() && problems.size() < 3)
                problems << st.textValue(0);
            if (problems != QStringList{QStringLiteral("ok")})
                throw damaged(path, problems.join(QStringLiteral("; ")));
        }
    } catch (const db::DbError &e) {
        // The engine's reason, without the name of the private copy.
        throw damaged(path, e.text().section(QChar(u'：'), -1));
    }
}

ImportSource::~ImportSource()
{
    m_db.close();
    if (m_lock >= 0)
        ::close(m_lock);
}

QString ImportSource::label()
{
    return Session::readLabel(m_db);
}

qint64 ImportSource::markFailingChecked(db::Database &working, const QSet<qint64> &kept) const
{
    // A record the file marks as checked (1) has passed the sender's
    // checks, not necessarily this program's. States 0 and 2 stay as sent.
    db::Statement mark = working.prepare(QStringLiteral("UPDATE main.") + CopyColumns::quoted(table()) +
                                         QStringLiteral(" SET RecordState = 2 WHERE c901 = ?"));
    qint64 marked = 0;
    for (const qint64 c : m_failingChecked) {
        if (kept.contains(c))
            continue;
        mark.reset();
        mark.bind(1, c);
        while (mark.step()) {
        }
        ++marked;
    }
    return marked;
}

QStringList ImportSource::arrivingValues(db::Database &working, const QStringList &columns,
                                         const QString &qualifier) const
{
    const bool marking = !m_failingChecked.isEmpty();
    const QString failing =
        marking ? CopyColumns::codeSet(working, QStringLiteral("tq_failing"), m_failingChecked) : QString();
    QStringList values;
    values.reserve(columns.size());
    for (const QString &c : columns) {
        const QString value = qualifier + CopyColumns::quoted(c);
        values << (marking && c.compare(QLatin1String("RecordState"), Qt::CaseInsensitive) == 0
                       ? QStringLiteral("CASE WHEN %1c901 IN %2 THEN 2 ELSE %3 END").arg(qualifier, failing, value)
                       : value);
    }
    return values;
}

const QStringList &ImportSource::columns()
{
    if (!m_columns)
        m_columns = m_db.columnNames(table());
    return *m_columns;
}

QStringList ImportSource::canonical(QStringList columns)
{
    for (QString &n : columns)
        n = n.toLower();
    std::sort(columns.begin(), columns.end());
    return columns;
}

const QStringList &ImportSource::canonicalColumns()
{
    if (!m_canonical)
        m_canonical = canonical(columns());
    return *m_canonical;
}

db::DbError ImportSource::shortfall(qint64 accepted) const
{
    return db::DbError(QStringLiteral("文件'%1'中有 %2 个记录，数据库只接受了其中 %3 个，没有导入任何记录。")
                           .arg(QDir::toNativeSeparators(m_path))
                           .arg(m_rows)
                           .arg(accepted));
}

std::optional<QString> ImportSource::columnRefusal(db::Database &working, bool everyColumn)
{
    const QString &t = table();
    if (!hasTable(t))
        return QStringLiteral("您选择的文件中不存在名字为") + quotedName(t) + QStringLiteral("的数据表");
    if (!working.hasTable(t))
        return QStringLiteral("系统中不存在名字为") + quotedName(t) + QStringLiteral("的数据表");
    const QStringList ours = working.columnNames(t);
    const QStringList &theirs = columns();
    if (everyColumn) {
        if (const QString missing = CopyColumns::firstMissing(ours, theirs); !missing.isEmpty())
            return QStringLiteral("您选择的文件中的数据表") + quotedName(t) + QStringLiteral("缺少字段") +
                   quotedName(missing) + QStringLiteral("，不能导入。");
    }
    if (const QString extra = CopyColumns::firstMissing(theirs, ours); !extra.isEmpty())
        return QStringLiteral("您选择的文件中的数据表") + quotedName(t) + QStringLiteral("有系统中不存在的字段") +
               quotedName(extra) + QStringLiteral("，不能导入。");
    return std::nullopt;
}

std::optional<QString> ImportSource::refusal(db::Database &working, bool everyColumn)
{
    if (auto why = columnRefusal(working, everyColumn))
        return why;
    if (const qint64 n = db::CodeCheck::countNotWhole(m_db); n > 0)
        return notWholeCodes(m_path, n);
    return std::nullopt;
}

std::optional<QString> ImportSource::wholeFileRefusal(db::Database &working)
{
    if (auto why = columnRefusal(working, true))
        return why;
    return scan(working);
}

std::optional<QString> ImportSource::scan(db::Database &working)
{
    return scan(&working);
}

std::optional<QString> ImportSource::codeRefusal()
{
    return scan(nullptr);
}

std::optional<QString> ImportSource::scan(db::Database *working)
{
    const QString shownPath = QDir::toNativeSeparators(m_path);
    // Columns in the seal's order, so that the seal can be computed on the
    // way.
    const QStringList names = canonicalColumns();
    const int code = int(names.indexOf(QStringLiteral("c901")));
    const int state = int(names.indexOf(QStringLiteral("recordstate")));
    if (code < 0)
        return QStringLiteral("您选择的文件中的数据表\"dt_data\"缺少字段\"c901\"，不能导入。");
    QStringList quoted;
    for (const QString &n : names)
        quoted << CopyColumns::quoted(n);
    std::optional<ImportValueCheck> own;
    const ImportValueCheck *limits = nullptr;
    if (working)
        limits = m_limits ? m_limits : &own.emplace(*working, names);
    std::optional<ReportSeal::Hasher> hasher;
    if (m_seal)
        hasher.emplace(names);
    qint64 notWhole = 0, missing = 0;
    QString repeated, badValue;
    m_rows = 0;
    m_failingChecked.clear();
    // The records are read in the file's own order, the quickest. A report
    // holds them in code order: the seal is then computed on the way and a
    // repeated code sits next to itself. Otherwise the codes are sorted
    // afterwards and the seal takes a pass of its own.
    bool inCodeOrder = true;
    std::vector<qint64> codes;
    try {
        db::Statement st = m_db.prepare(QStringLiteral("SELECT ") + quoted.join(u',') +
                                        QStringLiteral(" FROM main.dt_data ORDER BY rowid"));
        std::optional<logic::RuleValueReader> reader;
        if (state >= 0 && working)
            reader.emplace(st);
        logic::RuleValues values;
        sqlite3_stmt *row = st.handle();
        std::optional<qint64> previous;
        while (st.step()) {
            ++m_rows;
            std::optional<qint64> current;
            switch (sqlite3_column_type(row, code)) {
            case SQLITE_NULL:
                ++missing;
                break;
            case SQLITE_INTEGER:
                current = sqlite3_column_int64(row, code);
                codes.push_back(*current);
                break;
            default:
                ++notWhole;
            }
            if (inCodeOrder && (!current || (previous && *current <= *previous)))
                inCodeOrder = false;
            previous = current;
            if (hasher && inCodeOrder)
                hasher->add(row);
            if (limits && badValue.isEmpty() && !limits->fits(row)) {
                const QString why = limits->problem(st);
                if (!why.isEmpty())
                    badValue = QStringLiteral(
                                   "您选择的文件 %1 中单位编号为 %2 的记录，%3，录入界面不会写出这样的值，不能导入。")
                                   .arg(shownPath, st.isNull(code) ? QString() : st.textValue(code), why);
            }
            // Checked by the sender is not checked here: such a record
            // is checked again and marked as failing when a rule fails.
            if (reader && current && sqlite3_column_type(row, state) == SQLITE_INTEGER &&
                sqlite3_column_int64(row, state) == 1) {
                reader->read(st, values);
                if (!logic::RuleCatalogue::forEachFailure(values, [](int) {}))
                    m_failingChecked << *current;
            }
        }
        if (!inCodeOrder) {
            std::sort(codes.begin(), codes.end());
            const auto twice = std::adjacent_find(codes.begin(), codes.end());
            if (twice != codes.end())
                repeated = QString::number(*twice);
        }
        if (m_seal) {
            const ReportSeal::Seal found = inCodeOrder ? hasher->result() : ReportSeal::compute(m_db);
            if (found != *m_seal)
                throw DamagedFileError(
                    QStringLiteral("报送文件'%1'已损坏：其中的记录与文件自带的校验值不符，不能导入。请对方重新报送。")
                        .arg(shownPath));
        }
    } catch (const DamagedFileError &) {
        throw;
    } catch (const db::DbError &e) {
        throw damaged(m_path, e.text().section(QChar(u'：'), -1));
    }
    m_scanned = working != nullptr;
    if (notWhole > 0)
        return notWholeCodes(m_path, notWhole);
    // A record without a code, or two records under one code, is the file's
    // own fault: no record of the working database is involved.
    if (missing > 0)
        return QStringLiteral("您选择的文件 %1 中有 %2 个记录没有单位编号，不能导入。").arg(shownPath).arg(missing);
    if (!repeated.isEmpty())
        return QStringLiteral("您选择的文件 %1 中单位编号为 %2 的记录不止一个，不能导入。").arg(shownPath, repeated);
    if (!badValue.isEmpty())
        return badValue;
    return std::nullopt;
}

} // namespace tq::exchange
