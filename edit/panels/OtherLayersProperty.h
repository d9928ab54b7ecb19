#pragma once
// The panel of the other layers (category 6): the graticules of the map document.
#include "BaseLayersProperty.h"

class OtherLayersProperty : public BaseLayersProperty
{
    Q_OBJECT
public:
    explicit OtherLayersProperty(QWidget* parent = nullptr);

    // The root property the panel built last (none before it builds one).
    QtProperty* setOtherLayersPropert() const { return rootProperty; }

    void readAllLayer() override;
    // The graticule blocks of a map document, in the document's order.
    static osgEarth::ConfigSet graticules(const osgEarth::Config& doc);
};
