#pragma once

#include <QElapsedTimer>
#include <QString>

namespace tq {
class Interaction;
}

namespace tq::exchange {

// The progress window of an export: the bar and "数据导出..." with the
// percentage in the caption. The window is repainted and pending work let run
// when the percentage moves or a moment has passed, not after every row: a
// national list has a hundred thousand of them.
class ExportProgress {
public:
    ExportProgress(Interaction &ui, int total);
    void step();

    static QString caption(int percent);

private:
    Interaction &m_ui;
    int m_total;
    int m_done = 0, m_reported = 0, m_percent = 0;
    QElapsedTimer m_clock;
};

} // namespace tq::exchange
