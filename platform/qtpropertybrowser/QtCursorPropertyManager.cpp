/*
 * Keeps a cursor per property and describes it by its shape, which doubles as the index into
 * shapeNames.
 */
#include "qtpropertymanager.h"

QtCursorPropertyManager::~QtCursorPropertyManager()
{
    clear();
}

// The order follows Qt::CursorShape: Qt::WaitCursor is 3 and picks "Wait". A name inserted or
// moved would mislabel shapes here and in the combo box of the editor factory.
QStringList QtCursorPropertyManager::shapeNames()
{
    return {tr("Arrow"),
            tr("Up Arrow"),
            tr("Cross"),
            tr("Wait"),
            tr("IBeam"),
            tr("Size Vertical"),
            tr("Size Horizontal"),
            tr("Size Slash"),
            tr("Size Backslash"),
            tr("Size All"),
            tr("Blank"),
            tr("Split Vertical"),
            tr("Split Horizontal"),
            tr("Pointing Hand"),
            tr("Forbidden"),
            tr("What's This"),
            tr("Busy"),
            tr("Open Hand"),
            tr("Closed Hand"),
            tr("Drag Copy"),
            tr("Drag Move"),
            tr("Drag Link")};
}

void QtCursorPropertyManager::setValue(QtProperty* property, const QCursor& val)
{
    auto it = m_values.find(property);
    // Standard cursors are equal when their shapes are. Bitmap cursors share one shape whatever
    // their image, so setting one counts as a change.
    if (it == m_values.end() || (it->value.shape() == val.shape() && val.shape() != Qt::BitmapCursor)) {
        return;
    }
    it->value = val;
    emit propertyChanged(property);
    emit valueChanged(property, val);
}

QString QtCursorPropertyManager::valueText(const QtProperty* property) const
{
    const auto it = m_values.constFind(property);
    if (it == m_values.constEnd()) {
        return QString();
    }
    const QStringList names = shapeNames();
    const int shape = it->value.shape();
    // Qt::BitmapCursor is 24, beyond the 22 names, so a bitmap cursor has an empty text.
    return shape >= 0 && shape < names.size() ? names.at(shape) : QString();
}
