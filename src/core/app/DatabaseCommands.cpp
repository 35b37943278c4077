#include "app/DatabaseCommands.h"

#include "app/AppPaths.h"
#include "app/CommandRunner.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "app/UpdateCheck.h"
#include "app/UserFiles.h"
#include "common/Error.h"
#include "common/Interaction.h"
#include "db/CodeCheck.h"

#include <QFileInfo>

namespace tq {

DatabaseCommands::DatabaseCommands(Session &session, Interaction &ui) : m_session(session), m_ui(ui)
{
}

DatabaseCommands::Outcome DatabaseCommands::openOther()
{
    const QString file = m_ui.openFileName(QStringLiteral("选择数据库文件"), QStringLiteral("Access文件(*.mdb)"),
                                           AppPaths::documentsDir())
                             .trimmed();
    if (file.isEmpty())
        return Outcome::Unchanged;
    if (!QFileInfo(file).isFile()) {
        m_ui.message(QStringLiteral("您选择的文件并不存在，请选择其它文件。"));
        return Outcome::Unchanged;
    }
    // A file that is no survey database is refused with the engine's own words.
    if (!runCommand(
            m_ui, [&] { m_session.openDatabase(file); }, textAsItStands))
        return Outcome::Unchanged;
    m_ui.message(QStringLiteral("已经打开您选择的数据库--") + m_session.label());
    warnAboutCodes();
    return Outcome::Opened;
}

DatabaseCommands::Outcome DatabaseCommands::openDefault()
{
    bool missing = false;
    const auto open = [&] {
        try {
            // A user who removed the working copy gets a new empty one.
            const QString notice = UserFiles::prepareDefaultDatabase().notice();
            if (!notice.isEmpty())
                m_ui.message(notice);
            m_session.openDatabase();
        } catch (const MissingDatabaseError &) {
            missing = true; // without its default database the program cannot go on
            throw;
        }
    };
    if (!runCommand(m_ui, open, textAsItStands))
        return missing ? Outcome::EndProgram : Outcome::Unchanged;
    m_ui.message(QStringLiteral("已经打开软件默认数据库--") + m_session.label());
    warnAboutCodes();
    return Outcome::Opened;
}

void DatabaseCommands::warnAboutCodes()
{
    // The file opens all the same: the user can look at the records and mend
    // the codes; only commands that go by code may miss them.
    if (m_session.notWholeCodes() > 0)
        m_ui.message(db::CodeCheck::warning(m_session.path(), m_session.notWholeCodes()));
}

bool DatabaseCommands::editLabel()
{
    const std::optional<QString> answer =
        m_ui.inputText(QStringLiteral("设置数据库标识"), QStringLiteral("请输入数据库的标识，长度不要超过200个汉字"),
                       m_session.label());
    if (!answer || answer->isEmpty())
        return false;
    return runCommand(m_ui, [&] { m_session.setLabel(*answer); });
}

void DatabaseCommands::markAllPassed()
{
    m_session.db().exec(QStringLiteral("update dt_data set RecordState=1"));
}

bool startSession(Session &session, Settings &settings, Interaction &ui, Preferences &prefs)
{
    // A program older than the published release must not run; the check
    // comes before anything is opened.
    if (!runUpdateCheck(settings, ui))
        return false;
    prefs = initialiseSettings(settings, AppPaths::programDir());
    // Before any window is up, opening the default database has two failures
    // of its own, each with its own message, and both end the program.
    try {
        // The first start makes the user's working copy of the default
        // database and says where it is.
        const QString notice = UserFiles::prepareDefaultDatabase().notice();
        if (!notice.isEmpty())
            ui.message(notice);
        session.openDatabase();
    } catch (const MissingDatabaseError &e) {
        ui.message(e.text());
        return false;
    } catch (const db::DbError &) {
        ui.message(QStringLiteral("软件安装不正确，请与软件提供者联系！"));
        return false;
    } catch (const Error &e) {
        // The user's folder cannot take the copy: the system says why.
        ui.message(e.text());
        return false;
    }
    if (session.notWholeCodes() > 0)
        ui.message(db::CodeCheck::warning(session.path(), session.notWholeCodes()));
    return true;
}

} // namespace tq
