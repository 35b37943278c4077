#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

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
