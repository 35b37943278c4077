/*
 * Throttles an export's progress window. step() counts rows, and it updates the bar and caption
 * only when the whole percentage changes, when 100 ms have passed, or when the last expected row
 * arrives.
 */
#include "exchange/ExportProgress.h"

#include "common/Interaction.h"

#include <algorithm>

namespace tq::exchange {

ExportProgress::ExportProgress(Interaction &ui, int total) : m_ui(ui), m_total(total)
{
    m_ui.progress().start(total, 0);
    m_ui.progress().setCaption(caption(0));
    m_clock.start();
}

void ExportProgress::step()
{
    ++m_done;
    // Rows added since the count was taken do not push the bar past its end.
    const int percent = m_total > 0 ? int(std::min<qint64>(100, qint64(m_done) * 100 / m_total)) : 100;
    if (percent == m_percent && m_clock.elapsed() < 100 && m_done < m_total)
        return;
    m_percent = percent;
    const int upTo = std::min(m_done, m_total);
    // Only the gain since the last update is passed on; once m_done passes m_total the gain is 0.
    m_ui.progress().advanceBy(upTo - m_reported);
    m_reported = std::max(m_reported, upTo);
    m_ui.progress().setCaption(caption(percent));
    m_ui.processEvents();
    m_clock.restart();
}

QString ExportProgress::caption(int percent)
{
    return QStringLiteral("数据导出...") + QString::number(percent) + u'%';
}

} // namespace tq::exchange
