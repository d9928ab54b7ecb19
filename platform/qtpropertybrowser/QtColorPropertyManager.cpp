/*
 * Keeps a colour per property and mirrors it in four integer sub-properties for red, green, blue
 * and alpha, which belong to an inner integer manager. A new colour goes down to the channels in
 * setValue; an edited channel comes back through slotIntChanged, which puts it into a copy of the
 * colour and calls setValue again. For a colour of plain 8-bit RGB parts the round trip ends
 * there, because the rebuilt colour equals the stored one.
 */
#include "qtpropertymanager.h"

#include <iterator>

#include <QPainter>
#include <QPixmap>

QtColorPropertyManager::QtColorPropertyManager(QObject* parent)
    : QtCompoundPropertyManager(parent), m_intManager(new QtIntPropertyManager(this))
{
    connect(m_intManager, SIGNAL(valueChanged(QtProperty*, int)), this, SLOT(slotIntChanged(QtProperty*, int)));
    connect(m_intManager, SIGNAL(propertyDestroyed(QtProperty*)), this, SLOT(slotPropertyDestroyed(QtProperty*)));
}

QtColorPropertyManager::~QtColorPropertyManager()
{
    // Has to run in this destructor: deleting a property ends in subPropertiesOf, which is no
    // longer there to call once the base destructors run.
    clear();
}

QtIntPropertyManager* QtColorPropertyManager::subIntPropertyManager() const
{
    return m_intManager;
}

void QtColorPropertyManager::setValue(QtProperty* property, const QColor& val)
{
    auto it = m_values.find(property);
    if (it == m_values.end() || it->value == val) {
        return;
    }
    // Stored before the channels are set, so that slotIntChanged, called from within the loop,
    // builds on the new colour and not on the old one.
    it->value = val;
    // A copy, because setting a channel emits signals whose handlers may reach back into m_values.
    const QList<QtProperty*> channels = it->channels;
    const int parts[4] = {val.red(), val.green(), val.blue(), val.alpha()};
    for (int i = 0; i < channels.size(); ++i) {
        m_intManager->setValue(channels.at(i), parts[i]);
    }
    emit propertyChanged(property);
    emit valueChanged(property, val);
}

QString QtColorPropertyManager::valueText(const QtProperty* property) const
{
    const auto it = m_values.constFind(property);
    if (it == m_values.constEnd()) {
        return QString();
    }
    const QColor& c = it->value;
    // Opaque red reads "[255, 0, 0] (255)", with alpha in the round brackets.
    return tr("[%1, %2, %3] (%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

QIcon QtColorPropertyManager::valueIcon(const QtProperty* property) const
{
    const auto it = m_values.constFind(property);
    if (it == m_values.constEnd()) {
        return QIcon();
    }
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // A white and grey chequerboard lies under the colour, so that a translucent one can be told
    // from an opaque one.
    painter.fillRect(0, 0, 16, 16, Qt::white);
    painter.fillRect(0, 0, 8, 8, Qt::lightGray);
    painter.fillRect(8, 8, 8, 8, Qt::lightGray);
    painter.fillRect(0, 0, 16, 16, it->value);
    painter.setPen(Qt::black);
    // The one-pixel outline of a 15 by 15 rectangle covers pixels 0 to 15 and so just fits the
    // pixmap.
    painter.drawRect(0, 0, 15, 15);
    return QIcon(pixmap);
}

void QtColorPropertyManager::initializeProperty(QtProperty* property)
{
    Data data;
    const char* names[4] = {QT_TR_NOOP("Red"), QT_TR_NOOP("Green"), QT_TR_NOOP("Blue"), QT_TR_NOOP("Alpha")};
    const int parts[4] = {data.value.red(), data.value.green(), data.value.blue(), data.value.alpha()};
    for (int i = 0; i < 4; ++i) {
        QtProperty* channel = m_intManager->addProperty(tr(names[i]));
        m_intManager->setRange(channel, 0, 255);
        // The channel has no owner yet, so slotIntChanged passes over this first value.
        m_intManager->setValue(channel, parts[i]);
        adoptSubProperty(property, channel);
        data.channels.append(channel);
    }
    // The record is complete before the channels are attached, so whoever hears of a new
    // sub-property can already look up its property.
    m_values[property] = data;
    for (QtProperty* channel : data.channels) {
        property->addSubProperty(channel);
    }
}

QList<QtProperty*> QtColorPropertyManager::subPropertiesOf(const Data& data) const
{
    return data.channels;
}

void QtColorPropertyManager::forgetSubProperty(Data& data, QtProperty* channel)
{
    data.channels.removeAll(channel);
}

void QtColorPropertyManager::slotIntChanged(QtProperty* channel, int value)
{
    QtProperty* property = ownerOf(channel);
    if (!property) {
        return;
    }
    // In the order of the channel sub-properties.
    static void (QColor::*const setters[])(int) = {&QColor::setRed, &QColor::setGreen, &QColor::setBlue,
                                                   &QColor::setAlpha};
    const int i = m_values.value(property).channels.indexOf(channel);
    if (i < 0 || i >= int(std::size(setters))) {
        return;
    }
    QColor c = m_values.value(property).value;
    (c.*setters[i])(value);
    setValue(property, c);
}

// When deleteSubProperties does the deleting, the owner entry is already gone and this changes
// nothing; it matters when the integer manager deletes a channel on its own.
void QtColorPropertyManager::slotPropertyDestroyed(QtProperty* channel)
{
    subPropertyDestroyed(channel);
}
