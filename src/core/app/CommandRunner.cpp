#include "app/CommandRunner.h"

#include "common/Error.h"
#include "common/Interaction.h"
#include "db/DbError.h"

#include <exception>
#include <new>

namespace tq {

bool runCommand(Interaction &ui, const std::function<void()> &work, const FailureWording &wording)
{
    QString text;
    bool namesItsFile = false;
    try {
        work();
        ui.progress().finish();
        return true;
    } catch (const FileError &e) {
        text = e.text();
        namesItsFile = true;
    } catch (const db::DatabaseBusyError &e) {
        // Another copy of the program has the file: nothing to report to the
        // publisher, the user only has to wait or close the other copy.
        text = e.text();
        namesItsFile = true;
    } catch (const Error &e) {
        text = e.text();
    } catch (const std::bad_alloc &) {
        text = QStringLiteral("内存不足");
    } catch (const std::exception &e) {
        text = QString::fromLocal8Bit(e.what());
    }
    const QStringList messages = wording ? wording(text) : QStringList{namesItsFile ? text : generalErrorMessage(text)};
    // The window goes before the message, so that the message is not hidden
    // behind a progress window that stays on top.
    ui.progress().finish();
    for (const QString &m : messages)
        ui.message(m);
    return false;
}

QStringList textAsItStands(const QString &text)
{
    return {text};
}

} // namespace tq
