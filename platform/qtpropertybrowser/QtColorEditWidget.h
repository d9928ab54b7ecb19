#pragma once
// Colour editor: the colour's swatch and text with a "..." button opening
// the colour dialog.
#include <QColor>
#include <QWidget>

class QLabel;
class QToolButton;

class QtColorEditWidget : public QWidget
{
    Q_OBJECT
public:
    explicit QtColorEditWidget(QWidget* parent = nullptr);

    QColor value() const { return m_color; }
    // Shows color without announcing it.
    void setValue(const QColor& color);

Q_SIGNALS:
    void valueChanged(const QColor& color);

private Q_SLOTS:
    void buttonClicked();

private:
    QColor m_color;
    QLabel* m_pixmapLabel;
    QLabel* m_label;
    QToolButton* m_button;
};
