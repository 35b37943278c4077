#include "logic/BatchCheck.h"

#include "app/RecordSelection.h"
#include "app/Session.h"
#include "common/AtomicFile.h"
#include "common/Error.h"
#include "common/FileNames.h"
#include "common/Gbk.h"
#include "common/Interaction.h"
#include "common/WorkerThread.h"
#include "db/Database.h"
#include "logic/ExplanationRenderer.h"
#include "logic/QualityOverview.h"
#include "logic/RuleCatalogue.h"

#include <QDir>
#include <QElapsedTimer>
#include <QStringEncoder>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include <sqlite3.h>

namespace tq::logic {

namespace {

const QByteArray kDashes = QByteArray(80, '-') + "\r\n";

QString textOf(sqlite3_value *v)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

// The result file, passed on to its temporary file in blocks; the content is
// exactly what a line-by-line writer would produce.
class ResultWriter {
public:
    explicit ResultWriter(AtomicFile &file) : m_file(file), m_gbk("GBK")
    {
        // The header of a record with failures: its code, two spaces, its
        // name, then this.
        m_recordTail = Gbk::encode(QStringLiteral("的数据有错误")) + "\r\n" + kDashes;
    }

    void line(const QString &text)
    {
        m_pending += m_gbk.encode(text);
        m_pending += "\r\n";
        flushWhenFull();
    }
    void raw(const QByteArray &bytes)
    {
        m_pending += bytes;
        flushWhenFull();
    }
    // "<code>  <name>的数据有错误" and the line of dashes under it.
    void recordHeader(const QString &code, const QString &name)
    {
        m_pending += m_gbk.encode(code);
        m_pending += "  ";
        m_pending += m_gbk.encode(name);
        m_pending += m_recordTail;
        flushWhenFull();
    }
    void flush()
    {
        m_file.write(m_pending);
        m_pending.clear();
    }

private:
    void flushWhenFull()
    {
        if (m_pending.size() > 256 * 1024)
            flush();
    }

    AtomicFile &m_file;
    QStringEncoder m_gbk; // one converter for the run, not one a line
    QByteArray m_recordTail;
    QByteArray m_pending;
};

// The page cache is raised for a run, so that the pages a run changes stay
// in memory until they are written once; it goes back when the run ends.
class LargerCache {
public:
    explicit LargerCache(db::Database &db) : m_db(db)
    {
        const qint64 size = db.scalar(QStringLiteral("PRAGMA cache_size")).toLongLong();
        const qint64 kib = size < 0 ? -size : size * db.scalar(QStringLiteral("PRAGMA page_size")).toLongLong() / 1024;
        if (kib < kCacheKiB) {
            m_cacheSize = size;
            db.exec(QStringLiteral("PRAGMA cache_size = -%1").arg(kCacheKiB));
        }
    }
    ~LargerCache()
    {
        if (m_cacheSize != 0) {
            try {
                m_db.exec(QStringLiteral("PRAGMA cache_size = %1").arg(m_cacheSize));
            } catch (const db::DbError &) {
            }
        }
    }
    LargerCache(const LargerCache &) = delete;
    LargerCache &operator=(const LargerCache &) = delete;

private:
    static constexpr qint64 kCacheKiB = 64 * 1024;
    db::Database &m_db;
    qint64 m_cacheSize = 0; // the connection's own setting, or 0 when left as it was
};

// One pass over the records: the rules run inside the UPDATE that writes the
// states, so every row is read once and each changed row written in the same
// step. The engine hands the row's values to the functions below; a function
// takes at most 127 arguments, so the rule fields are passed in a chain:
//
//   tq_check_row(tq_check_more(tq_check_first(rowid, RecordState, f...), f...), f..., c901, c902)
//
// tq_check_row decides. It answers 1 when the row's state changes (the
// WHERE clause then lets the row through and tq_check_state(rowid) gives the
// new state to SET) and 0 when the row keeps its state, which the engine then
// does not write at all.
class CheckPass {
public:
    struct Sinks {
        ResultWriter &out;
        ExplanationRenderer &renderer;
        Interaction &ui;
        QualityOverview *overview;
        BatchCheck::Outcome &outcome;
        bool markPassed;
    };

