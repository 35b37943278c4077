#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tq {

// One input method as the options dialog offers it.
struct InputMethod {
    QString id;           // what the input-method daemon is told to switch to
    QString name;         // what the user reads; the id when the daemon gives none
    bool enabled = false; // set up by the user in the daemon's own settings
    bool operator==(const InputMethod &) const = default;
};

// The input methods installed on this machine, through IBus where it is
// present, else through Fcitx 5 (the methods of its profile); with neither
// the list is empty and switching does nothing.
class InputMethods {
public:
    // The ones the user has enabled first, then the others; each group by
    // readable name.
    static QList<InputMethod> installed();
    // Switches to the input method with that id; false when it could not be done.
    static bool switchTo(const QString &id);

    // The methods in the output of "ibus list-engine": "language: …" lines,
    // each followed by "  id - readable name" lines.
    static QList<InputMethod> fromIbusList(const QString &output, const QStringList &enabled);
    // The ids in a GSettings string array ("['xkb:us::eng', 'pinyin']").
    static QStringList fromStringArray(const QString &text);
    static void sortForChoosing(QList<InputMethod> &methods);
};

} // namespace tq
