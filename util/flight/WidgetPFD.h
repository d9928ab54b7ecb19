/*
 * Stands between the code that has flight values and the instrument that draws them, with one
 * setter for each value or closely tied pair.
 */
#pragma once
// The primary flight display window: a draggable InstrumentWidget holding a
// qfi_PFD kept square. Each setter forwards to the display; update() redraws.
#include "InstrumentWidget.h"

#include <QString>

class qfi_PFD;

class WidgetPFD : public InstrumentWidget
{
    Q_OBJECT
public:
    explicit WidgetPFD(QWidget* parent = nullptr);
    WidgetPFD(int width, int height, TWidgetPostion horizontal, TWidgetPostion vertical, QWidget* parent = nullptr);
    ~WidgetPFD() override;

    void setRoll(float roll);
    void setPitch(float pitch);
    void setFlightPathMarker(float aoa, float sideslip);
    void setSlipSkid(float slipSkid);
    void setTurnRate(float turnRate);
    void setDevH(float devH);
    void setDevV(float devV);
    void setHeading(float heading);
    void setAirspeed(float airspeed);
    void setMachNo(float machNo);
    void setAltitude(float altitude);
    void setPressure(float pressure);
    void setClimbRate(float climbRate);
    void setIdentifier(const QString& ident, bool visible);
    void setDistance(float dist, bool visible);
    void update();

    // For settings the setters do not offer; the window keeps the instrument, so callers must not
    // delete it.
    qfi_PFD* display() const { return m_pfd; }

private:
    void setupUi();

    // Null only until setupUi() has run in the constructor; the setters dereference it unchecked.
    qfi_PFD* m_pfd = nullptr;
};
