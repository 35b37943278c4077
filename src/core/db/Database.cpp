#include "db/Database.h"

#include "common/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <sqlite3.h>

namespace tq::db {

namespace {

// Settings of the engine itself, made before its first connection (every
// connection here is opened in this file, after this). Its memory
// statistics take a lock shared by every connection at each allocation;
// nothing here reads them, and an import checks a file on one thread while
// copying it on another.
void configureEngine()
{
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    Q_UNUSED(configured);
}

// int(x): the next whole number downwards, as the summary formulas expect.
void sqlInt(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc != 1)
        return sqlite3_result_null(ctx);
    sqlite3_value *v = argv[0];
    switch (sqlite3_value_numeric_type(v)) {
    case SQLITE_INTEGER:
        sqlite3_result_int64(ctx, sqlite3_value_int64(v));
        return;
    case SQLITE_FLOAT: {
        const double d = std::floor(sqlite3_value_double(v));
        if (d >= -9.2e18 && d <= 9.2e18)
            sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(d));
        else
            sqlite3_result_double(ctx, d);
        return;
    }
    default:
        sqlite3_result_null(ctx);
    }
}

QString utf8(const char *s)
{
    return s ? QString::fromUtf8(s) : QString();
}

// The engine speaks English; every failure it reports is told in Chinese
// first, with the engine's own words after it for whoever has to dig deeper.
QString explained(int rc, const QString &engineText)
{
    // A trigger's RAISE carries the schema's own words: they stand as written.
    if (rc == SQLITE_CONSTRAINT_TRIGGER && !engineText.isEmpty())
        return engineText;
    QString why;
    switch (rc & 0xff) {
    case SQLITE_NOTADB:
        why = QStringLiteral("文件不是数据库文件");
        break;
    case SQLITE_CORRUPT:
        why = QStringLiteral("数据库文件已经损坏");
        break;
    case SQLITE_CANTOPEN:
        why = QStringLiteral("无法打开数据库文件");
        break;
    case SQLITE_READONLY:
        why = QStringLiteral("数据库文件是只读的，不能写入");
        break;
    case SQLITE_FULL:
        why = QStringLiteral("磁盘空间已满");
        break;
    case SQLITE_IOERR:
        why = QStringLiteral("读写数据库文件时出错");
        break;
    case SQLITE_NOMEM:
        why = QStringLiteral("内存不足");
        break;
    case SQLITE_CONSTRAINT:
        why = QStringLiteral("数据不符合数据库的约束条件");
        break;
    case SQLITE_TOOBIG:
        why = QStringLiteral("数据太大");
        break;
    case SQLITE_ERROR:
        why = QStringLiteral("数据库语句不能执行");
        break;
    default:
        why = QStringLiteral("数据库引擎出错");
    }
    return engineText.isEmpty() ? why : why + QStringLiteral("（") + engineText + QStringLiteral("）");
}

// The longest text or blob a file from elsewhere may hold: far above
// anything the record editor writes, far below what could exhaust memory.
constexpr int kUntrustedMaxLength = 1000000;

// How long a writer waits for another connection's lock before giving up.
constexpr int kBusyTimeoutMs = 2000;

