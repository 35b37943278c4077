#pragma once

#include <QString>

namespace tq::gui {

class TdlgSurveyDataForm;

// Once the editor shows its record, it goes to the page of the box `box` and
// puts the cursor there, as a jump from the logic-error list does. Call it
// before the editor is shown; a box the editor does not have leaves it on
// its first page.
void openAtBox(TdlgSurveyDataForm &form, const QString &box);

} // namespace tq::gui
