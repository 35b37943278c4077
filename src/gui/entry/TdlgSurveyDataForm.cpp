/*
 * The record editor: a tool bar, a tab widget of pages (the cover first, then one page per entry
 * of the standard layout) and a notes pane below. Boxes are created through addNumberBox and
 * addTextBox, which register each one in a lowercase-keyed map, in the walker's page list and in
 * m_pageOf, and forward every edit to RecordEditing. The show and set methods (showValues,
 * recordLoaded, showLevel, setRegionName) put the record's state back onto the boxes and buttons.
 * Every page change by tab click, Ctrl+Tab or the keyboard walk goes through changePage, which
 * asks RecordEditing whether the change is allowed. The error list is owned here and watched
 * through the event filter, so the page under it is kept clear and the focused box kept in view.
 */
#include "entry/TdlgSurveyDataForm.h"

#include "app/AppPaths.h"
#include "app/CommandRunner.h"
#include "app/InputMethods.h"
#include "app/Session.h"
#include "common/CodeMenu.h"
#include "common/Error.h"
#include "common/Interaction.h"
#include "common/TButtonBox.h"
#include "common/TNumberEdit.h"
#include "db/FieldCatalogue.h"
#include "entry/CoverSheet.h"
#include "entry/EntryPage.h"
#include "entry/PageLayout.h"
#include "entry/RtfDocument.h"
#include "entry/TCityNameForm.h"
#include "entry/TKvValidEdit.h"
#include "entry/TableSheet.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace tq::gui {

using entry::CoverBox;

namespace {

// The three quote characters are refused in every text box.
const QString kForbidden = QStringLiteral("'\"`");
// Wide enough for the largest amount with its thousands separators.
constexpr int kBoxWidth = 130;

// The focus left the window rather than the box: a picker, a message, a
// menu or another program took it, and it comes back to the same box.
bool isWindowChange(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason;
}

} // namespace

