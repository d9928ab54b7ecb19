#pragma once
// Colour editor: the colour's swatch and text with a "..." button opening
// the colour dialog.
#include "QtSampleButtonRow.h"

#include <QColor>

class QtColorEditWidget : public QtSampleButtonRow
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
    void buttonClicked() override;

private:
    QColor m_color;
};
