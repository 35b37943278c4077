#pragma once

#include <QHash>
#include <QString>

namespace tq::db {

class Database;

// The (FieldName, Hint) pairs of the field catalogue, read once per open
// database; reset() makes the next rendering read them again. The session
// holds one and resets it whenever another file is opened.
class FieldHints {
public:
    bool isLoaded() const { return m_loaded; }
    void load(Database &db);
    void reset();
    // Looked up without regard to case (templates write "L001" for l001).
    const QString *hint(const QString &fieldName) const;

private:
    bool m_loaded = false;
    QHash<QString, QString> m_hints;
};

} // namespace tq::db