// m_record is built from *m_errors, so m_errors must be declared before it for the initialisation
// to be valid. The walker's pastLastBox is tbSaveClick, so Enter past the last open box of the
// last page saves the record.
TdlgSurveyDataForm::TdlgSurveyDataForm(Session &session, Settings &settings, Interaction &ui, Preferences &prefs,
                                       QWidget *parent)
    : QDialog(parent), m_session(session), m_ui(ui), m_prefs(prefs), m_errors(std::make_unique<TMessageListWinForm>()),
      m_record(std::make_unique<entry::RecordEditing>(session, settings, ui, *this, *m_errors)),
      m_walker({[this] { return m_pages->count(); }, [this] { return currentPage(); },
                [this](int page) { return changePage(page); }, [this] { tbSaveClick(); }})
{
    setObjectName(QStringLiteral("TdlgSurveyDataForm"));
    setWindowTitle(QStringLiteral("基层以上单位数据"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    m_notesFolder = QDir(AppPaths::programDir()).filePath(QStringLiteral("notes")) + QLatin1Char('/');
    m_errors->setJumpTarget(this);
    // The filter follows the list's show, hide, move and resize events.
    m_errors->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(4);
    buildToolBar(layout);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("DataPage"));
    m_pages->setTabPosition(QTabWidget::South);
    m_pages->setUsesScrollButtons(false);
    m_pages->tabBar()->setExpanding(false);
    // The tab bar and the tab widget are filtered, so neither a click nor a key changes the page
    // without changePage's checks.
    m_pages->tabBar()->installEventFilter(this);
    m_pages->installEventFilter(this);
    // The walker needs page 0 before buildCover adds the cover's boxes, because add() indexes its
    // lists directly. Its page count is set again once the layout's pages are known.
    m_walker.setPageCount(1);
    m_pages->addTab(buildCover(), QStringLiteral("封面"));
    // Without its layout the editor still shows the cover; the user is told why.
    entry::PageLayout pages;
    runCommand(m_ui, [&] { pages = entry::PageLayout::standard(); });
    // The count is one more than the layout's pages because the cover takes index 0.
    m_walker.setPageCount(int(pages.pages().size()) + 1);
    for (const entry::LayoutPage &page : pages.pages())
        m_pages->addTab(buildTablePage(page), page.caption);
    // Every tab here wraps its sheet in an EntryPage, so entryPage(i) finds one for each index.
    for (int i = 0; i < m_pages->count(); ++i)
        entryPage(i)->setCoveringWindow(m_errors.get());
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) {
        // A page opens at its top, its title in view, wherever it was left.
        if (EntryPage *page = entryPage(index))
            page->verticalScrollBar()->setValue(0);
        // showPage and changePage set m_changingPage while they switch tabs. Only changePage then
        // moves the focus itself, so the focus is not moved twice.
        if (!m_changingPage)
            FocusFirstBox();
    });
    layout->addWidget(m_pages, 1);

    QStringList numbers, texts;
    // Every registered box's name is sorted by its type: number boxes into one list, text boxes
    // into another. The two pickers' names go along as a third list.
    for (const auto &page : m_walker.allBoxes())
        for (QWidget *w : page)
            (qobject_cast<TNumberEdit *>(w) ? numbers : texts) << w->objectName();
    m_record->values().setBoxes(numbers, texts, {m_cityName->objectName(), m_levelName->objectName()});

    m_notes = new QTextBrowser(this);
    m_notes->setObjectName(QStringLiteral("rtfNotes"));
    m_notes->setReadOnly(true);
    m_notes->setFocusPolicy(Qt::NoFocus);
    m_notes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_notes->setFixedHeight(96);
    QPalette pal = m_notes->palette();
    // Tool-tip colours set the pane apart from the editable pages.
    pal.setColor(QPalette::Base, QToolTip::palette().color(QPalette::ToolTipBase));
    pal.setColor(QPalette::Text, QToolTip::palette().color(QPalette::ToolTipText));
    m_notes->setPalette(pal);
    layout->addWidget(m_notes);

    auto *save = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    // As a window shortcut, Ctrl+S works from any box in the editor.
    save->setContext(Qt::WindowShortcut);
    connect(save, &QShortcut::activated, this, &TdlgSurveyDataForm::tbHoldClick);
    // The buttons get their enabled state before any record is loaded.
    showState();
    resize(1340, 720);
}

TdlgSurveyDataForm::~TdlgSurveyDataForm()
{
    // The list goes first, and hides as it goes: nothing to follow then.
    m_errors->removeEventFilter(this);
}

