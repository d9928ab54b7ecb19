/*
 * Relays flight values to the qfi_PFD instrument inside the window. Both constructors end in
 * setupUi(), which creates the instrument, so the setters can use m_pfd without a null check.
 * Callers push new values through the setters and then call update() to have them drawn.
 */
#include "WidgetPFD.h"

#include "qfi_PFD.h"

WidgetPFD::WidgetPFD(QWidget* parent) : InstrumentWidget(400, 400, Left, Top, parent)
{
    setupUi();
}

WidgetPFD::WidgetPFD(int width, int height, TWidgetPostion horizontal, TWidgetPostion vertical, QWidget* parent)
    : InstrumentWidget(width, height, horizontal, vertical, parent)
{
    setupUi();
}

WidgetPFD::~WidgetPFD() = default;

void WidgetPFD::setupUi()
{
    m_pfd = new qfi_PFD(this);
    installDisplay("PFD", m_pfd);
}

void WidgetPFD::setRoll(float roll)
{
    m_pfd->setRoll(roll);
}

void WidgetPFD::setPitch(float pitch)
{
    m_pfd->setPitch(pitch);
}

// The third argument is fixed at true, so a caller that needs another value has to go through
// display().
void WidgetPFD::setFlightPathMarker(float aoa, float sideslip)
{
    m_pfd->setFlightPathMarker(aoa, sideslip, true);
}

void WidgetPFD::setSlipSkid(float slipSkid)
{
    m_pfd->setSlipSkid(slipSkid);
}

void WidgetPFD::setTurnRate(float turnRate)
{
    m_pfd->setTurnRate(turnRate);
}

// One deviation drives both the bar and the dot, so the two cannot disagree; setDevV() does the
// same for the other axis.
void WidgetPFD::setDevH(float devH)
{
    m_pfd->setBarH(devH, true);
    m_pfd->setDotH(devH, true);
}

void WidgetPFD::setDevV(float devV)
{
    m_pfd->setBarV(devV, true);
    m_pfd->setDotV(devV, true);
}

void WidgetPFD::setHeading(float heading)
{
    m_pfd->setHeading(heading);
}

void WidgetPFD::setAirspeed(float airspeed)
{
    m_pfd->setAirspeed(airspeed);
}

void WidgetPFD::setMachNo(float machNo)
{
    m_pfd->setMachNo(machNo);
}

void WidgetPFD::setAltitude(float altitude)
{
    m_pfd->setAltitude(altitude);
}

// The number is handed over as qfi_PFD::IN without conversion, so callers must already give it in
// that unit.
void WidgetPFD::setPressure(float pressure)
{
    m_pfd->setPressure(pressure, qfi_PFD::IN);
}

void WidgetPFD::setClimbRate(float climbRate)
{
    m_pfd->setClimbRate(climbRate);
}

void WidgetPFD::setIdentifier(const QString& ident, bool visible)
{
    m_pfd->setIdentifier(ident, visible);
}

void WidgetPFD::setDistance(float dist, bool visible)
{
    m_pfd->setDistance(dist, visible);
}

void WidgetPFD::update()
{
    m_pfd->update();
}
