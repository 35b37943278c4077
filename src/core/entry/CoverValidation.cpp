/*
 * Checks the six survey cover boxes (c901 to c906) through the CoverView interface. CheckCover
 * runs every check in box order before the cover is saved and stops at the first failure; each
 * exit handler checks just the box being left. A failure shows a message through Interaction and
 * puts the focus on the box. Free helpers look up region names in CT_CityName, cut text to a GBK
 * byte limit and load the level code list.
 */
#include "entry/CoverValidation.h"

#include "app/CommandRunner.h"
#include "common/Gbk.h"
#include "common/Interaction.h"
#include "db/Database.h"

namespace tq::entry {

int CoverValidation::textLimit(const QString &column)
{
    if (column == QLatin1String("c902"))
        return kNameBytes;
    if (column == QLatin1String("c905"))
        return kFillerBytes;
    if (column == QLatin1String("c906"))
        return kPhoneBytes;
    return 0;
}

namespace {
const QString kNameMissing = QStringLiteral("必须输入本级工会名称");
const QString kFillerMissing = QStringLiteral("必须输入填表人");
const QString kPhoneMissing = QStringLiteral("必须输入联系电话");
const QString kBadRegion = QStringLiteral("输入的行政区划代码错误，请重新输入，或用对话框选择");
const QString kBadLevel = QStringLiteral("输入的本级工会层次代码不合法，请重新输入或通过列表选择");
} // namespace

QString coverBoxName(CoverBox box)
{
    switch (box) {
    case CoverBox::c901:
        return QStringLiteral("c901");
    case CoverBox::c902:
        return QStringLiteral("c902");
    case CoverBox::c903:
        return QStringLiteral("c903");
    case CoverBox::c904:
        return QStringLiteral("c904");
    case CoverBox::c905:
        return QStringLiteral("c905");
    case CoverBox::c906:
        return QStringLiteral("c906");
    }
    return {};
}

CoverValidation::CoverValidation(db::Database &db, Interaction &ui, CoverView &view) : m_db(db), m_ui(ui), m_view(view)
{
}

bool CoverValidation::fail(const QString &text, CoverBox box)
{
    m_ui.message(text);
    m_view.focusBox(box);
    return false;
}

bool CoverValidation::CheckCover()
{
    // boxValue applies the blank defaults, so a blank c901 reads 1 and passes this check.
    const qint64 code = m_view.boxValue(CoverBox::c901);
    if (code < 1)
        return fail(QStringLiteral("本级工会编码必须大于0!"), CoverBox::c901);

    // The record being modified counts itself; only another row with the code is a clash.
    const qint64 count =
        m_db.scalar(QStringLiteral("SELECT count(*) as TBLNUM FROM dt_data  WHERE c901=?"), {code}).toLongLong();
    // When adding, CurrentCode is 0 while code is at least 1, so any existing row with the code is
    // a clash.
    if (count > 0 && code != m_view.CurrentCode()) {
        const QString text =
            m_view.IsAdding()
                ? QStringLiteral("在增加数据时，填写的本级工会编码为%1，该编码的数据已经存在，请改用其它编码。")
                : QStringLiteral("在修改数据时，将本级工会编码改为%1，该编码的数据已经存在，请改用其它编码。");
        m_ui.message(text.arg(code));
        // Unlike fail, this path also disables the save buttons and switches to the cover page
        // before moving the focus.
        m_view.disableSaveButtons();
        m_view.showCoverPage();
        m_view.focusBox(CoverBox::c901);
        return false;
    }

    // The checks run as name, region, level, filler and phone, and only the first failure is
    // reported.
    if (m_view.boxText(CoverBox::c902).trimmed().isEmpty())
        return fail(kNameMissing, CoverBox::c902);
    if (RegionName(m_db, m_view.boxValue(CoverBox::c903), m_ui).isEmpty())
        return fail(kBadRegion, CoverBox::c903);
    if (CodeName(m_view.LevelCodes(), m_view.boxValue(CoverBox::c904)).isEmpty())
        return fail(kBadLevel, CoverBox::c904);
    if (m_view.boxText(CoverBox::c905).trimmed().isEmpty())
        return fail(kFillerMissing, CoverBox::c905);
    if (m_view.boxText(CoverBox::c906).trimmed().isEmpty())
        return fail(kPhoneMissing, CoverBox::c906);
    return true;
}

void CoverValidation::textExit(CoverBox box, int maxBytes, const QString &emptyMessage)
{
    if (!m_view.Loaded())
        return;
    const QString text = m_view.boxText(box);
    // The text is cut to the limit before the emptiness check. For c902, 31 Chinese characters (62
    // bytes) are cut to 30.
    const QString cut = cutToGbkBytes(text, maxBytes);
    if (cut != text)
        m_view.setBoxText(box, cut);
    // fail's false result is dropped, because an exit handler only reports the problem.
    if (cut.trimmed().isEmpty())
        fail(emptyMessage, box);
}

void CoverValidation::c902Exit()
{
    textExit(CoverBox::c902, kNameBytes, kNameMissing);
}
void CoverValidation::c905Exit()
{
    textExit(CoverBox::c905, kFillerBytes, kFillerMissing);
}
void CoverValidation::c906Exit()
{
    textExit(CoverBox::c906, kPhoneBytes, kPhoneMissing);
}

void CoverValidation::regionExit(bool silent)
{
    // The silent form skips the Loaded check and the message but still moves the focus.
    if (!silent && !m_view.Loaded())
        return;
    const qint64 code = m_view.boxValue(CoverBox::c903);
    const QString name = RegionName(m_db, code, m_ui);
    if (!name.isEmpty()) {
        m_view.setRegionName(name, code);
        return;
    }
    if (!silent)
        m_ui.message(kBadRegion);
    m_view.focusBox(CoverBox::c903);
}

void CoverValidation::levelExit(bool silent)
{
    if (!silent && !m_view.Loaded())
        return;
    const qint64 code = m_view.boxValue(CoverBox::c904);
    const QString name = CodeName(m_view.LevelCodes(), code);
    if (!name.isEmpty()) {
        m_view.setLevelName(name, code);
        // The level rules are applied only for a code that is in the list.
        m_view.ApplyLevelRules(code);
        return;
    }
    if (!silent)
        m_ui.message(kBadLevel);
    m_view.focusBox(CoverBox::c904);
}

void CoverValidation::c903Exit()
{
    regionExit(false);
}
void CoverValidation::c904Exit()
{
    levelExit(false);
}
void CoverValidation::c903ExitSilent()
{
    regionExit(true);
}
void CoverValidation::c904ExitSilent()
{
    levelExit(true);
}

QString RegionName(db::Database &db, qint64 code, Interaction &ui)
{
    // Codes of 99999 or less are turned away without a query, so 12345 gives "".
    if (code <= 99999)
        return {};
    QString name;
    // name stays empty when the query finds no row.
    runCommand(
        ui,
        [&] {
            const QVariant found = db.scalar(QStringLiteral("Select CombName from CT_CityName where ID=?"), {code});
            if (found.isValid())
                name = found.toString();
        },
        // The region lookup words its failure as the list exports do.
        [](const QString &text) {
            return QStringList{QStringLiteral("运行中发生错误：") + text +
                               QStringLiteral(",请与系统管理员或软件发行者联系。")};
        });
    return name;
}

QString cutToGbkBytes(const QString &text, int maxBytes)
{
    // Text already within the limit is returned unchanged.
    if (Gbk::byteLength(text) <= maxBytes)
        return text;
    int bytes = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        // A surrogate pair is one character and is kept or dropped whole.
        const qsizetype len = (text.at(end).isHighSurrogate() && end + 1 < text.size()) ? 2 : 1;
        // Characters are measured one at a time and added until the next one would go over the
        // limit. With a limit of 3, "ab中文" counts 1 and 1, then 中 would make 4, so the result is
        // "ab".
        const int charBytes = Gbk::byteLength(text.mid(end, len));
        if (bytes + charBytes > maxBytes)
            break;
        bytes += charBytes;
        end += len;
    }
    return text.left(end);
}

CodeList loadLevelCodes(db::Database &db)
{
    CodeList list;
    // Row 0 is left out and the rows follow Sequence.
    db::Statement st = db.prepare(QStringLiteral("SELECT ID, Name FROM CT_LevelCode WHERE ID<>0 ORDER BY Sequence"));
    while (st.step())
        list.append({st.intValue(0), st.textValue(1)});
    return list;
}

} // namespace tq::entry
