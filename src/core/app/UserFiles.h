#pragma once

#include <QString>

namespace tq {

// The files the program keeps for the user, made from the shipped ones the
// first time they are needed: the working default database and the summary
// dialog's list. Nothing here ever writes among the program's own files.
class UserFiles {
public:
    struct DefaultDatabase {
        enum Outcome {
            Present,   // the user's copy was there
            Created,   // a copy of the shipped empty database
            TakenOver, // a copy of the build tree's database with its records
        };
        Outcome outcome = Present;
        QString path;   // the user's copy
        QString source; // what it was copied from
        qint64 records = 0;
        // What the user is told: where the copy is, and for a take-over where
        // the records came from; empty when the copy was there.
        QString notice() const;
    };

    // Makes sure the user's working default database exists: a database that
    // is there is left alone; otherwise `shipped` is copied to `target`. A
    // shipped file that holds records is the build tree's old working
    // database when `besideExecutable` is set, and its copy a take-over. A
    // missing shipped file raises MissingDatabaseError with the message to
    // show; one that is no survey database raises DbError; a copy that
    // cannot be written raises FileError naming it.
    static DefaultDatabase prepareDefaultDatabase(const QString &shipped, const QString &target, bool besideExecutable);
    // The same for the program's own folders.
    static DefaultDatabase prepareDefaultDatabase();

    // The user's summary list, started as a copy of the shipped one when the
    // user has none yet. A list that cannot be copied is left to the dialog,
    // which reports the missing file and shows its built-in list.
    static QString prepareSummaryList();
};

} // namespace tq
