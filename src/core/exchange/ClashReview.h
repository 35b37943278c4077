#pragma once

#include "exchange/RecordDifference.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace tq::db {
class Database;
}

namespace tq::exchange {

// Who settles the clashes of a report file: the review window, or the
// command line's choice for every record.
class ClashChooser {
public:
    virtual ~ClashChooser() = default;
    // `records` are the file's records whose codes are taken here, in code
    // order, the identical ones among them (they are skipped whatever the
    // answer). nullopt refuses the whole file; otherwise the codes whose
    // record the file's version replaces. The rest stay as they are.
    virtual std::optional<QSet<qint64>> choose(const QString &path, const QList<ChangedRecord> &records) = 0;
};

// The same choice for every record of every file.
class ClashPolicy : public ClashChooser {
public:
    enum Choice { Refuse, Keep, Replace };
    explicit ClashPolicy(Choice choice) : m_choice(choice) {}
    // "refuse", "keep" or "replace"; nullopt for any other word.
    static std::optional<Choice> parse(const QString &word);
    std::optional<QSet<qint64>> choose(const QString &path, const QList<ChangedRecord> &records) override;

private:
    Choice m_choice;
};

class ClashReview {
public:
    // Every record of `alias`.dt_data whose code is in main.dt_data, beside
    // the record here, in code order, with the fields that differ;
    // `workingColumns` are main.dt_data's.
    static QList<ChangedRecord> read(db::Database &db, const QString &alias, const QStringList &workingColumns);
};

} // namespace tq::exchange
