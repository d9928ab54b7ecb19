#include "WidgetNAV.h"

#include "InstrumentForm.h"
#include "LayoutSquare.h"
#include "qfi_NAV.h"

WidgetNAV::WidgetNAV(QWidget* parent) : TransparentWidget(400, 400, Left, Top, parent)
{
    setupUi();
}

WidgetNAV::WidgetNAV(int width, int height, TWidgetPostion horizontal, TWidgetPostion vertical, QWidget* parent)
    : TransparentWidget(width, height, horizontal, vertical, parent)
{
    setupUi();
}

WidgetNAV::~WidgetNAV()
{
    delete m_layoutSq;
    m_layoutSq = nullptr;
    delete m_ui;
    m_ui = nullptr;
}

void WidgetNAV::setupUi()
{
    m_ui = new InstrumentForm;
    m_nav = new qfi_NAV(this);
    m_layoutSq = m_ui->install(this, "NAV", m_nav);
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
