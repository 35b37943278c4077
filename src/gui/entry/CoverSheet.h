#pragma once

#include <QWidget>
#include <functional>

namespace tq::gui {

class TButtonBox;
class TKvValidEdit;
class TNumberEdit;

// The record editor's cover, laid out like the paper form's: the form's
// heading, the statute notice beside the form's header block, then the
// cover's items (code, name, region, level, filler, telephone) with the
// region and level pickers beside their codes.
class CoverSheet : public QWidget {
    Q_OBJECT
public:
    // Make the boxes of the cover's items, parented to the sheet; the editor
    // keeps them with the boxes of its pages.
    using NumberBoxFactory = std::function<TNumberEdit *(const QString &name, QWidget *sheet)>;
    using TextBoxFactory = std::function<TKvValidEdit *(const QString &name, int maxChars, QWidget *sheet)>;

    CoverSheet(const NumberBoxFactory &numberBox, const TextBoxFactory &textBox, QWidget *parent = nullptr);

    // The region name beside c903 and the level name beside c904.
    TButtonBox *cityName() const { return m_cityName; }
    TButtonBox *levelName() const { return m_levelName; }

private:
    TButtonBox *m_cityName = nullptr;
    TButtonBox *m_levelName = nullptr;
};

} // namespace tq::gui
