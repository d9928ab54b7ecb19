/*
 * Stores a value and a text flag for each boolean property and turns them into what the value
 * column shows. Both setters go through qtSetPropertyField, naming the field to change and the
 * signal that belongs to it.
 */
#include "qtpropertymanager.h"

#include "QtPropertyField.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace {
// A check box as drawn by the current style, for the value column.
QIcon checkBoxIcon(bool checked)
{
    QStyleOptionButton opt;
    opt.state |= (checked ? QStyle::State_On : QStyle::State_Off) | QStyle::State_Enabled;
    const QStyle* style = QApplication::style();
    const int indicatorWidth = style->pixelMetric(QStyle::PM_IndicatorWidth, &opt);
    const int indicatorHeight = style->pixelMetric(QStyle::PM_IndicatorHeight, &opt);
    // The pixmap is square: an indicator of 13 by 15 gives 15 by 15, with the box at the top left.
    const int size = qMax(indicatorWidth, indicatorHeight);
    opt.rect = QRect(0, 0, indicatorWidth, indicatorHeight);
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the icon is made from the pixmap.
        QPainter painter(&pixmap);
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, &painter);
    }
    return QIcon(pixmap);
}
} // namespace

QtBoolPropertyManager::~QtBoolPropertyManager()
{
    // Needed here although the base destructor clears too, since m_values is gone by then.
    clear();
}

bool QtBoolPropertyManager::textVisible(const QtProperty* property) const
{
    return m_values.value(property).textVisible;
}

void QtBoolPropertyManager::setValue(QtProperty* property, bool val)
{
    qtSetPropertyField(this, m_values, property, &QtBoolPropertyManager::Data::value, val,
                       &QtBoolPropertyManager::valueChanged);
}

void QtBoolPropertyManager::setTextVisible(QtProperty* property, bool textVisible)
{
    qtSetPropertyField(this, m_values, property, &QtBoolPropertyManager::Data::textVisible, textVisible,
                       &QtBoolPropertyManager::textVisibleChanged);
}

QString QtBoolPropertyManager::valueText(const QtProperty* property) const
{
    const auto it = m_values.constFind(property);
    // An unknown property and one with hidden text both give an empty string; valueIcon still
    // draws the box for hidden text.
    if (it == m_values.constEnd() || !it->textVisible) {
        return QString();
    }
    return it->value ? tr("True") : tr("False");
}

QIcon QtBoolPropertyManager::valueIcon(const QtProperty* property) const
{
    const auto it = m_values.constFind(property);
    if (it == m_values.constEnd()) {
        return QIcon();
    }
    return checkBoxIcon(it->value);
}
