#pragma once
// A frameless tool window placed at a side or the centre of its parent, with
// a background colour and an opacity, dragged with the left mouse button.
#include <QColor>
#include <QPoint>
#include <QRect>
#include <QWidget>

class TransparentWidget : public QWidget
{
    Q_OBJECT
public:
    // Placement against the parent, one value per axis.
    enum TWidgetPostion : int
    {
        Left = 0,
        Right = 1,
        Top = 2,
        Bottom = 3,
        Center = 4
    };

    // A null parent places the widget as against a parent of geometry (0, 0, 0, 0).
    TransparentWidget(int width, int height, TWidgetPostion horizontal, TWidgetPostion vertical, double opacity,
                      const QColor& colour, QWidget* parent);
    TransparentWidget(int width, int height, TWidgetPostion horizontal, TWidgetPostion vertical, QWidget* parent);
    explicit TransparentWidget(QWidget* parent = nullptr);
    TransparentWidget(const QRect& rect, double opacity, const QColor& colour, QWidget* parent);
    ~TransparentWidget() override;

    // The rectangle a widget of that size takes against a parent geometry.
    static QRect placement(int width, int height, int horizontal, int vertical, const QRect& parentGeometry);

    QRect movableArea() const { return areaMovable; }
    bool isMoving() const { return moving; }

protected:
    void setAreaMovable(const QRect& rect);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void init(const QRect& rect, double opacity, const QColor& colour);

    QRect areaMovable;
    bool moving = false;
    QPoint pressPos;
};