    explicit CheckPass(Sinks sinks) : m_s(sinks)
    {
        m_sinceEvents.start();
        m_pending.reserve(1024);
    }

    bool stopped() const { return m_stopped; }
    // The first failure inside a callback, raised again once the engine has
    // given the statement back.
    std::exception_ptr error() const { return m_error; }

    // Registers the functions on `db` for as long as the returned guard lives.
    class Registration {
    public:
        Registration(sqlite3 *db, CheckPass &pass) : m_db(db)
        {
            // Only the statements of this pass may call them, never a view
            // or a trigger stored in a file.
            constexpr int flags = SQLITE_UTF8 | SQLITE_DIRECTONLY;
            const auto add = [&](const char *name, void (*fn)(sqlite3_context *, int, sqlite3_value **)) {
                if (sqlite3_create_function_v2(db, name, -1, flags, &pass, fn, nullptr, nullptr, nullptr) != SQLITE_OK)
                    throw db::DbError(QString::fromUtf8(sqlite3_errmsg(db)));
            };
            add(kFirst, &CheckPass::first);
            add(kMore, &CheckPass::more);
            add(kRow, &CheckPass::row);
            add(kState, &CheckPass::state);
        }
        ~Registration()
        {
            for (const char *name : {kFirst, kMore, kRow, kState})
                sqlite3_create_function_v2(m_db, name, -1, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr);
        }
        Registration(const Registration &) = delete;
        Registration &operator=(const Registration &) = delete;

    private:
        sqlite3 *m_db;
    };

    // The WHERE term that checks a row, for an engine that takes at most
    // `maxArgs` arguments per function.
    static QString call(int maxArgs)
    {
        QString expr = QLatin1String(kFirst) + QStringLiteral("(rowid,RecordState");
        int argc = 2;
        int f = 0;
        // The last call carries the link, the rest of the fields, the code
        // and the name; the calls before it take what does not fit there.
        while (rulefield::Count - f > maxArgs - 3) {
            if (argc == maxArgs) {
                expr = QLatin1String(kMore) + QLatin1Char('(') + expr + QLatin1Char(')');
                argc = 1;
            }
            expr += QLatin1Char(',') + QLatin1String(rulefield::kNames[f++]);
            ++argc;
        }
        expr = QLatin1String(kRow) + QLatin1Char('(') + expr + QLatin1Char(')');
        while (f < rulefield::Count)
            expr += QLatin1Char(',') + QLatin1String(rulefield::kNames[f++]);
        return expr + QStringLiteral(",c901,c902)");
    }
    static QString stateCall() { return QLatin1String(kState) + QStringLiteral("(rowid)"); }

private:
    static constexpr const char *kFirst = "tq_check_first";
    static constexpr const char *kMore = "tq_check_more";
    static constexpr const char *kRow = "tq_check_row";
    static constexpr const char *kState = "tq_check_state";

    static CheckPass &of(sqlite3_context *ctx) { return *static_cast<CheckPass *>(sqlite3_user_data(ctx)); }

    void take(sqlite3_value **argv, int count)
    {
        for (int i = 0; i < count && m_filled < rulefield::Count; ++i)
            m_values.v[std::size_t(m_filled++)] = RuleValueReader::valueOf(argv[i]);
    }

