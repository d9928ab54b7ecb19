/*
 * Wraps a qfi_NAV display in an instrument window and hands it heading, course, bearing, deviation
 * and distance unchanged. The setters only pass values on; update then goes to the display.
 */
#include "WidgetNAV.h"

#include "qfi_NAV.h"

WidgetNAV::WidgetNAV(QWidget* parent) : InstrumentWidget(400, 400, Left, Top, parent)
{
    setupUi();
}

WidgetNAV::WidgetNAV(int width, int height, TWidgetPostion horizontal, TWidgetPostion vertical, QWidget* parent)
    : InstrumentWidget(width, height, horizontal, vertical, parent)
{
    setupUi();
}

WidgetNAV::~WidgetNAV() = default;

void WidgetNAV::setupUi()
{
    // Both constructors come through here, so m_nav exists before any setter uses it without a
    // null test.
    m_nav = new qfi_NAV(this);
    installDisplay("NAV", m_nav);
}

void WidgetNAV::setHeading(float heading)
{
    m_nav->setHeading(heading);
}

void WidgetNAV::setHeadingBug(float headingBug)
{
    m_nav->setHeadingBug(headingBug);
}

void WidgetNAV::setCourse(float course)
{
    m_nav->setCourse(course);
}

void WidgetNAV::setBearing(float bearing, bool visible)
{
    m_nav->setBearing(bearing, visible);
}

void WidgetNAV::setDeviation(float deviation, bool visible)
{
    m_nav->setDeviation(deviation, visible);
}

void WidgetNAV::setDistance(float distance, bool visible)
{
    m_nav->setDistance(distance, visible);
}

void WidgetNAV::update()
{
    m_nav->update();
}
