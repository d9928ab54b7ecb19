/*
 * Adapts a simple-layer panel to the general model panel interface. It keeps only the panel
 * pointer and reads layers from the map on demand, so there is no cached list to refresh.
 */
#pragma once
// The placing tools' link to the scene dock's simple-model panel.
#include "ModelPanelLink.h"

class SimpleLayersProperty;

class SimpleLayersLink : public ModelPanelLink
{
public:
    explicit SimpleLayersLink(SimpleLayersProperty* panel);

    void addSimpleLayer(const QStringList& values) override;
    void editSimpleLayer(const QString& optionPath, int layerIndex, const QVariant& value) override;
    void setPathName(QStringList& names) override;
    void deleteLayer(int layerIndex) override;
    int layerCount() const override;
    LayerId layerAt(int layerIndex) const override;

    SimpleLayersProperty* panel() const { return simplePanel; }

private:
    // Not owned; may be null.
    SimpleLayersProperty* simplePanel;
};
