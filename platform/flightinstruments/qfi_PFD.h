/*
 * Holds the values and visibility flags behind one instrument widget and declares the code that
 * paints them. Callers feed it through the setters and then call update(), since the inline
 * setters only store what they are given. Angles are brought into one turn on the way in, so the
 * getters return the wrapped angle and not always the number passed. Painting enters through the
 * InstrumentView override, and the private draw functions share the member fields as their input.
 */
#pragma once
// Primary flight display: attitude indicator with flight path marker, slip
// ball, turn rate and deviation bars, airspeed and altitude tapes, vertical
// speed scale, heading scale, Mach number, altimeter pressure and the
// localiser identifier and distance. Values show after update().
#include "InstrumentPainting.h"
#include "InstrumentView.h"
#include <QString>

class qfi_PFD : public InstrumentView
{
    Q_OBJECT
public:
    // Altimeter pressure units.
    enum PressureUnit
    {
        STD = 0, // standard pressure, no value shown
        MB = 1,  // millibar
        IN = 2   // inches of mercury
    };

    explicit qfi_PFD(QWidget* parent = nullptr);
    ~qfi_PFD() override;

    // Angles are kept in one turn (heading 0..360, the others -180..180), so
    // any value draws in bounded time; values that are no finite number
    // give 0.
    void setRoll(float degrees) { m_roll = InstrumentPainting::wrapDegrees(degrees, -180.0f); }
    // The second argument is the lower end of the turn: 190 is kept as -170 here, while setHeading
    // passes 0 and keeps -10 as 350.
    void setPitch(float degrees) { m_pitch = InstrumentPainting::wrapDegrees(degrees, -180.0f); }
    // The flag defaults to true here and in the bar, dot, identifier and distance setters, so a
    // caller that updates a hidden element has to pass false each time.
    void setFlightPathMarker(float angleOfAttack, float sideslip, bool visible = true);
    // Stored unchanged, unlike the angles, so code that reads m_slipSkid has to accept any float.
    void setSlipSkid(float value) { m_slipSkid = value; }
    void setTurnRate(float value) { m_turnRate = value; }
    void setBarH(float value, bool visible = true);
    void setBarV(float value, bool visible = true);
    void setDotH(float value, bool visible = true);
    void setDotV(float value, bool visible = true);
    void setHeading(float degrees) { m_heading = InstrumentPainting::wrapDegrees(degrees, 0.0f); }
    void setAirspeed(float value) { m_airspeed = value; }
    void setMachNo(float value) { m_machNo = value; }
    void setAltitude(float value) { m_altitude = value; }
    // The number means little without its unit, so both are set in one call and pressure() should
    // be read together with pressureUnit().
    void setPressure(float value, PressureUnit unit);
    void setClimbRate(float value) { m_climbRate = value; }
    void setIdentifier(const QString& text, bool visible = true);
    void setDistance(float value, bool visible = true);

    float roll() const { return m_roll; }
    float pitch() const { return m_pitch; }
    float angleOfAttack() const { return m_aoa; }
    float sideslip() const { return m_sideslip; }
    bool flightPathMarkerVisible() const { return m_fpmVisible; }
    float slipSkid() const { return m_slipSkid; }
    float turnRate() const { return m_turnRate; }
    float barH() const { return m_barH; }
    float barV() const { return m_barV; }
    float dotH() const { return m_dotH; }
    float dotV() const { return m_dotV; }
    bool barHVisible() const { return m_barHVisible; }
    bool barVVisible() const { return m_barVVisible; }
    bool dotHVisible() const { return m_dotHVisible; }
    bool dotVVisible() const { return m_dotVVisible; }
    float heading() const { return m_heading; }
    float airspeed() const { return m_airspeed; }
    float machNo() const { return m_machNo; }
    float altitude() const { return m_altitude; }
    float pressure() const { return m_pressure; }
    PressureUnit pressureUnit() const { return m_pressureUnit; }
    float climbRate() const { return m_climbRate; }
    QString identifier() const { return m_identifier; }
    bool identifierVisible() const { return m_identifierVisible; }
    float distance() const { return m_distance; }
    bool distanceVisible() const { return m_distanceVisible; }

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;

private:
    // The draw functions are const: painting reads the values and cannot change what the getters
    // return.
    void drawAttitude(QPainter* p) const;
    void drawAirspeed(QPainter* p) const;
    void drawAltitude(QPainter* p) const;
    void drawClimbRate(QPainter* p) const;
    void drawHeading(QPainter* p) const;
    void drawTexts(QPainter* p) const;

    float m_roll = 0, m_pitch = 0, m_aoa = 0, m_sideslip = 0, m_slipSkid = 0, m_turnRate = 0;
    float m_barH = 0, m_barV = 0, m_dotH = 0, m_dotV = 0;
    // Optional elements start hidden, so a new display does not show deviations that nobody has
    // set.
    bool m_fpmVisible = false, m_barHVisible = false, m_barVVisible = false, m_dotHVisible = false,
         m_dotVVisible = false;
    float m_heading = 0, m_airspeed = 0, m_machNo = 0, m_altitude = 0, m_pressure = 0, m_climbRate = 0;
    // STD goes with the initial pressure of 0, as it shows no value.
    PressureUnit m_pressureUnit = STD;
    QString m_identifier;
    bool m_identifierVisible = false;
    float m_distance = 0;
    bool m_distanceVisible = false;
};
