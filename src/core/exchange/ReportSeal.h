#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>

struct sqlite3_stmt;
struct evp_md_ctx_st;

namespace tq::db {
class Database;
}

namespace tq::exchange {

// A report file's own check of its records: the table ct_seal holds the
// number of records and a SHA-256 of their values, written by the export and
// verified by the import, so that damage on the way from the sender (a bit
// changed on a stick or by a mail program) cannot slip in as different values.
class ReportSeal {
public:
    struct Seal {
        qint64 records = 0;
        QByteArray sha256; // lower-case hex
        bool operator==(const Seal &) const = default;
    };

    // Hashes records as a statement reads them, one row at a time, so that
    // the import can verify the seal in the same pass as its other checks.
    class Hasher {
    public:
        // `columns`: the names canonicalColumns() gives, in the order the
        // statement reads them.
        explicit Hasher(const QStringList &columns);
        ~Hasher();
        Hasher(const Hasher &) = delete;
        Hasher &operator=(const Hasher &) = delete;
        // The current row of `row`: its first `columns.size()` values.
        void add(sqlite3_stmt *row);
        // Once, after the last row.
        Seal result();

    private:
        static constexpr std::size_t kChunk = 256 * 1024;
        void flush();

        evp_md_ctx_st *m_ctx;
        std::string m_buffer; // canonical text not hashed yet
        int m_columns = 0;
        qint64 m_records = 0;
    };

    // The dt_data columns of `db` in lower case, sorted: the order in which a
    // record's values are sealed.
    static QStringList canonicalColumns(db::Database &db);
    // The seal of dt_data of `db` as it is now.
    static Seal compute(db::Database &db);
    // Writes the seal of dt_data into ct_seal (made when missing), in the
    // caller's transaction.
    static void write(db::Database &db);
    // The seal the file carries; nullopt for a file without one (made by an
    // export from before reports were sealed).
    static std::optional<Seal> stored(db::Database &db);
};

} // namespace tq::exchange
