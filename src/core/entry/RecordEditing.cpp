/*
 * Drives the record editor: it loads a survey record or prepares a new one, tracks change state,
 * applies gates and level rules, runs cover and page checks, saves, and moves through the record
 * list. Values live in m_values, bound to the field catalogue and BoxRules, and the view redraws
 * on showValues and showState. The hold-pending, save-pending and printable flags are set through
 * setState, which tells the view only when one of them really changes. m_loaded is false
 * throughout loadRecord, so gate refreshes, cover-box exit checks and page checks wait until
 * loading ends. Every save checks the cover first and writes a RecordState column saying clean,
 * with errors or temporary.
 */
#include "entry/RecordEditing.h"

#include "app/CommandRunner.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "common/Interaction.h"
#include "db/FieldCatalogue.h"
#include "entry/ProcessorSignature.h"
#include "entry/SurveyRecordStore.h"
#include "logic/PageRules.h"

namespace tq::entry {

namespace {

// Column names of the cover fields the editor fills or checks itself: code, region, level, filler
// and phone.
const QString kCode = QStringLiteral("c901");
const QString kRegion = QStringLiteral("c903");
const QString kLevel = QStringLiteral("c904");
const QString kFiller = QStringLiteral("c905");
const QString kPhone = QStringLiteral("c906");
// Level every new record starts with, before the user picks one.
constexpr qint64 kNewLevel = 10;

// A record that cannot be written is told so in the editor's own words.
QStringList notSaved(const QString &text)
{
    return {QStringLiteral("保存过程中遇到错误：") + text + QStringLiteral("数据没有被保存。")};
}

} // namespace

RecordEditing::RecordEditing(Session &session, Settings &settings, Interaction &ui, RecordEditingView &view,
                             logic::ErrorList &errors)
    : m_session(session), m_settings(settings), m_ui(ui), m_view(view), m_errors(errors)
{
    // Without its rules the editor still works: no gates, the widest limits.
    runCommand(m_ui, [&] { m_rules = BoxRules::standard(); });
}

RecordEditing::~RecordEditing() = default;

// An external catalogue wins; otherwise one is loaded once. Because m_ownCatalogue exists before
// the load runs, a failed load leaves it empty and it is not retried.
const db::FieldCatalogue &RecordEditing::catalogue()
{
    if (m_catalogue)
        return *m_catalogue;
    if (!m_ownCatalogue) {
        m_ownCatalogue = std::make_unique<db::FieldCatalogue>();
        // Without a catalogue the boxes stay unlabelled and unbound; say why.
        runCommand(m_ui, [&] { *m_ownCatalogue = db::FieldCatalogue::load(m_session.db()); });
    }
    return *m_ownCatalogue;
}

// `saved` is called after every successful save, from requeryList.
void RecordEditing::setRecordList(const RecordList &list, std::function<void()> saved)
{
    m_list = list;
    m_saved = std::move(saved);
}

// ---------------------------------------------------------------------------
// Showing and loading

void RecordEditing::show()
{
    // Level codes are reread on each show. Afterwards the pending flags are kept, and printable is
    // true unless adding.
    runCommand(m_ui, [&] { m_levelCodes = loadLevelCodes(m_session.db()); });
    loadRecord();
    setState(m_holdPending, m_savePending, !m_adding);
}

void RecordEditing::loadRecord()
{
    m_loaded = false;
    m_values.bind(catalogue(), m_rules);
    std::optional<QHash<QString, QVariant>> row;
    // Only an existing record is read. A failed load leaves `row` empty and falls through to the
    // new-record branch.
    if (!m_adding && m_list.currentCode())
        runCommand(m_ui, [&] { row = SurveyRecordStore(m_session.db()).load(*m_list.currentCode()); });
    if (m_adding || !row) {
        m_savedOnce = false;
        m_currentCode = 0;
        m_values.clearBound();
        qint64 next = 0;
        // If proposing a code fails, the new record's code stays 0.
        runCommand(m_ui, [&] { next = SurveyRecordStore(m_session.db()).proposeNextCode(); });
        const qint64 city = m_settings.get(SettingKeys::AppLastCity);
        m_values.setNumber(kCode, next);
        m_values.setNumber(kRegion, city);
        m_values.setNumber(kLevel, kNewLevel);
        m_values.setText(kFiller, m_settings.get(SettingKeys::LastFiller));
        m_values.setText(kPhone, m_settings.get(SettingKeys::LastPhone));
        m_view.showValues();
        m_view.setRegionName(RegionName(m_session.db(), city, m_ui), city);
        m_view.setLevelName(CodeName(m_levelCodes, kNewLevel), kNewLevel);
    } else {
        m_currentCode = row->value(kCode).toLongLong();
        m_values.loadRow(*row);
        m_view.showValues();
        // Loaded codes go through the silent exit checks of c903 and c904 instead of the direct
        // name calls used for a new record.
        CoverValidation cover(m_session.db(), m_ui, *this);
        cover.c903ExitSilent();
        cover.c904ExitSilent();
    }
    ApplyLevelRules(m_values.number(kLevel));
    // Showing the values marked the record changed; as loaded it is not.
    setState(false, false, m_printable);
    m_view.recordLoaded();
    // Set last, so nothing triggered while loading acts on half-loaded values.
    m_loaded = true;
}

// ---------------------------------------------------------------------------
// Changes, gates and level rules

void RecordEditing::setNumber(const QString &name, qint64 value)
{
    m_values.setNumber(name, value);
    markChanged();
    // While loading, the level rules at the end decide for every gate at once.
    if (m_loaded && m_rules.isGate(name))
        refreshOpen();
}

void RecordEditing::setText(const QString &name, const QString &text)
{
    m_values.setText(name, text);
    markChanged();
}

void RecordEditing::markChanged()
{
    // Any edit sets both pending flags and clears printable until something sets it again.
    setState(true, true, false);
}

void RecordEditing::dropChanges()
{
    // Only the save-pending flag is dropped; hold-pending and printable stay.
    setState(m_holdPending, false, m_printable);
}

void RecordEditing::setState(bool holdPending, bool savePending, bool printable)
{
    if (holdPending == m_holdPending && savePending == m_savePending && printable == m_printable)
        return;
    m_holdPending = holdPending;
    m_savePending = savePending;
    m_printable = printable;
    m_view.showState();
}

void RecordEditing::refreshOpen()
{
    // The view is redrawn only when applyRules returns true.
    if (m_values.applyRules())
        m_view.showValues();
}

void RecordEditing::ApplyLevelRules(qint64 level)
{
    m_view.showLevel(level);
    // setNumber's result decides whether this counts as a change: reapplying the level already
    // held marks nothing.
    if (m_values.setNumber(kLevel, level))
        markChanged();
    refreshOpen();
}

void RecordEditing::setBoxText(CoverBox box, const QString &text)
{
    setText(coverBoxName(box), text);
    m_view.showValues();
}

void RecordEditing::leaveCoverBox(const QString &name)
{
    // Exit checks are ignored during loading. c902 has no constant and is compared as a literal.
    if (!m_loaded)
        return;
    CoverValidation cover(m_session.db(), m_ui, *this);
    if (name == QLatin1String("c902"))
        cover.c902Exit();
    else if (name == kRegion)
        cover.c903Exit();
    else if (name == kLevel)
        cover.c904Exit();
    else if (name == kFiller)
        cover.c905Exit();
    else if (name == kPhone)
        cover.c906Exit();
}

// ---------------------------------------------------------------------------
// Checks

bool RecordEditing::checkCover()
{
    bool passed = false;
    // If the check throws, runCommand leaves `passed` false, so a cover that cannot be checked
    // blocks like a failed one.
    runCommand(m_ui, [&] { passed = CoverValidation(m_session.db(), m_ui, *this).CheckCover(); });
    return passed;
}

// Rules that cannot be read are reported in the engine's words; what the list
// holds by then decides.
bool RecordEditing::checkAllPages()
{
    runCommand(
        m_ui,
        [&] { logic::PageRules(m_session.db(), m_session.fieldHints(), m_values, m_errors, m_ui).CheckAllPages(); },
        textAsItStands);
    return m_errors.IsListEmpty();
}

bool RecordEditing::checkPageRules(int page, bool clearFirst)
{
    bool empty = false;
    const bool checked = runCommand(
        m_ui,
        [&] {
            empty = logic::PageRules(m_session.db(), m_session.fieldHints(), m_values, m_errors, m_ui)
                        .CheckPageRules(page, clearFirst);
        },
        textAsItStands);
    // When the rules ran, their own answer counts; when they threw, whatever the error list holds
    // decides.
    return checked ? empty : m_errors.IsListEmpty();
}

bool RecordEditing::pageChangeAllowed(int from, int to, bool jumpInProgress)
{
    if (!m_loaded)
        return true;
    m_errors.ClearList();
    // Leaving the cover checks the cover; the page rules then only run for
    // a jump from the error list.
    bool rules = true;
    // Leaving the cover for page 3 by tab checks only the cover; a jump from the error list also
    // checks page 3. Moving from page 2 to 5 checks page 5 with a clear, then appends page 2's
    // errors. Page-rule errors never stop the move.
    if (from == 0) {
        if (!checkCover())
            return false;
        rules = jumpInProgress;
    }
    if (rules) {
        checkPageRules(to, true);
        if (from != 0)
            checkPageRules(from, false);
    }
    return true;
}

bool RecordEditing::checkRecord()
{
    if (!checkCover())
        return false;
    checkAllPages();
    // The result is true only when errors remain and the list is shown.
    if (m_errors.IsListEmpty()) {
        m_ui.message(QStringLiteral("没有逻辑错误"));
        m_view.hideErrorList();
        return false;
    }
    m_errors.ShowList();
    return true;
}

// ---------------------------------------------------------------------------
// Saving

bool RecordEditing::SaveRecord(SaveKind kind)
{
    SurveyRecordStore::Values values = m_values.columns();
    values.append({QStringLiteral("RecordState"), int(kind)});
    values.append({QStringLiteral("stats"), ProcessorSignature()});
    // The store gets the previous code, and then m_currentCode follows the saved c901, so an
    // edited code is tracked for the next save.
    if (!runCommand(
            m_ui, [&] { SurveyRecordStore(m_session.db()).save(values, appending(), m_currentCode); }, notSaved))
        return false;
    m_currentCode = m_values.number(kCode);
    return true;
}

void RecordEditing::requeryList()
{
    // While adding, the editor has no navigation to keep up to date.
    if (m_list.isOpen() && !m_adding)
        runCommand(m_ui, [&] { m_list.requery(m_session.db()); });
    if (m_saved)
        m_saved();
}

bool RecordEditing::saveTemporarily()
{
    // A temporary save needs only the cover; page rules are not run.
    if (!checkCover() || !SaveRecord(SaveKind::Temporary))
        return false;
    requeryList();
    m_savedOnce = true;
    // A full save with the page rules may still follow.
    setState(false, m_savePending, m_printable);
    m_ui.message(QStringLiteral("数据已经被临时保存。"));
    return true;
}

bool RecordEditing::save(bool fromClosePrompt)
{
    if (!checkCover())
        return false;
    if (!fromClosePrompt)
        checkAllPages();
    // From the close prompt the pages were already checked by closeQuery and are not checked
    // again.
    const bool clean = m_errors.IsListEmpty();
    if (!SaveRecord(clean ? SaveKind::Clean : SaveKind::WithErrors))
        return false;
    requeryList();
    setState(false, false, m_printable);
    m_savedOnce = false;
    m_ui.message(clean ? QStringLiteral("数据保存成功，没有逻辑错误！") : QStringLiteral("数据保存成功，有逻辑错误！"));
    // The next organisation is most likely filled in by the same person, in the same region.
    m_settings.set(SettingKeys::AppLastCity, int(m_values.number(kRegion)));
    m_settings.set(SettingKeys::LastFiller, m_values.text(kFiller));
    m_settings.set(SettingKeys::LastPhone, m_values.text(kPhone));
    // After saving a new record, loadRecord prepares the next one with a proposed code and the
    // settings just stored.
    if (m_adding) {
        // The errors listed were the saved record's; the next, empty record
        // has none yet.
        m_errors.ClearList();
        m_view.hideErrorList();
        loadRecord();
    }
    return true;
}

bool RecordEditing::closeQuery()
{
    // 是 is preselected here: saving neither deletes nor overwrites anything,
    // and an Enter that threw the typed figures away would be the harm.
    if (isDirty() &&
        m_ui.confirm(QStringLiteral("对数据改动后尚未保存，准备保存这些改动吗？"), QStringLiteral("提示信息"), true)) {
        // A cover failure keeps the editor open; declining the prompt leaves the edits unsaved and
        // still allows closing.
        if (!checkCover())
            return false;
        checkAllPages();
        m_view.hideErrorList();
        // With no errors a full save runs; otherwise the record is saved temporarily and the state
        // is cleared. Either way the close goes ahead.
        if (m_errors.IsListEmpty()) {
            save(true);
        } else if (SaveRecord(SaveKind::Temporary)) {
            requeryList();
            m_savedOnce = true;
            setState(false, false, m_printable);
        }
        return true;
    }
    m_view.hideErrorList();
    return true;
}

// ---------------------------------------------------------------------------
// Navigation

bool RecordEditing::navigate(Move where)
{
    // An empty list or a refused close stops the move before the list is touched.
    if (m_list.isEmpty() || !closeQuery())
        return false;
    switch (where) {
    case Move::First:
        m_list.first();
        break;
    case Move::Prev:
        m_list.prev();
        break;
    case Move::Next:
        m_list.next();
        break;
    case Move::Last:
        m_list.last();
        break;
    }
    // m_printCode follows the current record, 0 when there is none.
    m_printCode = m_list.currentCode().value_or(0);
    loadRecord();
    return true;
}

QString RecordEditing::positionText() const
{
    const int count = m_list.rowCount();
    // Fewer than two rows, including an empty list, read as one of one. Otherwise currentRow is
    // zero-based: row 4 of 12 reads "第5条/共12条".
    if (count < 2)
        return QStringLiteral("第1条/共1条");
    return QStringLiteral("第%1条/共%2条").arg(m_list.currentRow() + 1).arg(count);
}

} // namespace tq::entry
