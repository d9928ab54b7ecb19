/*
 * Gives dialogs a skinned title bar, a painted background and a size that fits the screen. A
 * derived constructor builds its form, then the title row is created and put on top of the form's
 * layout; the row has to exist by then, or the layout goes in without it. At each show the window
 * is measured against its screen, and a form that is too large is moved once into a scroll area,
 * with title and buttons kept outside. Painting reads skin and theme from the settings file each
 * time, so a changed setting shows at the next repaint.
 */
#include "BaseDialog.h"

#include "ProgramFolder.h"
#include "PushButton.h"
#include "TranslucencySupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QVBoxLayout>

namespace {
// paintEvent compares the dialog's whole style sheet with this text to tell whether it was set
// already.
const char* const kDarkLabels = "QLabel{color:rgb(0,0,0);} ";
} // namespace

// The title pointers stay null until initTitle runs; setVerticalLayout and scrollBody test
// titleLayout and cope with a dialog that has no title row.
BaseDialog::BaseDialog(QWidget* parent)
    : DropShadowWidget(parent), titleLayout(nullptr), titleLabel(nullptr), iconLabel(nullptr), closeButton(nullptr)
{
    // Outside the drop shadow the window is see-through where the window system
    // composes translucent windows; elsewhere it stays opaque.
    if (TranslucencySupport::available()) {
        setAttribute(Qt::WA_TranslucentBackground);
    } else {
        setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    }
}

BaseDialog::~BaseDialog() = default;

// The widgets are made without a parent and get one when the row enters a layout installed on the
// dialog, so setVerticalLayout has to follow.
void BaseDialog::initTitle()
{
    titleLabel = new QLabel;
    iconLabel = new QLabel;
    closeButton = new PushButton;

    iconLabel->setPixmap(QPixmap(QStringLiteral(":/img/halvane_logo")));
    iconLabel->setFixedSize(16, 16);
    iconLabel->setScaledContents(true);
    closeButton->setPicName(QStringLiteral(":/sysButton/close"));
    titleLabel->setFixedHeight(30);

    titleLayout = new QHBoxLayout;
    titleLayout->addWidget(iconLabel, 0, Qt::AlignVCenter);
    titleLayout->addWidget(titleLabel, 0, Qt::AlignVCenter);
    // The stretch takes the spare width and so pushes the close button to the right edge.
    titleLayout->addStretch();
    titleLayout->addWidget(closeButton, 0, Qt::AlignTop);
    titleLayout->setSpacing(5);
    titleLayout->setContentsMargins(10, 0, 5, 0);

    titleLabel->setObjectName(QStringLiteral("whiteLabel"));
    connect(closeButton, &QAbstractButton::clicked, this, &QWidget::close);
}

void BaseDialog::addTitleRow(const QString& title, QVBoxLayout* layout, int spacing, int margin)
{
    initTitle();
    titleLabel->setText(title);
    setVerticalLayout(layout, 0, spacing, margin);
}

void BaseDialog::setVerticalLayout(QVBoxLayout* layout, int stretch, int spacing, int margin)
{
    if (!layout) {
        return;
    }
    // A form built in code hands over its outermost layout before any widget
    // holds it: the dialog takes it, else the form and the title bar would
    // belong to nothing and the dialog would show empty.
    if (!layout->parent() && !this->layout()) {
        setLayout(layout);
    }
    if (titleLayout) {
        layout->insertLayout(0, titleLayout, 0);
    }
    // The stretch comes after the form's own items, so spare height can gather below them instead
    // of pulling the rows apart.
    layout->addStretch(stretch);
    layout->setSpacing(spacing);
    layout->setContentsMargins(margin, margin, margin, margin);
}

namespace {

// Goes by the object name, in any case: "outputPathEdit" matches, "fileEdit" does not. A null
// widget, as when nothing has the focus, fails the cast and gives false.
bool isPathField(const QWidget* w)
{
    const auto* edit = qobject_cast<const QLineEdit*>(w);
    if (!edit) {
        return false;
    }
    const QString name = edit->objectName();
    return name.contains(QLatin1String("path"), Qt::CaseInsensitive) ||
           name.contains(QLatin1String("filename"), Qt::CaseInsensitive);
}

} // namespace

void BaseDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape has to be handled here, because DropShadowWidget swallows it.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    // The line edit has already finished its text; the default button must
    // not take the half-chosen path as the user's answer.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && isPathField(focusWidget())) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Runs at every show. A dialog whose body already scrolls is not rebuilt by a later show, only
// moved back onto the screen if needed.
void BaseDialog::showEvent(QShowEvent* event)
{
    DropShadowWidget::showEvent(event);
    fitIntoScreen();
}

void BaseDialog::fitIntoScreen()
{
    QScreen* s = screen();
    if (!s) {
        s = QGuiApplication::primaryScreen();
    }
    if (!s) {
        return;
    }
    const QRect room = s->availableGeometry();
    if (layout()) {
        // Applies pending layout changes now, so that the sizes read next are current.
        layout()->activate();
    }
    QSize size = frameGeometry().size().expandedTo(minimumSizeHint());
    if (size.height() > room.height() || size.width() > room.width()) {
        scrollBody(room.size());
        size = frameGeometry().size();
    }
    // Keep the whole frame on the screen, the top left corner first.
    QPoint at = frameGeometry().topLeft();
    // QRect::right() is left + width - 1, hence the + 1. On a screen from 0 to 1919, a dialog 800
    // wide at x = 1500 moves to 1919 + 1 - 800 = 1120. One 2000 wide would get -80, and qMax puts
    // it back to 0, so the left edge wins.
    at.setX(qMax(room.left(), qMin(at.x(), room.right() + 1 - size.width())));
    at.setY(qMax(room.top(), qMin(at.y(), room.bottom() + 1 - size.height())));
    if (at != frameGeometry().topLeft()) {
        // move() sets pos(), while the target was worked out for the frame's corner; the
        // difference between the two is added back.
        move(at + (pos() - frameGeometry().topLeft()));
    }
}

