#include "entry/OpenAtBox.h"

#include "entry/TdlgSurveyDataForm.h"

#include <QPointer>
#include <QTabWidget>
#include <QTimer>

namespace tq::gui {

void openAtBox(TdlgSurveyDataForm &form, const QString &box)
{
    if (box.isEmpty())
        return;
    // Showing the editor loads the record and puts it on its cover; the jump
    // comes after that, from the editor's own event loop.
    QTimer::singleShot(0, &form, [f = QPointer<TdlgSurveyDataForm>(&form), box] {
        QWidget *target = f ? f->box(box) : nullptr;
        if (!target || !f->isVisible())
            return;
        QTabWidget *pages = f->DataPage();
        for (int i = 0; i < pages->count(); ++i) {
            if (pages->widget(i)->isAncestorOf(target)) {
                // Leaving the cover checks it; a cover that fails keeps the editor there.
                if (f->changePage(i))
                    f->focusBoxByName(box);
                return;
            }
        }
    });
}

} // namespace tq::gui
