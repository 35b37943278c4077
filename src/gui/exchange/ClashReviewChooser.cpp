#include "exchange/ClashReviewChooser.h"

#include "app/Session.h"
#include "exchange/TClashReviewForm.h"

namespace tq::gui {

std::optional<QSet<qint64>> ClashReviewChooser::choose(const QString &path,
                                                       const QList<exchange::ChangedRecord> &records)
{
    TClashReviewForm form(path, records, exchange::ChangeReport::places(m_session.db()), m_parent);
    form.exec();
    return form.choices();
}

} // namespace tq::gui
