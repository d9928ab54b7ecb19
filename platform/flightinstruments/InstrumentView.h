#pragma once
// The common frame of the instrument displays: a graphics view over a fixed
// 240 x 240 scene that the display draws as its background, scaled to fit
// the view. update() redraws it with the values set so far.
#include <QGraphicsView>

class InstrumentView : public QGraphicsView
{
    Q_OBJECT
public:
    explicit InstrumentView(QWidget* parent = nullptr);
    ~InstrumentView() override;

    // Redraws the display with the values set so far.
    void update();

    // The scene rectangle the displays draw in.
    static QRectF sceneArea();

protected:
    void resizeEvent(QResizeEvent* event) override;
};
