/*
 * Builds the options dialog as one tab. The tab holds an input method combo, a hint shown when no
 * input methods are found, and two hidden radio groups for the entry window style and for import
 * error handling. The combo starts with only the stored choice and refills itself from the engine
 * lister each time its popup opens, keeping the current choice. The style buttons write to
 * Settings and Preferences at once when clicked. accept writes the input method and the import
 * choice to both and then closes.
 */
#include "app/TdlgOptionSetupForm.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tq::gui {

namespace {

// A combo box that fills its list the moment it opens.
class FillOnOpenCombo : public QComboBox {
public:
    FillOnOpenCombo(std::function<void()> fill, QWidget *parent) : QComboBox(parent), m_fill(std::move(fill)) {}
    void showPopup() override
    {
        // The fill runs before every popup, so the list reflects the input methods present at that
        // moment.
        m_fill();
        QComboBox::showPopup();
    }

private:
    std::function<void()> m_fill;
};

} // namespace

TdlgOptionSetupForm::TdlgOptionSetupForm(Settings &settings, Preferences &prefs, EngineLister engines, QWidget *parent)
    : QDialog(parent), m_settings(settings), m_prefs(prefs), m_engines(std::move(engines))
{
    setObjectName(QStringLiteral("TdlgOptionSetupForm"));
    setWindowTitle(QStringLiteral("软件参数设置"));
    auto *layout = new QVBoxLayout(this);
    auto *tabs = new QTabWidget(this);
    auto *page = new QWidget(tabs);
    auto *form = new QFormLayout(page);
    m_ime = new FillOnOpenCombo([this] { fillEngines(); }, page);
    m_ime->setObjectName(QStringLiteral("cbIme"));
    m_ime->setEditable(false);
    m_ime->setMinimumWidth(240);
    // Until the list is filled the stored choice shows by its id.
    if (!m_prefs.imePrefer.isEmpty())
        m_ime->addItem(m_prefs.imePrefer, m_prefs.imePrefer);
    form->addRow(QStringLiteral("选择使用的输入法:"), m_ime);
    // An empty list needs a word of explanation, or it looks broken.
    m_noEngines = new QLabel(QStringLiteral("本机没有找到可切换的输入法（需要 IBus 或 Fcitx5）。"), page);
    m_noEngines->setObjectName(QStringLiteral("lblNoEngines"));
    m_noEngines->setWordWrap(true);
    m_noEngines->hide();
    form->addRow(m_noEngines);

    // Kept but out of reach: the entry window style and the import principle.
    auto *style = new QGroupBox(QStringLiteral("录入窗口风格:"), page);
    auto *styleRow = new QHBoxLayout(style);
    auto *classic = new QRadioButton(QStringLiteral("传统"), style);
    auto *plain = new QRadioButton(QStringLiteral("简约"), style);
    styleRow->addWidget(classic);
    styleRow->addWidget(plain);
    (m_prefs.inputWndStyle ? plain : classic)->setChecked(true);
    connect(classic, &QRadioButton::clicked, this, [this] {
        // This is written on click, not in accept, so Cancel does not undo a style change.
        m_settings.set(SettingKeys::InputWndStyle, 0);
        m_prefs.inputWndStyle = false;
    });
    connect(plain, &QRadioButton::clicked, this, [this] {
        m_settings.set(SettingKeys::InputWndStyle, 1);
        m_prefs.inputWndStyle = true;
    });
    style->hide();
    form->addRow(style);
    auto *import = new QGroupBox(QStringLiteral("导入错误处理方式："), page);
    auto *importRow = new QHBoxLayout(import);
    m_giveUpAll = new QRadioButton(QStringLiteral("有错就全部放弃"), import);
    auto *skipBad = new QRadioButton(QStringLiteral("只放弃出错的数据"), import);
    // A true importPrinciple means only the bad data is dropped. The group is hidden, yet accept
    // still reads m_giveUpAll and stores the choice back.
    importRow->addWidget(m_giveUpAll);
    importRow->addWidget(skipBad);
    (m_prefs.importPrinciple ? skipBad : m_giveUpAll)->setChecked(true);
    import->hide();
    form->addRow(import);
    tabs->addTab(page, QStringLiteral("软件环境"));
    layout->addWidget(tabs);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &TdlgOptionSetupForm::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The width is fixed at 420, while the height follows the layout's hint.
    resize(420, sizeHint().height());
}

void TdlgOptionSetupForm::fillEngines()
{
    // The current id is read before the clear so that the choice can be restored after refilling.
    const QString current = m_ime->currentData().toString();
    m_ime->clear();
    // With no lister the list stays empty and the hint label is shown.
    const QList<InputMethod> engines = m_engines ? m_engines() : QList<InputMethod>();
    for (qsizetype i = 0; i < engines.size(); ++i) {
        const InputMethod &m = engines.at(i);
        // A separator is inserted at each step from an enabled to a disabled engine. For example,
        // [A enabled, B enabled, C disabled] gets one separator before C.
        if (i > 0 && engines.at(i - 1).enabled && !m.enabled)
            m_ime->insertSeparator(m_ime->count());
        m_ime->addItem(m.name, m.id);
        // The id is also the tooltip, so items with similar names can be told apart.
        m_ime->setItemData(m_ime->count() - 1, m.id, Qt::ToolTipRole);
    }
    m_noEngines->setVisible(engines.isEmpty());
    // findData gives -1 for an id not in the new list. When current is empty, nothing is inserted
    // and the index is left as the refill set it.
    int at = m_ime->findData(current);
    if (at < 0 && !current.isEmpty()) {
        // A stored choice this machine no longer offers stays chosen.
        m_ime->insertItem(0, current, current);
        at = 0;
    }
    if (at >= 0)
        m_ime->setCurrentIndex(at);
}

void TdlgOptionSetupForm::accept()
{
    // If no item is chosen, currentData is invalid and an empty id is stored.
    m_prefs.imePrefer = m_ime->currentData().toString();
    m_settings.set(SettingKeys::ImePrefer, m_prefs.imePrefer);
    m_settings.set(SettingKeys::OrganisationName, QString());
    // skipBad being checked gives true, which is stored as 1.
    m_prefs.importPrinciple = !m_giveUpAll->isChecked();
    m_settings.set(SettingKeys::ImportPrinciple, m_prefs.importPrinciple ? 1 : 0);
    QDialog::accept();
}

} // namespace tq::gui