bool isBusy(int rc)
{
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

[[noreturn]] void failBusy(sqlite3 *db)
{
    const char *file = sqlite3_db_filename(db, "main");
    throw DatabaseBusyError(QStringLiteral("数据库文件正被其他程序使用：") +
                            QDir::toNativeSeparators(file ? QString::fromUtf8(file) : QString()));
}

// A broken rule of the schema is the data's fault, and callers that mean to
// handle it catch it apart from failures of the file or the machine.
[[noreturn]] void raise(int rc, const QString &why)
{
    if ((rc & 0xff) == SQLITE_CONSTRAINT)
        throw ConstraintError(why);
    throw DbError(why);
}

QString systemText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

void bindValue(sqlite3 *db, sqlite3_stmt *stmt, int index, const QVariant &value)
{
    int rc = SQLITE_OK;
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int(stmt, index, value.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::Char:
        case QMetaType::UChar:
        case QMetaType::UShort:
            rc = sqlite3_bind_int64(stmt, index, value.toLongLong());
            break;
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(stmt, index, static_cast<sqlite3_int64>(value.toULongLong()));
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(stmt, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = value.toByteArray();
            rc = sqlite3_bind_blob(stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray b = value.toString().toUtf8();
            rc = sqlite3_bind_text(stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        }
        }
    }
    if (rc != SQLITE_OK)
        throw DbError(QStringLiteral("参数绑定失败：%1").arg(explained(rc, utf8(sqlite3_errmsg(db)))));
}

} // namespace

Database::~Database()
{
    close();
}

Database::Database(Database &&other) noexcept : m_db(other.m_db), m_path(std::move(other.m_path))
{
    other.m_db = nullptr;
}

Database &Database::operator=(Database &&other) noexcept
{
    if (this != &other) {
        close();
        m_db = other.m_db;
        m_path = std::move(other.m_path);
        other.m_db = nullptr;
    }
    return *this;
}

Database Database::open(const QString &path)
{
    const QFileInfo info(path);
    if (path.trimmed().isEmpty())
        throw DbError(QStringLiteral("没有指定数据库文件。"));
    if (!info.exists())
        throw DbError(QStringLiteral("数据库文件不存在：%1").arg(QDir::toNativeSeparators(path)));
    if (!info.isFile())
        throw DbError(QStringLiteral("不是数据库文件：%1").arg(QDir::toNativeSeparators(path)));

    configureEngine();
    sqlite3 *raw = nullptr;
    const QByteArray p = QFile::encodeName(info.absoluteFilePath());
    // URIs only for the program's own read-only attachments: the file's own
    // name is absolute, so it never reads as one.
    const int rc =
        sqlite3_open_v2(p.constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) {
        const QString why = raw ? utf8(sqlite3_errmsg(raw)) : utf8(sqlite3_errstr(rc));
        sqlite3_close_v2(raw);
        throw DbError(QStringLiteral("无法打开数据库文件 %1：%2").arg(QDir::toNativeSeparators(path), why));
    }
    Database db(raw, info.absoluteFilePath());
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    // int() has no side effects: a view or trigger of any file may use it
    // with trusted_schema off.
    sqlite3_create_function_v2(raw, "int", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, &sqlInt,
                               nullptr, nullptr, nullptr);
    // SQLite reads the header lazily; touch the schema now so that a file of
    // another kind fails here and not in the middle of some later command.
    char *err = nullptr;
    if (const int probe = sqlite3_exec(raw, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, &err);
        probe != SQLITE_OK) {
        const QString why = utf8(err);
        sqlite3_free(err);
        if (isBusy(probe))
            failBusy(raw);
        throw DbError(QStringLiteral("文件 %1 不是有效的数据库：%2").arg(QDir::toNativeSeparators(path), why));
    }
    db.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    return db;
}

Database Database::openUntrusted(const QString &path)
{
    // What SQLite advises for a file that may have been crafted: ordinary
    // SQL cannot damage it, its schema cannot run functions with side
    // effects (openWorking), and no value or statement can grow without
    // bound.
    Database db = openWorking(path);
    sqlite3 *raw = db.handle();
    sqlite3_limit(raw, SQLITE_LIMIT_SQL_LENGTH, 100000);
    sqlite3_limit(raw, SQLITE_LIMIT_EXPR_DEPTH, 100);
    sqlite3_limit(raw, SQLITE_LIMIT_COMPOUND_SELECT, 20);
    sqlite3_limit(raw, SQLITE_LIMIT_VDBE_OP, 100000);
    sqlite3_limit(raw, SQLITE_LIMIT_TRIGGER_DEPTH, 10);
    return db;
}

Database Database::openWorking(const QString &path)
{
    Database db = open(path);
    sqlite3 *raw = db.handle();
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_limit(raw, SQLITE_LIMIT_LENGTH, kUntrustedMaxLength);
    return db;
}

void Database::requirePlainTables(const QStringList &tables)
{
    const QString shown = QDir::toNativeSeparators(m_path);
    const auto refuse = [&](const QString &table, const QString &why) {
        throw DbError(QStringLiteral("文件 %1 不能使用：其中的 %2 %3。").arg(shown, table, why));
    };
    for (const QString &table : tables) {
        // Reads the schema only: a view, a virtual table or a generated
        // column could run any query when read, and a crafted file is
        // refused before any record is read, however large it is.
        Statement st = prepare(QStringLiteral("SELECT type, sql FROM main.sqlite_master WHERE lower(name) = lower(?) "
                                              "AND type IN ('table', 'view')"));
        st.bind(1, table);
        if (!st.step())
            continue; // a missing table is told by whoever needs it
        if (st.textValue(0) != QLatin1String("table"))
            refuse(table, QStringLiteral("是视图，不是数据表"));
        if (st.textValue(1).simplified().startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive))
            refuse(table, QStringLiteral("是虚拟表，不是普通的数据表"));
        Statement cols =
            prepare(QStringLiteral("SELECT count(*) FROM pragma_table_xinfo(?, 'main') WHERE hidden <> 0"));
        cols.bind(1, table);
        if (cols.step() && cols.intValue(0) > 0)
            refuse(table, QStringLiteral("有计算生成的字段"));
    }
}

