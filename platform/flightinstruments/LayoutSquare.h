#pragma once
// A layout holding one item kept square and centred within the space the
// widget gives it. Deleting the layout before its widget is safe: the widget
// simply has no layout any more; the item (not its widget) goes with it.
#include <QLayout>

class LayoutSquare : public QLayout
{
    Q_OBJECT
public:
    explicit LayoutSquare(QWidget* parent = nullptr, int spacing = -1);
    ~LayoutSquare() override;

    // Takes the item; an item already held is replaced (and deleted).
    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    void setGeometry(const QRect& rect) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override { return false; }

    // The square the item was given last.
    QRect squareGeometry() const { return square; }

private:
    QLayoutItem* item = nullptr;
    QRect square;
};