void TdlgSurveyDataForm::buildToolBar(QVBoxLayout *layout)
{
    auto *bar = new QHBoxLayout;
    const auto button = [&](QToolButton *&b, const char *name, const QString &caption, const QString &tip,
                            void (TdlgSurveyDataForm::*clicked)()) {
        // The buttons take no focus, so a click leaves the focus in the box being edited and fires
        // none of that box's focus-out checks.
        b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setToolTip(tip);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumSize(76, 28);
        b->setFocusPolicy(Qt::NoFocus);
        bar->addWidget(b);
        connect(b, &QToolButton::clicked, this, clicked);
    };
    const QString saveTip = QStringLiteral("检查逻辑后保存");
    button(m_tbHold, "tbHold", QStringLiteral("临时保存"), QStringLiteral("只检查封面，临时保存 (Ctrl+S)"),
           &TdlgSurveyDataForm::tbHoldClick);
    button(m_tbSave, "tbSave", QStringLiteral("保存记录"), saveTip, &TdlgSurveyDataForm::tbSaveClick);
    // tbSave and tbAdd share a caption and a slot; recordLoaded shows tbAdd only while a record is
    // being added, and tbSave otherwise.
    button(m_tbAdd, "tbAdd", QStringLiteral("保存记录"), saveTip, &TdlgSurveyDataForm::tbSaveClick);
    button(m_tbCheck, "tbCheck", QStringLiteral("检查逻辑"), QStringLiteral("检查所有表页的逻辑关系"),
           &TdlgSurveyDataForm::tbCheckClick);
    button(m_tbPrint, "tbPrint", QStringLiteral("打  印"), QStringLiteral("打印当前的报表"),
           &TdlgSurveyDataForm::tbPrintClick);
    button(m_tbReturn, "tbReturn", QStringLiteral("返  回"), QStringLiteral("放弃未保存的修改并关闭"),
           &TdlgSurveyDataForm::tbReturnClick);
    bar->addStretch(1);

    m_navBar = new QWidget(this);
    m_navBar->setObjectName(QStringLiteral("NavBar"));
    auto *nav = new QHBoxLayout(m_navBar);
    nav->setContentsMargins(0, 0, 0, 0);
    const char16_t *captions[4] = {u"第一条", u"上一条", u"下一条", u"最后一条"};
    const char *names[4] = {"actFirst", "actPrev", "actNext", "actLast"};
    for (int i = 0; i < 4; ++i) {
        m_nav[i] = new QAction(QString::fromUtf16(captions[i]), this);
        m_nav[i]->setObjectName(QString::fromLatin1(names[i]));
        auto *b = new QToolButton(m_navBar);
        b->setDefaultAction(m_nav[i]);
        b->setFocusPolicy(Qt::NoFocus);
        nav->addWidget(b);
        // The loop index is cast to Move, so the captions' order (first, previous, next, last)
        // must follow Move's order.
        connect(m_nav[i], &QAction::triggered, this, [this, i] { m_record->navigate(entry::RecordEditing::Move(i)); });
    }
    bar->addWidget(m_navBar);
    m_itemNo = new QLabel(this);
    m_itemNo->setObjectName(QStringLiteral("ItemNo"));
    m_itemNo->setMinimumWidth(130);
    m_itemNo->setAlignment(Qt::AlignCenter);
    bar->addWidget(m_itemNo);
    layout->addLayout(bar);
}

TNumberEdit *TdlgSurveyDataForm::addNumberBox(const QString &name, int page, QWidget *parent)
{
    auto *b = new TNumberEdit(parent);
    b->setObjectName(name);
    b->setFixedWidth(kBoxWidth);
    // The maps are keyed by the lowercase name, so numberBox and textBox ignore case. m_pageOf
    // keeps the name as given, because reveal looks it up by objectName.
    m_numbers.insert(name.toLower(), b);
    m_walker.add(page, b);
    m_pageOf.insert(name, page);
    b->installEventFilter(this);
    // Every text change, including those made by showValues, sends the box's value to the record.
    connect(b, &QLineEdit::textChanged, this, [this, name, b] { m_record->setNumber(name, b->value()); });
    return b;
}

TKvValidEdit *TdlgSurveyDataForm::addTextBox(const QString &name, int maxChars, QWidget *parent)
{
    auto *b = new TKvValidEdit(parent);
    b->setObjectName(name);
    b->setMaxLength(maxChars);
    b->setCheckType(TKvValidEdit::tcForbid);
    b->setForbidChars(kForbidden);
    m_texts.insert(name.toLower(), b);
    // Text boxes only exist on the cover, so they always go to page 0.
    m_walker.add(0, b);
    m_pageOf.insert(name, 0);
    b->installEventFilter(this);
    connect(b, &QLineEdit::textChanged, this, [this, name](const QString &text) { m_record->setText(name, text); });
    return b;
}

QWidget *TdlgSurveyDataForm::buildCover()
{
    auto *sheet = new CoverSheet(
        [this](const QString &name, QWidget *parent) { return addNumberBox(name, 0, parent); },
        [this](const QString &name, int maxChars, QWidget *parent) { return addTextBox(name, maxChars, parent); });
    m_cityName = sheet->cityName();
    m_levelName = sheet->levelName();
    connect(m_cityName, &TButtonBox::buttonClicked, this, &TdlgSurveyDataForm::cityNameButtonClick);
    connect(m_levelName, &TButtonBox::buttonClicked, this, &TdlgSurveyDataForm::levelNameButtonClick);
    // A picker's text change only marks the record changed; the codes themselves travel through
    // c903 and c904.
    for (TButtonBox *b : {m_cityName, m_levelName})
        connect(b, &TButtonBox::textChanged, this, [this] { m_record->markChanged(); });

    auto *page = new EntryPage(sheet);
    page->setObjectName(QStringLiteral("TabSheet0"));
    return page;
}

