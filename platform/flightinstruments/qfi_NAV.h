#pragma once
// Navigation display: a compass card turning with the heading, the heading
// bug, the selected course with its deviation bar, the bearing pointer and
// the distance readout. Values show after update().
#include "InstrumentPainting.h"
#include "InstrumentView.h"

class qfi_NAV : public InstrumentView
{
    Q_OBJECT
public:
    explicit qfi_NAV(QWidget* parent = nullptr);
    ~qfi_NAV() override;

    // Angles are kept in 0..360; values that are no finite number give 0.
    void setHeading(float degrees) { m_heading = InstrumentPainting::wrapDegrees(degrees, 0.0f); }
    void setHeadingBug(float degrees) { m_headingBug = InstrumentPainting::wrapDegrees(degrees, 0.0f); }
    void setCourse(float degrees) { m_course = InstrumentPainting::wrapDegrees(degrees, 0.0f); }
    void setBearing(float degrees, bool visible = true);
    void setDeviation(float value, bool visible = true);
    void setDistance(float value, bool visible = true);

    float heading() const { return m_heading; }
    float headingBug() const { return m_headingBug; }
    float course() const { return m_course; }
    float bearing() const { return m_bearing; }
    bool bearingVisible() const { return m_bearingVisible; }
    float deviation() const { return m_deviation; }
    bool deviationVisible() const { return m_deviationVisible; }
    float distance() const { return m_distance; }
    bool distanceVisible() const { return m_distanceVisible; }

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;

private:
    float m_heading = 0, m_headingBug = 0, m_course = 0, m_bearing = 0, m_deviation = 0, m_distance = 0;
    bool m_bearingVisible = false, m_deviationVisible = false, m_distanceVisible = false;
};
