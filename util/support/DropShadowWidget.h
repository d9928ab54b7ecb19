#pragma once
// A frameless dialog that paints a 10-pixel drop shadow around its body and can
// be dragged with the left mouse button.
#include <QDialog>
#include <QPoint>

class QPainter;

class DropShadowWidget : public QDialog
{
    Q_OBJECT
public:
    explicit DropShadowWidget(QWidget* parent = nullptr);
    ~DropShadowWidget() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    // The white body and the shadow rings, on a painter of this widget.
    void paintShadow(QPainter& painter);

private:
    QPoint movePoint;
    bool mousePressed;
};