QWidget *TdlgSurveyDataForm::buildTablePage(const entry::LayoutPage &layout)
{
    auto *sheet = new TableSheet(layout, m_record->catalogue(), [this, &layout](const QString &name, QWidget *parent) {
        // The layout's index is used as the walker page, so it must equal the tab's position
        // behind the cover.
        return addNumberBox(name, layout.index, parent);
    });
    auto *page = new EntryPage(sheet);
    page->setObjectName(QStringLiteral("TabSheet%1").arg(layout.index));
    return page;
}

void TdlgSurveyDataForm::setRecordList(const RecordList &list, std::function<void()> saved)
{
    m_record->setRecordList(list, std::move(saved));
}

TNumberEdit *TdlgSurveyDataForm::numberBox(const QString &name) const
{
    return m_numbers.value(name.toLower());
}
TKvValidEdit *TdlgSurveyDataForm::textBox(const QString &name) const
{
    return m_texts.value(name.toLower());
}
// When a name is both a number box and a text box, the number box is returned. An unknown name
// gives null.
QWidget *TdlgSurveyDataForm::box(const QString &name) const
{
    if (TNumberEdit *n = numberBox(name))
        return n;
    return textBox(name);
}

int TdlgSurveyDataForm::currentPage() const
{
    return m_pages->currentIndex();
}

// ---------------------------------------------------------------------------
// Showing the record

int TdlgSurveyDataForm::exec()
{
    // The window is placed and the record loaded before the modal loop starts; the error list is
    // hidden once the loop ends.
    FormShow();
    const int rc = QDialog::exec();
    m_errors->hide();
    return rc;
}

void TdlgSurveyDataForm::FormShow()
{
    placeOnScreen();
    // The list belongs to the editor, so that it takes clicks while the
    // editor is modal and opens in relation to it.
    m_errors->setOwnerWindow(this);
    m_record->show();
    m_itemNo->setVisible(!m_record->IsAdding());
}

// Top left of the screen, as large as the design where the screen allows,
// else as large as the screen: a 1366x768 screen takes the whole window, a
// larger one leaves room below it for the error list.
void TdlgSurveyDataForm::placeOnScreen()
{
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : this->screen();
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1366, 768);
    // The frame the window manager puts around the window is known once it
    // has been shown; until then assume a title bar and thin borders.
    QMargins frame(2, 24, 2, 6);
    // A window that has been created and framed by the window manager has a frame geometry that
    // differs from its geometry; only then are the real frame widths measured.
    if (testAttribute(Qt::WA_WState_Created) && frameGeometry() != geometry()) {
        const QRect f = frameGeometry(), g = geometry();
        frame = QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
    }
    const QSize design(1340, 760);
    // For example, with an available area of 1366×728 and the assumed frame (2, 24, 2, 6), x =
    // min(10, 1366 - 1340 - 4) = 10 and y = min(2, max(0, 728 - 760 - 30)) = 0. The room is then
    // 1352×698, so the window becomes 1340×698.
    const int x =
        avail.left() + std::min(10, std::max(0, avail.width() - design.width() - frame.left() - frame.right()));
    const int y =
        avail.top() + std::min(2, std::max(0, avail.height() - design.height() - frame.top() - frame.bottom()));
    const QSize room(avail.right() + 1 - x - frame.left() - frame.right(),
                     avail.bottom() + 1 - y - frame.top() - frame.bottom());
    // The window never shrinks below its layout's minimum, even if that runs past the screen.
    resize(design.boundedTo(room).expandedTo(minimumSizeHint()));
    move(x, y);
}

