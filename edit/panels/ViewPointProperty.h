#pragma once
// The panel of the viewpoints of the map document (category 10).
#include "BaseLayersProperty.h"

class ViewPointProperty : public BaseLayersProperty
{
    Q_OBJECT
public:
    explicit ViewPointProperty(QWidget* parent = nullptr);

    // The root property the panel built last (none before it builds one).
    QtProperty* setViewPointPropert() const { return rootProperty; }

    void readAllLayer() override;
    void deleteNode() override;

protected:
    bool flyToEntry(int index) override;
};
