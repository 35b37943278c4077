/*
 * Returns the codes whose file record should replace ours: an empty set when every clash is
 * identical; otherwise what the modal review window returns, where no value means the file was
 * refused.
 */
#include "exchange/ClashReviewChooser.h"

#include "app/Session.h"
#include "exchange/TClashReviewForm.h"

#include <algorithm>

namespace tq::gui {

std::optional<QSet<qint64>> ClashReviewChooser::choose(const QString &path,
                                                       const QList<exchange::ChangedRecord> &records)
{
    // Records the file holds unchanged are skipped without asking.
    if (std::all_of(records.cbegin(), records.cend(), [](const auto &r) { return r.identical(); }))
        return QSet<qint64>();
    TClashReviewForm form(path, records, exchange::ChangeReport::places(m_session.db()), m_parent);
    form.exec();
    return form.choices();
}

} // namespace tq::gui