void TdlgSurveyDataForm::showValues()
{
    const entry::RecordValues &values = m_record->values();
    for (TNumberEdit *b : std::as_const(m_numbers)) {
        const QString name = b->objectName();
        // Closed boxes are disabled, so the walker's isEnabled tests skip them.
        b->setEnabled(values.isOpen(name));
        const qint64 v = values.number(name);
        // Only differing values are written, so textChanged does not send unchanged values back to
        // the record.
        if (b->value() != v) {
            b->setValue(v);
            if (b->value() != v) // an empty box reads its blank value
                m_record->setNumber(name, b->value());
        }
    }
    for (TKvValidEdit *t : std::as_const(m_texts)) {
        t->setEnabled(values.isOpen(t->objectName()));
        // Comparing first avoids a setText, and the textChanged it fires, when the text already
        // matches.
        if (const QString text = values.text(t->objectName()); t->text() != text)
            t->setText(text);
    }
}

void TdlgSurveyDataForm::showLevel(qint64 level)
{
    TNumberEdit *c904 = numberBox(QStringLiteral("c904"));
    // A blank c904 already reads its blank value 10. Without the isBlank test, a level of 10 would
    // leave the box empty.
    if (c904 && (c904->value() != level || c904->isBlank()))
        c904->setValue(level);
}

void TdlgSurveyDataForm::showState()
{
    m_tbHold->setEnabled(m_record->canSaveTemporarily());
    m_tbSave->setEnabled(m_record->canSave());
    m_tbPrint->setEnabled(m_record->canPrint());
}

void TdlgSurveyDataForm::recordLoaded()
{
    for (TNumberEdit *b : std::as_const(m_numbers)) {
        const entry::BoxLimits limits = m_record->values().limits(b->objectName());
        // Each box takes its range, digit count and decimal rule afresh from the loaded record's
        // limits.
        b->setMinimum(limits.minimum);
        b->setMaximum(limits.maximum);
        b->setMaxDigits(limits.digits);
        b->setAllowDecimals(limits.decimals);
    }
    showPage(0);
    LoadNotes(0);
    numberBox(QStringLiteral("c901"))->setFocus();
    // The proposed code of a new record is replaced by typing, not added to.
    if (m_record->IsAdding())
        numberBox(QStringLiteral("c901"))->selectAll();
    m_itemNo->setText(m_record->positionText());
    m_navBar->setVisible(m_record->navigationShown());
    for (int i = 0; i < 4; ++i)
        m_nav[i]->setEnabled(i < 2 ? m_record->canMoveBack() : m_record->canMoveOn());
    m_tbAdd->setVisible(m_record->IsAdding());
    m_tbSave->setVisible(!m_record->IsAdding());
}

void TdlgSurveyDataForm::LoadNotes(int page)
{
    m_notes->clear();
    // The page number is padded to two digits; for example, page 3 reads TableNotesTQ-03.rtf.
    const QString path = m_notesFolder + QStringLiteral("TableNotesTQ-%1.rtf").arg(page, 2, 10, QLatin1Char('0'));
    m_notes->setHtml(entry::RtfDocument::readFileAsHtml(path));
}

void TdlgSurveyDataForm::focusBox(CoverBox b)
{
    // showPage bypasses the page checks, so a cover box can be focused from any page.
    if (currentPage() != 0)
        showPage(0);
    if (QWidget *w = box(entry::coverBoxName(b)))
        w->setFocus();
}

void TdlgSurveyDataForm::showPage(int index)
{
    if (currentPage() == index)
        return;
    // The flag stops the currentChanged handler from moving the focus to the page's first box.
    m_changingPage = true;
    m_pages->setCurrentIndex(index);
    m_changingPage = false;
    LoadNotes(index);
}

void TdlgSurveyDataForm::setRegionName(const QString &name, qint64 code)
{
    m_cityName->setText(name);
    m_cityName->setTag(code);
}

void TdlgSurveyDataForm::setLevelName(const QString &name, qint64 code)
{
    m_levelName->setTag(code);
    m_levelName->setText(name);
}

void TdlgSurveyDataForm::hideErrorList()
{
    m_errors->hide();
}

