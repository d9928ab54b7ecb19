#pragma once
// Font editor: a sample of the font and its text with a "..." button opening
// the font dialog.
#include "QtSampleButtonRow.h"

#include <QFont>

class QtFontEditWidget : public QtSampleButtonRow
{
    Q_OBJECT
public:
    explicit QtFontEditWidget(QWidget* parent = nullptr);

    QFont value() const { return m_font; }
    // Shows font without announcing it.
    void setValue(const QFont& font);

Q_SIGNALS:
    void valueChanged(const QFont& font);

private Q_SLOTS:
    void buttonClicked() override;

private:
    QFont m_font;
};
