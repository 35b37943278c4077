#pragma once

namespace tq {
class Interaction;
class Session;
} // namespace tq

namespace tq::exchange {

// Brings the rows of any file of the survey's schema into dt_data one by one,
// in one transaction. A row that dt_data refuses (most often for a code
// already taken) is named to the user, who may skip it when the import
// principle allows; otherwise the whole run is undone. A failure of the file,
// the disk or the engine is no row's fault: it undoes the run and raises
// FileError naming the file, with the engine's text.
class RecordByRecordImport {
public:
    RecordByRecordImport(Session &session, Interaction &ui);

    // Chooses the file and imports its rows; a refused row is skipped when
    // `skipFailures` and the user agrees. true when the run was committed.
    bool ImportRecords(bool skipFailures);

private:
    Session &m_session;
    Interaction &m_ui;
};

} // namespace tq::exchange
