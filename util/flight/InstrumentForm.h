#pragma once
// The form of an instrument window: a rounded black frame with a grid layout
// holding the display, set up the same way for every instrument.
#include <QString>

class QFrame;
class QGraphicsView;
class QGridLayout;
class LayoutSquare;
class QWidget;

class InstrumentForm
{
public:
    // Builds the form on widget: the widget's object name (when it has none),
    // size and title, the frame "frame<kind>" and the display, which gets
    // the object name "graphics<kind>" and the display settings.
    void setupUi(QWidget* widget, const QString& kind, QGraphicsView* display);

    // setupUi keeping the widget's present size, then a LayoutSquare with
    // zero margins as the widget's layout holding the frame, so the display
    // stays square as the widget is resized. The widget deletes the layout.
    LayoutSquare* install(QWidget* widget, const QString& kind, QGraphicsView* display);

    QFrame* frame = nullptr;
    QGridLayout* gridLayout = nullptr;
    QGraphicsView* display = nullptr;
};
