/*
 * Shows a fixed 550×300 frameless modal box with the product name, survey title, maker and version
 * lines over a painted gradient. As a splash it also shows a progress bar that a 40 ms timer steps
 * by 2 until it is full, and then the box closes itself. A click anywhere on the box closes it,
 * except on the product name: that label swallows single clicks and passes double-clicks with
 * their modifiers to productDoubleClicked. With Ctrl+Alt and no Shift, that method runs the
 * override callback, if one is set, and then closes the box.
 */
#include "app/TdlgAboutForm.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace tq::gui {

namespace {

// The product name swallows single clicks (they must not close the box before
// a double-click can arrive) and reports double-clicks with their modifiers.
class ProductLabel : public QLabel {
public:
    ProductLabel(const QString &text, TdlgAboutForm *owner) : QLabel(text, owner), m_owner(owner) {}

protected:
    // Accepting the press keeps it from reaching the box's own mousePressEvent, which would close
    // the dialog on the first click of a double-click.
    void mousePressEvent(QMouseEvent *e) override { e->accept(); }
    void mouseDoubleClickEvent(QMouseEvent *e) override
    {
        e->accept();
        // Only double-clicks reach the owner, which decides from the modifiers whether anything
        // happens at all.
        m_owner->productDoubleClicked(e->modifiers());
    }

private:
    TdlgAboutForm *m_owner;
};

} // namespace

TdlgAboutForm::TdlgAboutForm(const VersionInfo &version, bool asSplash, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TdlgAboutForm"));
    setFixedSize(550, 300);
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(36, 28, 36, 18);
    layout->setSpacing(6);

    m_product = new ProductLabel(QStringLiteral("Tallowmere"), this);
    m_product->setObjectName(QStringLiteral("lblProduct"));
    QFont big = m_product->font();
    big.setPointSize(26);
    big.setBold(true);
    m_product->setFont(big);
    m_product->setStyleSheet(QStringLiteral("color: #14365d;"));
    // The Maximum policy caps the label at its size hint, so clicks beside the name land on the
    // box and close it.
    m_product->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    layout->addWidget(m_product);

    auto *survey = new QLabel(QStringLiteral("2009年度全国工会统计年报--基层以上工会调查表"), this);
    QFont mid = survey->font();
    mid.setPointSize(12);
    survey->setFont(mid);
    survey->setStyleSheet(QStringLiteral("color: #1d4f86;"));
    layout->addWidget(survey);
    layout->addSpacing(14);

    auto *statement = new QLabel(QStringLiteral("本软件由vezaroz研究室监制，\n"
                                                "由其指定单位负责设计与开发，\n"
                                                "并由该单位负责发行。"),
                                 this);
    statement->setStyleSheet(QStringLiteral("color: #203040;"));
    layout->addWidget(statement);
    layout->addStretch(1);

    auto *maker = new QLabel(QStringLiteral("开发单位：Corvenlo　　网址：www.corvenlo.example"), this);
    maker->setStyleSheet(QStringLiteral("color: #203040;"));
    layout->addWidget(maker);
    auto *ver = new QLabel(QStringLiteral("版本：") + version.displayText() + QStringLiteral("　　许可证：") +
                               VersionInfo::licence(),
                           this);
    ver->setObjectName(QStringLiteral("lblVersion"));
    ver->setStyleSheet(QStringLiteral("color: #203040;"));
    layout->addWidget(ver);

    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(8);
    // The bar is only visible in the splash form; the plain about box starts no timer and stays
    // open until it is clicked.
    m_bar->setVisible(asSplash);
    layout->addWidget(m_bar);

    if (asSplash) {
        // A child of the box, so that the bar can be stepped without waiting
        // for the clock.
        m_timer.setParent(this);
        m_timer.setObjectName(QStringLiteral("splashTimer"));
        // With 40 ms per tick and 2 points per tick, the bar goes from 0 to 100 in 50 ticks, about
        // two seconds.
        m_timer.setInterval(40);
        connect(&m_timer, &QTimer::timeout, this, &TdlgAboutForm::tick);
        m_timer.start();
    }
    // Centres the box on the primary screen's available area; with no screen it keeps its default
    // position.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TdlgAboutForm::tick()
{
    m_bar->setValue(m_bar->value() + 2);
    // At 100 the bar is full and the splash ends by accepting.
    if (m_bar->value() >= m_bar->maximum()) {
        // The timer is stopped before accept so that no later timeout calls accept again.
        m_timer.stop();
        accept();
    }
}

void TdlgAboutForm::productDoubleClicked(Qt::KeyboardModifiers modifiers)
{
    // Only Ctrl+Alt without Shift counts. A double-click with no modifiers, with Ctrl alone or
    // with Ctrl+Alt+Shift returns and leaves the box open.
    const bool wanted =
        (modifiers & Qt::ControlModifier) && (modifiers & Qt::AltModifier) && !(modifiers & Qt::ShiftModifier);
    if (!wanted)
        return;
    // The override is optional; the box is accepted whether or not one is set.
    if (m_override)
        m_override();
    accept();
}

void TdlgAboutForm::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient runs diagonally from the top-left corner to the bottom-right corner, from light
    // to darker blue.
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0.0, QColor(236, 243, 251));
    g.setColorAt(0.55, QColor(209, 225, 244));
    g.setColorAt(1.0, QColor(170, 198, 232));
    p.fillRect(rect(), g);
    // a few soft arcs in the lower right corner
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 4; ++i) {
        // Radii are 140, 200, 260 and 320, with alpha 40, 32, 24 and 16, so each larger circle is
        // fainter. All are centred 40 px left of the right edge and 20 px below the bottom.
        p.setBrush(QColor(255, 255, 255, 40 - i * 8));
        const int r = 140 + i * 60;
        p.drawEllipse(QPoint(width() - 40, height() + 20), r, r);
    }
    p.setPen(QPen(QColor(20, 54, 93), 2));
    p.setBrush(Qt::NoBrush);
    // The 1 px inset keeps the 2 px border inside the widget.
    p.drawRect(rect().adjusted(1, 1, -1, -1));
}

void TdlgAboutForm::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    accept();
}

void TdlgAboutForm::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    accept();
}

} // namespace tq::gui
