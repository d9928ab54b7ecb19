/*
 * Fits a fixed scene into the view at any widget size and repaints its background on request. With
 * no background cache, a repaint draws from the current values.
 */
#include "InstrumentView.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QResizeEvent>

InstrumentView::InstrumentView(QWidget* parent) : QGraphicsView(parent)
{
    setScene(new QGraphicsScene(sceneArea(), this));
    setRenderHint(QPainter::Antialiasing);
    // Without scroll bars, fitting the scene cannot change the viewport size and cause another
    // resize.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setCacheMode(QGraphicsView::CacheNone);
}

InstrumentView::~InstrumentView() = default;

QRectF InstrumentView::sceneArea()
{
    return QRectF(0, 0, 240, 240);
}

void InstrumentView::update()
{
    scene()->invalidate(sceneArea(), QGraphicsScene::BackgroundLayer);
    viewport()->update();
}

void InstrumentView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    fitInView(sceneArea(), Qt::KeepAspectRatio);
}
