#pragma once

#include <QString>
#include <QStringList>

namespace tq {

class Settings;

// Where the program's files are. Its own files (the shipped empty default
// database, the report template, the workbook templates, the page notes, the
// version mark and the shipped check lists) are read-only: an installed
// program finds them in "share/tallowmere" beside its "bin" folder, one run
// from the build tree beside the executable. Whatever the program writes for
// the user goes to the user's folders, so that a rebuild, a reinstall or an
// upgrade never touches it and the program works from a read-only folder.
class AppPaths {
public:
    // The folder of the program's own files, unless a test or tool has set another.
    static QString programDir();
    static void setProgramDir(const QString &dir);
    static QString inProgramDir(const QString &fileName);
    // True when the program's files lie beside the executable: a program run
    // from its build tree. An installed program never looks there.
    static bool filesBesideExecutable();

    // The user's folder for the working default database and the summary
    // dialog's list (~/.local/share/Corvenlo/Tallowmere), made when missing.
    static QString userDataDir();
    // The user's cache folder, for the downloaded version mark.
    static QString userCacheDir();

    static QString shippedDatabasePath(); // the empty "2009NB_tq.mdb" among the program's files
    static QString defaultDatabasePath(); // the user's working copy of it
    static QString reportTemplatePath();  // "view.dll" among the program's files
    // The summary dialog's list "sumtable.tq" as the user left it; the shipped
    // one until the dialog has written the user's.
    static QString summaryListPath();
    static QString shippedSummaryListPath();

    // The documents folder, made when missing.
    static QString documentsDir();
    // The ReportFolder setting when it names a folder (made when missing),
    // else the documents folder.
    static QString reportFolder(const Settings &settings);

    // True when `a` and `b` name the same existing file, through any link or
    // spelling of its name (same device and inode).
    static bool sameFile(const QString &a, const QString &b);
    // True when `path` is one of the program's own files (the report
    // template, the workbook templates, the shipped default database, ...),
    // under whatever name: nothing the user saves may replace one of them.
    static bool isProgramFile(const QString &path);
    // Raises FileError when `target` may not be written over: a program
    // file, or one of `inUse` (the open database, the files being read).
    static void checkMayReplace(const QString &target, const QStringList &inUse = {});
};

} // namespace tq