void Database::createEmpty(const QString &path)
{
    if (QFileInfo::exists(path))
        throw DbError(QStringLiteral("文件已经存在：%1").arg(QDir::toNativeSeparators(path)));
    sqlite3 *raw = nullptr;
    const QByteArray p = QFile::encodeName(path);
    configureEngine();
    const int rc = sqlite3_open_v2(p.constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    QString why;
    if (rc != SQLITE_OK)
        why = raw ? utf8(sqlite3_errmsg(raw)) : utf8(sqlite3_errstr(rc));
    // An SQLite file holds nothing until its first page is written; write the
    // header now so that the file is a database in its own right.
    else if (sqlite3_exec(raw, "PRAGMA user_version = 0; VACUUM;", nullptr, nullptr, nullptr) != SQLITE_OK)
        why = utf8(sqlite3_errmsg(raw));
    sqlite3_close_v2(raw);
    if (!why.isEmpty()) {
        QFile::remove(path);
        throw DbError(QStringLiteral("无法创建数据库文件 %1：%2").arg(QDir::toNativeSeparators(path), why));
    }
}

void Database::compactFile(const QString &path)
{
    // A plain VACUUM rewrites the file in place under SQLite's own lock and
    // journal. The file keeps its inode, owner, group, mode and every link to
    // it; another program's connection to it stays valid and a WAL database
    // stays in WAL; a crash at any moment leaves the old content or the new.
    // A copy renamed over the original would lose all of that, and with it
    // whatever another program still had in its -wal file.
    const QString shown = QDir::toNativeSeparators(path);
    Database db = open(path);
    try {
        db.exec(QStringLiteral("VACUUM"));
    } catch (const DatabaseBusyError &) {
        throw;
    } catch (const DbError &e) {
        // The engine says "disk I/O error"; the system says what went wrong.
        const int err = sqlite3_system_errno(db.handle());
        throw DbError(QStringLiteral("压缩数据库文件 %1 时出错：%2%3")
                          .arg(shown, e.text(), err ? QStringLiteral("（%1）").arg(systemText(err)) : QString()));
    }
    // In WAL mode the smaller file only shows once the log is written back;
    // a reader of another program may hold that off, which costs nothing.
    if (db.scalar(QStringLiteral("PRAGMA journal_mode")).toString() == QLatin1String("wal"))
        sqlite3_wal_checkpoint_v2(db.handle(), "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

void Database::copyFile(const QString &source, const QString &target, const QString &kind)
{
    // SQLite's online backup reads the source on one read transaction: what
    // another program has committed to a -wal file is in the copy, a hot
    // journal is rolled back first, and a writer in progress is waited for
    // (the busy timeout) or reported as busy.
    Database src = open(source);
    AtomicFile out(target, kind);
    out.open();
    sqlite3 *dest = nullptr;
    const QByteArray destName = QFile::encodeName(out.temporaryPath());
    configureEngine();
    int rc = sqlite3_open_v2(destName.constData(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(dest, 1);
        // Nobody sees the copy before it is renamed into place, and the
        // rename follows a flush of the whole file: the copy needs neither a
        // journal (which a killed run would leave behind) nor syncs of its own.
        sqlite3_exec(dest, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
        sqlite3_backup *backup = sqlite3_backup_init(dest, "main", src.handle(), "main");
        if (backup) {
            rc = sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
            if (rc == SQLITE_DONE)
                rc = SQLITE_OK;
        } else {
            rc = sqlite3_extended_errcode(dest);
        }
    }
    const int destErrno = dest ? sqlite3_system_errno(dest) : 0;
    const QString destText = dest ? utf8(sqlite3_errmsg(dest)) : utf8(sqlite3_errstr(rc));
    if (sqlite3_close(dest) != SQLITE_OK && rc == SQLITE_OK)
        rc = SQLITE_IOERR;
    if (isBusy(rc))
        failBusy(src.handle());
    if (rc != SQLITE_OK) {
        const int srcErrno = sqlite3_system_errno(src.handle());
        if (destErrno != 0 || (rc & 0xff) == SQLITE_FULL || (rc & 0xff) == SQLITE_CANTOPEN)
            throw FileError(QStringLiteral("无法写入%1 %2：%3")
                                .arg(kind, QDir::toNativeSeparators(target),
                                     destErrno ? systemText(destErrno) : explained(rc, destText)));
        throw FileError(
            QStringLiteral("无法读取数据库文件 %1：%2")
                .arg(QDir::toNativeSeparators(source), srcErrno ? systemText(srcErrno) : explained(rc, destText)));
    }
    out.commit();
}

void Database::close()
{
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

QString Database::lastError() const
{
    return m_db ? utf8(sqlite3_errmsg(m_db)) : QString();
}

void Database::fail(const QString &context) const
{
    const int rc = m_db ? sqlite3_extended_errcode(m_db) : SQLITE_MISUSE;
    QString why = explained(rc, lastError());
    if (!context.isEmpty())
        why = why + QStringLiteral("：") + context;
    raise(rc, why);
}

Statement Database::prepare(const QString &sql)
{
    if (!m_db)
        throw DbError(QStringLiteral("数据库没有打开"));
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &stmt, &tail) != SQLITE_OK)
        fail(sql);
    if (!stmt)
        throw DbError(QStringLiteral("空语句"));
    return Statement(m_db, stmt);
}

int Database::exec(const QString &sql, const QVariantList &params)
{
    Statement st = prepare(sql);
    st.bindAll(params);
    while (st.step()) {
    }
    return sqlite3_changes(m_db);
}

void Database::execScript(const QString &sql)
{
    if (!m_db)
        throw DbError(QStringLiteral("数据库没有打开"));
    char *err = nullptr;
    if (const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err); rc != SQLITE_OK) {
        const QString why = utf8(err);
        sqlite3_free(err);
        if (isBusy(rc))
            failBusy(m_db);
        raise(rc, explained(rc, why));
    }
}

QVariant Database::scalar(const QString &sql, const QVariantList &params)
{
    Statement st = prepare(sql);
    st.bindAll(params);
    if (!st.step())
        return {};
    return st.value(0);
}

qint64 Database::lastInsertId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

QStringList Database::tableNames() const
{
    QStringList names;
    auto *self = const_cast<Database *>(this);
    Statement st = self->prepare(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table','view') AND name NOT LIKE 'sqlite_%' "
                       "ORDER BY name"));
    while (st.step())
        names << st.textValue(0);
    return names;
}

bool Database::hasTable(const QString &name) const
{
    auto *self = const_cast<Database *>(this);
    return self->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type IN ('table','view') "
                                       "AND lower(name) = lower(?)"),
                        {name})
               .toInt() > 0;
}