void TdlgSurveyDataForm::focusBoxByName(const QString &name)
{
    QWidget *w = box(name);
    // Only a box that is open and on the current page takes the focus; otherwise nothing changes.
    if (w && w->isEnabled() && m_pageOf.value(w->objectName(), -1) == currentPage()) {
        w->setFocus();
        // The editor may only become the active window a moment later; the
        // box is shown now.
        reveal(w);
    }
}

QList<QRect> TdlgSurveyDataForm::areasToKeepClear() const
{
    QList<QRect> areas;
    // Returns the visible ones of the tab bar and notes pane as rectangles in screen coordinates.
    for (const QWidget *w : {static_cast<const QWidget *>(m_pages->tabBar()), static_cast<const QWidget *>(m_notes)})
        if (w->isVisible())
            areas << QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    return areas;
}

EntryPage *TdlgSurveyDataForm::entryPage(int index) const
{
    return qobject_cast<EntryPage *>(m_pages->widget(index));
}

void TdlgSurveyDataForm::reveal(QWidget *box)
{
    // An unknown name gives page -1; QTabWidget::widget(-1) returns null, and then nothing is
    // revealed.
    if (EntryPage *page = entryPage(m_pageOf.value(box->objectName(), -1)))
        page->reveal(box);
}

void TdlgSurveyDataForm::followErrorList()
{
    // The current page updates its reserve, and the focused widget is scrolled into view if it is
    // one of the editor's own boxes.
    if (EntryPage *page = entryPage(currentPage()))
        page->updateReserve();
    if (QWidget *w = QApplication::focusWidget(); w && isAncestorOf(w) && m_pageOf.contains(w->objectName()))
        reveal(w);
}

void TdlgSurveyDataForm::changeEvent(QEvent *event)
{
    // The error list stays above the editor, not above every window: a box
    // opened over the editor covers it, and when the editor is active again
    // (the box answered) the list comes back above it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_errors->isVisible())
        m_errors->raise();
    QDialog::changeEvent(event);
}

void TdlgSurveyDataForm::moveEvent(QMoveEvent *event)
{
    QDialog::moveEvent(event);
    if (m_errors->isVisible())
        followErrorList();
}

void TdlgSurveyDataForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (m_errors->isVisible())
        followErrorList();
}

bool TdlgSurveyDataForm::changePage(int index)
{
    // For an index out of range or equal to the current page, nothing moves. The result is true
    // only when the index is the current page; for example, -1 gives false.
    if (index < 0 || index >= m_pages->count() || index == currentPage())
        return index == currentPage();
    // The error list's jump state goes to the check, so a jump from the list can be handled
    // differently from a plain page change.
    if (!m_record->pageChangeAllowed(currentPage(), index, m_errors->JumpInProgress()))
        return false;
    m_changingPage = true;
    m_pages->setCurrentIndex(index);
    m_changingPage = false;
    LoadNotes(index);
    FocusFirstBox();
    return true;
}

// ---------------------------------------------------------------------------
// Buttons and pickers

void TdlgSurveyDataForm::tbCheckClick()
{
    if (m_record->checkRecord())
        FocusFirstBox();
}

void TdlgSurveyDataForm::tbPrintClick()
{
    // With no print handler set, the button does nothing.
    if (m_print)
        m_print(PrintCode());
}

void TdlgSurveyDataForm::tbReturnClick()
{
    // The changes are dropped before close(), which still passes through closeEvent and
    // FormCloseQuery.
    m_record->dropChanges();
    close();
}

void TdlgSurveyDataForm::closeEvent(QCloseEvent *event)
{
    // When FormCloseQuery answers false, the editor stays open and the error list keeps its
    // entries.
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    m_errors->ClearList();
    QDialog::closeEvent(event);
}

void TdlgSurveyDataForm::reject()
{
    // Esc and the window's close button take the same road as closing.
    if (FormCloseQuery()) {
        m_errors->ClearList();
        QDialog::reject();
    }
}