void BaseDialog::scrollBody(const QSize& room)
{
    QLayout* body = layout();
    // The named scroll area marks a dialog that was converted before; a second pass would wrap the
    // body again.
    if (!body || findChild<QScrollArea*>(QStringLiteral("baseDialogScroll"), Qt::FindDirectChildrenOnly)) {
        return;
    }
    // Read before the body's margins are set to zero, since the new outer layout takes them over.
    const QMargins margins = body->contentsMargins();
    // The title bar stays above the scrolled body.
    if (titleLayout) {
        if (auto* holder = qobject_cast<QLayout*>(titleLayout->parent())) {
            holder->removeItem(titleLayout);
            // removeItem leaves the parent set, and addLayout refuses a layout that still has one.
            // The row must also be out before the body moves, or it would scroll along with it.
            titleLayout->setParent(nullptr);
        }
    }
    // So do the buttons, below it.
    if (buttonRow) {
        if (auto* holder = qobject_cast<QLayout*>(buttonRow->parent())) {
            holder->removeItem(buttonRow);
            buttonRow->setParent(nullptr);
        }
    }
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("baseDialogBody"));
    content->setLayout(body); // takes the layout and its widgets off the dialog
    body->setContentsMargins(0, 0, 0, 0);
    // Measured with the margins at zero and both rows taken out, so this is the size of the form
    // alone; chrome adds the rest back.
    const QSize want = content->sizeHint().expandedTo(content->minimumSizeHint());

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("baseDialogScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget, which turns the background fill on. Without a fill, what
    // paintEvent draws shows through the scroll area.
    content->setAutoFillBackground(false);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(margins);
    outer->setSpacing(0);
    if (titleLayout) {
        outer->addLayout(titleLayout);
    }
    outer->addWidget(scroll, 1);
    if (buttonRow) {
        outer->addLayout(buttonRow);
    }
    // Made while the dialog shows: new children of a shown widget stay hidden.
    content->show();
    scroll->show();

    const int bar = scroll->verticalScrollBar()->sizeHint().width();
    const int titleHeight = titleLayout ? titleLayout->sizeHint().height() : 0;
    const int buttonsHeight = buttonRow ? buttonRow->sizeHint().height() : 0;
    const QSize chrome(margins.left() + margins.right(),
                       margins.top() + margins.bottom() + titleHeight + buttonsHeight);
    // Size limits set for the unscrolled form would otherwise keep resize from shrinking the
    // dialog to the screen.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Room for the vertical bar is included, so that its appearance does not force a horizontal
    // one. A 600 x 1000 form with margins of 10, a title of 30, buttons of 40 and a bar of 15
    // wants 635 x 1090; on a 1920 x 1040 area it becomes 635 x 1040 and scrolls.
    const QSize full = want + chrome + QSize(bar, 0);
    resize(qMin(full.width(), room.width()), qMin(full.height(), room.height()));
}

void BaseDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintShadow(painter);

    const bool pro = QCoreApplication::applicationName().contains(QLatin1String("pro"), Qt::CaseInsensitive);
    const QString file =
        ProgramFolder::path() + (pro ? QLatin1String("/config_pro.ini") : QLatin1String("/config.ini"));
    QSettings settings(file, QSettings::IniFormat);
    QPixmap skin(settings.value(QStringLiteral("skin_name"), QStringLiteral(":/skin/1")).toString());
    painter.setPen(Qt::NoPen);

    QBrush brush(Qt::white);
    if (pro) {
        // The theme counts only when the application name contains "pro"; otherwise the skin
        // picture and the white body stay. The fill calls replace the picture with a plain colour.
        switch (settings.value(QStringLiteral("theme"), 14).toInt()) {
        case 8:
        case 12:
            skin.fill(QColor(220, 220, 220));
            break;
        case 13:
            brush = QBrush(QColor(212, 212, 212));
            // Setting a style sheet repaints the dialog: set it only once.
            if (styleSheet() != QLatin1String(kDarkLabels)) {
                setStyleSheet(QLatin1String(kDarkLabels));
            }
            skin.fill(QColor(67, 67, 67));
            break;
        case 14:
            brush = QBrush(QColor(48, 48, 48));
            skin.fill(QColor(67, 67, 67));
            break;
        default:
            break;
        }
    }
    const int w = width();
    const int h = height();
    // Drawn over the shadow's inner rings, leaving those 1 to 4 pixels from the edge in sight. In
    // a 400 x 300 dialog the skin covers 390 x 290 from (5, 5) and the body 390 x 250 from (5,
    // 45), so a strip of skin 40 pixels high remains behind the title.
    painter.drawPixmap(QRect(5, 5, w - 10, h - 10), skin);
    painter.setBrush(brush);
    painter.drawRect(5, 45, w - 10, h - 50);
}
