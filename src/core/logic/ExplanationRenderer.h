#pragma once

#include <QHash>
#include <QString>

namespace tq {
class Interaction;
}
namespace tq::db {
class Database;
class FieldHints;
} // namespace tq::db

namespace tq::logic {

// Turns an explanation template such as "z002[<=]z001" into readable text:
// field codes become their labels in brackets, bracketed operators words.
class ExplanationRenderer {
public:
    ExplanationRenderer(db::Database &db, db::FieldHints &hints, Interaction *ui = nullptr);

    QString RenderExplanation(const QString &templateText);
    QString RenderToken(const QString &token);
    // The same rendering, remembered per template for the life of the renderer.
    QString renderCached(const char *templateUtf8);

private:
    db::Database &m_db;
    db::FieldHints &m_hints;
    Interaction *m_ui;
    QHash<const char *, QString> m_cache;
};

} // namespace tq::logic
