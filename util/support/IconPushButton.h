#pragma once
// A push button that draws one picture of a list, chosen by the "curIndex"
// property: 0 normal, 1 hover, 2 pressed.
#include <QList>
#include <QPixmap>
#include <QPushButton>
#include <QString>
#include <QVector>

class IconPushButton : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(int curIndex READ getcurIndex WRITE setcurIndex)
public:
    IconPushButton(QVector<QString>& picFiles, QWidget* parent = nullptr, const QString& iconFile = QString());
    // Cuts one image into columns x rows equal tiles, down the first column first.
    IconPushButton(const QString& imageFile, int columns, QWidget* parent = nullptr, int rows = 1,
                   const QString& iconFile = QString());
    ~IconPushButton() override;

    QList<QPixmap>* getPixmapList() { return &pixmapList; }
    int getcurIndex() const { return curIndex; }
    void setcurIndex(int index);

    QSize sizeHint() const override;

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap* iconPixmap;
    QList<QPixmap> pixmapList;
    int curIndex;
};
