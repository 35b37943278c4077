#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace tq {

class Interaction;

// The messages that tell a command's failure, made from the error's text.
using FailureWording = std::function<QStringList(const QString &text)>;

// Runs the core work of one command. A failure ends the command with its
// message: a file error and a database held by another program show their
// own text (they name the file), any other error "运行中发生错误：" + its
// text + ",请与软件发行者联系。". A command whose failures the survey words
// in its own way passes `wording`, which then words every failure. The
// progress window is closed however the work ends. Returns true when the work
// ran to its end.
bool runCommand(Interaction &ui, const std::function<void()> &work, const FailureWording &wording = {});

// The error's text as it stands, one message.
QStringList textAsItStands(const QString &text);

} // namespace tq
