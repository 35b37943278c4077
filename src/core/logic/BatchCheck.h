#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <functional>

namespace tq {
class Interaction;
class RecordSelection;
class Session;
} // namespace tq

namespace tq::logic {

class QualityOverview;

// Runs the rule catalogue over a set of records, marks each checked record as
// passed (1) or failed (2), and writes every failure into the result file in
// the report folder.
class BatchCheck {
public:
    struct Outcome {
        enum Kind { Clean, Failures, Stopped } kind = Clean;
        qint64 checked = 0;
        qint64 failedRecords = 0;
        qint64 failures = 0;
        QString resultFile;
    };

    BatchCheck(Session &session, QString reportFolder, Interaction &ui);

    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    // Gathers the failures by rule, record and level while the run goes;
    // cleared at the start of every run.
    void setOverview(QualityOverview *overview) { m_overview = overview; }

    // "2009基层以上-" + label + "-逻辑检查结果.txt" in the report folder;
    // characters no file name can hold are replaced by "_".
    QString resultFilePath() const;

    // Checks the dt_data rows of a selection in the order the database
    // returns them. The interaction's progress follows every record; a pause
    // of the progress window holds the run and a stop request ends it.
    // Raises db::DbError or FileError; records checked before the failure keep
    // their new state, but for those of the piece of the run it came in (a
    // few thousand records at most, checked and written as one statement).
    Outcome RunBatchCheck(const RecordSelection &selection, bool markPassed);

private:
    Session &m_session;
    QString m_folder;
    Interaction &m_ui;
    std::function<QDateTime()> m_clock;
    QualityOverview *m_overview = nullptr;
};

} // namespace tq::logic