void TdlgSurveyDataForm::cityNameButtonClick()
{
    // Only a positive tag is passed as the current region; otherwise the picker gets 0.
    TCityNameForm picker(m_session.db(), m_cityName->tag() > 0 ? m_cityName->tag() : 0, this);
    if (picker.exec() == QDialog::Accepted) {
        // Setting c903 fires its textChanged, so the new code reaches the record like a typed one.
        numberBox(QStringLiteral("c903"))->setValue(picker.ID());
        m_cityName->setTag(picker.ID());
        m_cityName->setText(picker.CombName());
    }
}

void TdlgSurveyDataForm::levelNameButtonClick()
{
    ShowCodeMenu(m_levelName, m_record->LevelCodes(), [this](qint64 code) { ApplyLevelRules(code); });
}

// ---------------------------------------------------------------------------
// Keys, clicks and focus

bool TdlgSurveyDataForm::eventFilter(QObject *watched, QEvent *event)
{
    // Page changes by the tab bar go through the page checks.
    if (watched == m_pages->tabBar() && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const int index = m_pages->tabBar()->tabAt(mouse->position().toPoint());
        if (index >= 0 && mouse->button() == Qt::LeftButton)
            changePage(index);
        // Every press on the tab bar is consumed, including right clicks and clicks beside the
        // tabs, so QTabBar never switches pages by itself.
        return true;
    }
    if ((watched == m_pages || watched == m_pages->tabBar()) && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->modifiers() & Qt::ControlModifier) &&
            (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_PageUp ||
             key->key() == Qt::Key_PageDown)) {
            const bool back = key->key() == Qt::Key_Backtab || key->key() == Qt::Key_PageUp;
            // Going back adds count - 1 to wrap: with 5 pages, Ctrl+PageUp on page 0 gives (0 + 4)
            // % 5 = 4.
            changePage((currentPage() + (back ? m_pages->count() - 1 : 1)) % m_pages->count());
            return true;
        }
        // QTabBar would switch tabs on Left and Right without the page checks, so those keys are
        // consumed.
        if (watched == m_pages->tabBar() && (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right))
            return true;
    }
    if (watched == m_errors.get()) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
            followErrorList();
            break;
        default:
            break;
        }
        // The list's events still reach the list itself.
        return false;
    }
    auto *w = qobject_cast<QWidget *>(watched);
    if (w && (qobject_cast<TNumberEdit *>(w) || qobject_cast<TKvValidEdit *>(w))) {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Ctrl and Alt combinations keep their usual meaning in the box.
            if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
                return false;
            if (m_walker.keyPressed(w, *key))
                return true;
        } else if (event->type() == QEvent::FocusIn) {
            // Wherever the focus comes from (Enter, Tab, a click, the error
            // list, a check that failed), the box is brought into view.
            reveal(w);
            // The cover's text boxes (name, filler, telephone) are typed in Chinese.
            if (qobject_cast<TKvValidEdit *>(w) && !m_prefs.imePrefer.isEmpty())
                InputMethods::switchTo(m_prefs.imePrefer);
        } else if (event->type() == QEvent::FocusOut && !isWindowChange(static_cast<QFocusEvent *>(event)->reason())) {
            const QString name = w->objectName();
            // Leaving a gate box recomputes which boxes are open, but only once a record is
            // loaded.
            if (m_record->rules().isGate(name)) {
                if (m_record->Loaded())
                    m_record->refreshOpen();
            } else if (name.startsWith(QLatin1String("c90")) && name != QLatin1String("c901")) {
                // Checked once the focus has settled, so that a message box
                // does not fight the focus change that is under way.
                QTimer::singleShot(0, this, [this, w, name] {
                    // If the focus has come back to the same box, or the editor has closed
                    // meanwhile, the box is not checked.
                    if (!w->hasFocus() && isVisible())
                        m_record->leaveCoverBox(name);
                });
            }
        }
    }
    // All other events take the dialog's default handling.
    return QDialog::eventFilter(watched, event);
}

} // namespace tq::gui
