/*
 * Nests an instrument display inside its window: the widget holds a frame, the frame a grid, the
 * grid the display. Qt parenting gives the widget ownership of the frame and, through it, of the
 * display. install wraps setupUi and adds the square layout, which then controls the frame's
 * geometry.
 */
#include "InstrumentForm.h"

#include "LayoutSquare.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGraphicsView>
#include <QGridLayout>
#include <QWidget>

// Both widget and view must be non-null; each call builds another frame.
void InstrumentForm::setupUi(QWidget* widget, const QString& kind, QGraphicsView* view)
{
    const QString widgetName = "Widget" + kind;
    if (widget->objectName().isEmpty()) {
        widget->setObjectName(widgetName);
    }
    widget->resize(400, 400);
    widget->setWindowTitle(QCoreApplication::translate(widgetName.toLatin1().constData(), "Form"));

    frame = new QFrame(widget);
    frame->setObjectName("frame" + kind);
    // Centred in the 400 by 400 form: 70 + 260 + 70.
    frame->setGeometry(QRect(70, 70, 260, 260));
    // The selector matches the object name set above, so the style applies to this frame and not
    // to its children.
    frame->setStyleSheet(QString("#frame%1\n{\n\tbackground-color: #000;\n\tborder-radius: 10px;\n}").arg(kind));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);

    gridLayout = new QGridLayout(frame);
    gridLayout->setObjectName("gridLayout");
    gridLayout->setContentsMargins(4, 4, 4, 4);

    display = view;
    display->setParent(frame);
    display->setObjectName("graphics" + kind);
    // Disabled, unfocusable and non-interactive, the display leaves mouse and key input to the
    // window around it.
    display->setEnabled(false);
    display->setFocusPolicy(Qt::NoFocus);
    display->setFrameShape(QFrame::NoFrame);
    display->setFrameShadow(QFrame::Plain);
    display->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    display->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    display->setInteractive(false);
    display->setOptimizationFlags(QGraphicsView::IndirectPainting);
    gridLayout->addWidget(display, 0, 0, 1, 1);
}

LayoutSquare* InstrumentForm::install(QWidget* widget, const QString& kind, QGraphicsView* view)
{
    const QSize placed = widget->size();
    setupUi(widget, kind, view);
    widget->resize(placed); // the placement chose the size; the form's default does not replace it
    auto* layout = new LayoutSquare(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    return layout;
}
