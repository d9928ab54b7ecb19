#pragma once
// The layer-panel operations the commands, the add-layer dialog and the globe
// picking call but that the panels do not offer yet. Each one is named after
// the panel operation it stands for and does nothing (false where it answers)
// until the panel provides that operation; then the caller switches to the
// panel and the entry here goes. Keeping them in one place keeps the callers
// written as they will stay.
#include <QStringList>
#include <string>
#include <vector>

class ElevationLayersProperty;
class FeatureModelLayersProperty;
class FeatureSourceLayersProperty;
class ImageLayersProperty;
class MaskLayersProperty;
class ModelLayersProperty;

namespace osg {
class Node;
}

class PendingPanelCalls
{
public:
    static void onAddOnLineImage(ImageLayersProperty* panel, QString path);
    static void onAddOnLineDem(ElevationLayersProperty* panel, QString path);
    static void onAddOnLineModel(ModelLayersProperty* panel, QString path);
};
