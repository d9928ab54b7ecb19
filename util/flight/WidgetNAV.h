#pragma once
// The navigation display window: a draggable InstrumentWidget holding a
// qfi_NAV kept square. Each setter forwards to the display; update() redraws.
#include "InstrumentWidget.h"

class qfi_NAV;

class WidgetNAV : public InstrumentWidget
{
    Q_OBJECT
public:
    explicit WidgetNAV(QWidget* parent = nullptr);
    WidgetNAV(int width, int height, TWidgetPostion horizontal, TWidgetPostion vertical, QWidget* parent = nullptr);
    ~WidgetNAV() override;

    void setHeading(float heading);
    void setHeadingBug(float headingBug);
    void setCourse(float course);
    void setBearing(float bearing, bool visible);
    void setDeviation(float deviation, bool visible);
    void setDistance(float distance, bool visible);
    void update();

    qfi_NAV* display() const { return m_nav; }

private:
    void setupUi();

    qfi_NAV* m_nav = nullptr;
};
