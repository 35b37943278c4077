#pragma once

#include "exchange/ClashReview.h"

class QWidget;

namespace tq {
class Session;
}

namespace tq::gui {

// Settles each file's clashes in the review window, modal over `parent`; a
// file whose clashing records are all identical to ours is brought in
// without asking, those records left as they are.
class ClashReviewChooser : public exchange::ClashChooser {
public:
    ClashReviewChooser(Session &session, QWidget *parent) : m_session(session), m_parent(parent) {}
    std::optional<QSet<qint64>> choose(const QString &path, const QList<exchange::ChangedRecord> &records) override;

private:
    Session &m_session;
    QWidget *m_parent;
};

} // namespace tq::gui