    static void first(sqlite3_context *ctx, int argc, sqlite3_value **argv)
    {
        CheckPass &p = of(ctx);
        p.m_rowid = sqlite3_value_int64(argv[0]);
        p.m_stateNull = sqlite3_value_type(argv[1]) == SQLITE_NULL;
        p.m_state = sqlite3_value_int64(argv[1]);
        p.m_filled = 0;
        p.take(argv + 2, argc - 2);
        sqlite3_result_int(ctx, p.m_filled);
    }
    static void more(sqlite3_context *ctx, int argc, sqlite3_value **argv)
    {
        CheckPass &p = of(ctx);
        p.take(argv + 1, argc - 1);
        sqlite3_result_int(ctx, p.m_filled);
    }
    static void row(sqlite3_context *ctx, int argc, sqlite3_value **argv)
    {
        CheckPass &p = of(ctx);
        try {
            p.take(argv + 1, argc - 3);
            sqlite3_result_int(ctx, p.check(argv[argc - 2], argv[argc - 1]) ? 1 : 0);
        } catch (...) {
            if (!p.m_error)
                p.m_error = std::current_exception();
            sqlite3_result_error(ctx, "the check of a record failed", -1);
        }
    }
    static void state(sqlite3_context *ctx, int, sqlite3_value **argv)
    {
        CheckPass &p = of(ctx);
        const qint64 rowid = sqlite3_value_int64(argv[0]);
        // The engine writes a row right after letting it through, unless the
        // statement has to gather its rows first: then they come in rowid
        // order, after the whole chunk.
        std::vector<Change> &pending = p.m_pending;
        if (!pending.empty() && pending.back().rowid != rowid)
            std::sort(pending.begin(), pending.end(),
                      [](const Change &a, const Change &b) { return a.rowid > b.rowid; });
        if (pending.empty() || pending.back().rowid != rowid) {
            sqlite3_result_error(ctx, "a record's new state was lost", -1);
            return;
        }
        sqlite3_result_int(ctx, pending.back().state);
        pending.pop_back();
    }

    // Checks the row whose values were taken; true when its state changes.
    bool check(sqlite3_value *codeValue, sqlite3_value *nameValue)
    {
        Interaction &ui = m_s.ui;
        Progress &progress = ui.progress();
        if (m_stopped)
            return false;
        while (progress.pauseRequested()) {
            ui.processEvents();
            if (ui.stopRequested()) {
                m_stopped = true;
                return false;
            }
            QThread::msleep(10);
        }
        // Code and name are read for a record with failures only. A code
        // read from a file made elsewhere may be stored as a fraction or a
        // text; the header shows it as it is.
        QString code, name;
        std::size_t failedCount = 0;
        const auto &rules = RuleCatalogue::rules();
        BatchCheck::Outcome &outcome = m_s.outcome;
        const bool clean = RuleCatalogue::forEachFailure(m_values, [&](int i) {
            m_failed[failedCount++] = quint8(i);
            if (failedCount == 1) {
                code = sqlite3_value_type(codeValue) == SQLITE_INTEGER ? QString::number(sqlite3_value_int64(codeValue))
                                                                       : textOf(codeValue);
                name = textOf(nameValue);
                m_s.out.recordHeader(code, name);
            }
            // The three lines of a failure are the same for every record
            // that fails the rule: they are encoded once.
            QByteArray &lines = m_failureLines[std::size_t(i)];
            if (lines.isEmpty())
                lines = Gbk::lines(
                    {QStringLiteral("  判断规则：") + QString::fromUtf8(rules[std::size_t(i)].ruleText),
                     QStringLiteral("  规则说明：") + m_s.renderer.renderCached(rules[std::size_t(i)].explainTemplate),
                     QString()});
            m_s.out.raw(lines);
            ++outcome.failures;
        });
        const int newState = clean ? 1 : 2;
        // A record that already holds its new state is left alone: the
        // outcome is the same, and rewriting every row of a national
        // database costs more than checking it.
        const bool changes = (!clean || m_s.markPassed) && (m_stateNull || m_state != newState);
        if (changes)
            m_pending.push_back({m_rowid, newState});
        if (!clean)
            ++outcome.failedRecords;
        ++outcome.checked;
        if (m_s.overview) {
            const qint64 level = m_values[rulefield::c904];
            if (clean)
                m_s.overview->addPassed(level);
            else
                m_s.overview->addFailed(level, code, name, {m_failed.data(), failedCount});
        }
        progress.advance();
        // Let the window breathe (pause, stop, repaint) a few times a second.
        if (m_sinceEvents.elapsed() >= 20) {
            ui.processEvents();
            m_sinceEvents.restart();
        }
        if (ui.stopRequested())
            m_stopped = true;
        return changes;
    }

    struct Change {
        qint64 rowid;
        int state;
    };

