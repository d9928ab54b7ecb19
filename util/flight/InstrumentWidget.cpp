/*
 * Ties the form and its square layout to the lifetime of the window.
 */
#include "InstrumentWidget.h"

#include "InstrumentForm.h"
#include "LayoutSquare.h"

InstrumentWidget::InstrumentWidget(int width, int height, TWidgetPostion horizontal, TWidgetPostion vertical,
                                   QWidget* parent)
    : TransparentWidget(width, height, horizontal, vertical, parent)
{
}

InstrumentWidget::~InstrumentWidget()
{
    // Deleting the layout detaches it from this widget, so the base destructor doesn't delete it
    // again. The form is no QObject and needs its own delete.
    delete m_layoutSq;
    m_layoutSq = nullptr;
    delete m_ui;
    m_ui = nullptr;
}

void InstrumentWidget::installDisplay(const QString& kind, QGraphicsView* display)
{
    m_ui = new InstrumentForm;
    m_layoutSq = m_ui->install(this, kind, display);
}