QStringList Database::columnNames(const QString &table) const
{
    QStringList names;
    auto *self = const_cast<Database *>(this);
    Statement st = self->prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    st.bind(1, table);
    while (st.step())
        names << st.textValue(0);
    return names;
}

void Database::begin()
{
    if (!m_db)
        throw DbError(QStringLiteral("数据库没有打开"));
    // IMMEDIATE takes the write lock now, with the busy timeout working for
    // us. A deferred BEGIN would take it at the first write, and SQLite does
    // not wait for a lock there while this connection is reading.
    const int rc = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (isBusy(rc))
        failBusy(m_db);
    if (rc != SQLITE_OK)
        fail(QStringLiteral("BEGIN IMMEDIATE"));
}
void Database::commit()
{
    execScript(QStringLiteral("COMMIT"));
}
void Database::rollback()
{
    if (inTransaction())
        execScript(QStringLiteral("ROLLBACK"));
}
bool Database::inTransaction() const
{
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}

void Database::attach(const QString &path, const QString &alias)
{
    attachAs(path, path, alias);
}

void Database::attachReadOnly(const QString &path, const QString &alias)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    attachAs(path,
             QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(absolute, "/")) +
                 QStringLiteral("?mode=ro"),
             alias);
}

void Database::attachAs(const QString &path, const QString &name, const QString &alias)
{
    if (!QFileInfo(path).isFile())
        throw DbError(QStringLiteral("数据库文件不存在：%1").arg(QDir::toNativeSeparators(path)));
    // The alias comes from the program, never from the user; the name is bound.
    exec(QStringLiteral("ATTACH DATABASE ? AS \"%1\"").arg(alias), {name});
    try {
        scalar(QStringLiteral("SELECT count(*) FROM \"%1\".sqlite_master").arg(alias));
    } catch (const DbError &e) {
        try {
            detach(alias);
        } catch (const DbError &) {
        }
        throw DbError(QStringLiteral("文件 %1 不是有效的数据库：%2").arg(QDir::toNativeSeparators(path), e.text()));
    }
}

