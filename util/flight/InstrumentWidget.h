#pragma once
// The base of the instrument windows (WidgetNAV, WidgetPFD): a draggable
// TransparentWidget that installs one instrument display through an
// InstrumentForm and keeps it square; the form and layout die with it.
#include "TransparentWidget.h"

#include <QString>

class InstrumentForm;
class LayoutSquare;
class QGraphicsView;

class InstrumentWidget : public TransparentWidget
{
    Q_OBJECT
public:
    InstrumentWidget(int width, int height, TWidgetPostion horizontal, TWidgetPostion vertical,
                     QWidget* parent = nullptr);
    ~InstrumentWidget() override;

protected:
    // Puts the display of that kind ("NAV", "PFD") into this window.
    void installDisplay(const QString& kind, QGraphicsView* display);

private:
    InstrumentForm* m_ui = nullptr;
    LayoutSquare* m_layoutSq = nullptr;
};