    Sinks m_s;
    RuleValues m_values;
    int m_filled = 0;
    qint64 m_rowid = 0;
    qint64 m_state = 0;
    bool m_stateNull = true;
    bool m_stopped = false;
    std::exception_ptr m_error;
    std::vector<Change> m_pending;
    std::array<QByteArray, kRuleCount> m_failureLines;
    std::array<quint8, kRuleCount> m_failed{};
    QElapsedTimer m_sinceEvents;
};

constexpr qint64 kChunk = 8192;

// One end of a chunk: a rowid or a code as the engine gave it; null for the
// table's own end.
struct ValueFree {
    void operator()(sqlite3_value *v) const { sqlite3_value_free(v); }
};
using Bound = std::unique_ptr<sqlite3_value, ValueFree>;

} // namespace

BatchCheck::BatchCheck(Session &session, QString reportFolder, Interaction &ui)
    : m_session(session), m_folder(std::move(reportFolder)), m_ui(ui)
{
}

QString BatchCheck::resultFilePath() const
{
    // A label may hold 200 Chinese characters, more than a file name can take
    // around the fixed parts: it is cut so that the name fits.
    return QDir(m_folder).filePath(
        FileNames::compose(QStringLiteral("2009基层以上-"), m_session.label(), QStringLiteral("-逻辑检查结果.txt")));
}

BatchCheck::Outcome BatchCheck::RunBatchCheck(const RecordSelection &selection, bool markPassed)
{
    db::Database &db = m_session.db();
    Outcome outcome;
    outcome.resultFile = resultFilePath();

    // The write lock comes first. A second run on the same database stops
    // here, before it has touched any file; the states of one run land
    // together, at its end.
    db::Transaction tx(db);
    AtomicFile file(outcome.resultFile, QStringLiteral("逻辑检查结果文件"));
    file.open();
    WorkerThread syncer; // started now, ready when the run ends
    ResultWriter out(file);
    const QDateTime started = m_clock ? m_clock() : QDateTime::currentDateTime();
    out.raw(Gbk::lines({QStringLiteral("#2009基层以上调查表逻辑检查结果"),
                        QStringLiteral("#检查时间：") + started.toString(QStringLiteral("yyyy年MM月dd日 HH:mm")),
                        QString(), QString()}));

    bool stopped = false;
    if (m_overview)
        m_overview->clear();
    try {
        const QString condition = selection.condition();
        const QVariantList params = selection.params();
        const QString where = condition.isEmpty() ? QString() : QStringLiteral(" where ") + condition;
        const QString andWhere = condition.isEmpty() ? QString() : condition + QStringLiteral(" and ");
        // The row count comes first so that the progress bar knows its total.
        const qint64 total = db.scalar(QStringLiteral("select count(*) from dt_data") + where, params).toLongLong();
        {
            // Every field the rules read must be there.
            db::Statement columns = db.prepare(QStringLiteral("select * from dt_data limit 0"));
            const RuleValueReader fieldsPresent(columns);
            bool code = false, name = false;
            for (int c = 0; c < columns.columnCount(); ++c) {
                code = code || columns.columnName(c).compare(QLatin1String("c901"), Qt::CaseInsensitive) == 0;
                name = name || columns.columnName(c).compare(QLatin1String("c902"), Qt::CaseInsensitive) == 0;
            }
            if (!code || !name)
                throw db::DbError(QStringLiteral("数据表中没有字段 c901 或 c902"));
        }
        ExplanationRenderer renderer(db, m_session.fieldHints(), &m_ui);
        const LargerCache cache(db);
        CheckPass pass({out, renderer, m_ui, m_overview, outcome, markPassed});
        const CheckPass::Registration functions(db.handle(), pass);

        // The records go in chunks, each one statement: a stop ends the run
        // at the end of its chunk, and a failure takes back no more than the
        // chunk it came in. A chunk is a run of the order the engine returns
        // the records in: rowid order for all of them, code order (through
        // the index on the code) for a range or a set of codes.
        const bool byRowid = selection.kind() == RecordSelection::Kind::All;
        const QString key = byRowid ? QStringLiteral("rowid") : QStringLiteral("c901");
        // The end of the chunk that starts after `low` (parameter `lowParam`,
        // after the selection's own) and holds so many records (`lowParam +
        // 1`, less one). By rowid, for all records (no parameters of their
        // own), a span of rowids from the first one there: one seek however
        // sparse they are. By code, the code so many records on: a walk of
        // the index. No row, or none left: the chunk runs to the end.
        const int lowParam = int(params.size()) + 1;
        db::Statement chunkEnd = db.prepare(byRowid ? QStringLiteral("select min(rowid)+?2 from dt_data where rowid>?1")
                                                    : QStringLiteral("select c901 from dt_data where ") + andWhere +
                                                          QStringLiteral("c901>? order by c901 limit 1 offset ?"));
        db::Statement update = db.prepare(QStringLiteral("update dt_data set RecordState=") + CheckPass::stateCall() +
                                          QStringLiteral(" where ") + andWhere + key + QStringLiteral(">? and ") + key +
                                          QStringLiteral("<=? and ") +
                                          CheckPass::call(sqlite3_limit(db.handle(), SQLITE_LIMIT_FUNCTION_ARG, -1)));
        constexpr double kInfinity = std::numeric_limits<double>::infinity();
        const auto bindFrom = [&](db::Statement &st, const Bound &low) {
            for (int i = 0; i < params.size(); ++i)
                st.bind(i + 1, params[i]);
            if (low)
                sqlite3_bind_value(st.handle(), lowParam, low.get());
            else
                sqlite3_bind_double(st.handle(), lowParam, -kInfinity);
        };

        Progress &progress = m_ui.progress();
        progress.start(int(total), 0);
        Bound low; // from the first record on
        for (;;) {
            chunkEnd.reset();
            bindFrom(chunkEnd, low);
            sqlite3_bind_int64(chunkEnd.handle(), lowParam + 1, kChunk - 1);
            Bound high; // to the last record
            if (chunkEnd.step() && !chunkEnd.isNull(0))
                high.reset(sqlite3_value_dup(sqlite3_column_value(chunkEnd.handle(), 0)));
            chunkEnd.reset();

            update.reset();
            bindFrom(update, low);
            if (high)
                sqlite3_bind_value(update.handle(), lowParam + 1, high.get());
            else
                sqlite3_bind_double(update.handle(), lowParam + 1, kInfinity);
            try {
                update.step();
            } catch (const db::DbError &) {
                if (pass.error())
                    std::rethrow_exception(pass.error());
                throw;
            }
            update.reset();
            if (!high || pass.stopped())
                break;
            low = std::move(high);
        }
        stopped = pass.stopped();
        if (!stopped) {
            // The window shows the end of the run; a stop asked for at the
            // last record still counts.
            m_ui.processEvents();
            stopped = m_ui.stopRequested();
        }
        if (!stopped && outcome.failedRecords > 0) {
            out.line(QString(49, QLatin1Char('=')));
            out.line(QStringLiteral("共有%1个单位的数据存在逻辑错误！").arg(outcome.failedRecords));
            out.line(QStringLiteral("共有%1个逻辑错误项！").arg(outcome.failures));
        }
        out.flush();
        if (m_overview)
            m_overview->finish(db, renderer, !stopped);
    } catch (...) {
        // What was checked keeps its state (all but the chunk the failure
        // came in). The result file is dropped: its name keeps whatever
        // complete file it had before this run.
        file.discard();
        try {
            tx.commit();
        } catch (const db::DbError &) {
        }
        throw;
    }

    // The states first, then the file: a failure in between leaves marked
    // records and the previous result file, never a result file that
    // describes states the database does not hold. A stopped run keeps the
    // part it wrote, without the footer. The file's content is made durable
    // while the database commits; only its move into place waits.
    {
        std::future<void> synced = syncer.run<void>([&file] { file.sync(); });
        try {
            tx.commit();
        } catch (...) {
            synced.wait();
            throw;
        }
        synced.get();
    }
    file.commit();

    if (stopped) {
        outcome.kind = Outcome::Stopped;
        return outcome;
    }
    if (outcome.failedRecords == 0) {
        outcome.kind = Outcome::Clean;
        m_ui.message(QStringLiteral("恭喜你，所检查的数据没有逻辑错误"));
        return outcome;
    }
    outcome.kind = Outcome::Failures;
    m_ui.openInViewer(outcome.resultFile);
    return outcome;
}

} // namespace tq::logic