void Database::detach(const QString &alias)
{
    exec(QStringLiteral("DETACH DATABASE \"%1\"").arg(alias));
}

void Database::compactInto(const QString &target)
{
    if (QFileInfo::exists(target))
        throw DbError(QStringLiteral("文件已经存在：%1").arg(QDir::toNativeSeparators(target)));
    exec(QStringLiteral("VACUUM INTO ?"), {target});
}

Attachment::Attachment(Database &db, const QString &path, QString alias, Mode mode)
    : m_db(db), m_alias(std::move(alias))
{
    if (mode == Mode::ReadOnly)
        m_db.attachReadOnly(path, m_alias);
    else
        m_db.attach(path, m_alias);
}

Attachment::~Attachment()
{
    try {
        m_db.detach(m_alias);
    } catch (const DbError &) {
    }
}

// ---------------------------------------------------------------------------

Statement::~Statement()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

Statement::Statement(Statement &&other) noexcept : m_db(other.m_db), m_stmt(other.m_stmt)
{
    other.m_stmt = nullptr;
}

Statement &Statement::operator=(Statement &&other) noexcept
{
    if (this != &other) {
        if (m_stmt)
            sqlite3_finalize(m_stmt);
        m_db = other.m_db;
        m_stmt = other.m_stmt;
        other.m_stmt = nullptr;
    }
    return *this;
}

void Statement::fail() const
{
    const int rc = sqlite3_extended_errcode(m_db);
    raise(rc, explained(rc, utf8(sqlite3_errmsg(m_db))));
}

void Statement::bind(int index, const QVariant &value)
{
    bindValue(m_db, m_stmt, index, value);
}

void Statement::bindAll(const QVariantList &values)
{
    const int expected = sqlite3_bind_parameter_count(m_stmt);
    if (values.size() != expected)
        throw DbError(QStringLiteral("语句需要 %1 个参数，给出了 %2 个").arg(expected).arg(values.size()));
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values.at(i));
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    const QString why = explained(rc, utf8(sqlite3_errmsg(m_db)));
    sqlite3_reset(m_stmt);
    if (isBusy(rc))
        failBusy(m_db);
    raise(rc, why);
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}
QString Statement::columnName(int column) const
{
    return utf8(sqlite3_column_name(m_stmt, column));
}
bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}
qint64 Statement::intValue(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}
double Statement::realValue(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}
int Statement::columnType(int column) const
{
    return sqlite3_column_type(m_stmt, column);
}

QString Statement::textValue(int column) const
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    const int n = sqlite3_column_bytes(m_stmt, column);
    return p ? QString::fromUtf8(p, n) : QString();
}

QVariant Statement::value(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qint64>(sqlite3_column_int64(m_stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, column);
    case SQLITE_TEXT:
        return textValue(column);
    case SQLITE_BLOB: {
        const auto *p = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
        return QByteArray(p, sqlite3_column_bytes(m_stmt, column));
    }
    default:
        return {};
    }
}

// ---------------------------------------------------------------------------

Transaction::Transaction(Database &db) : m_db(db)
{
    m_db.begin();
}

Transaction::~Transaction()
{
    if (!m_done) {
        try {
            m_db.rollback();
        } catch (const DbError &) {
        }
    }
}

void Transaction::commit()
{
    m_db.commit();
    m_done = true;
}

} // namespace tq::db
