/*
 * Carries one map change as a record and turns it into a call to the matching callback hook. Map
 * passes each record to onMapModelChanged, which switches on the action and unpacks the layer and
 * positions.
 */
#include <osgEarth/MapCallback>

#include <osgEarth/ElevationLayer>
#include <osgEarth/ImageLayer>
#include <osgEarth/MaskLayer>
#include <osgEarth/ModelLayer>

namespace osgEarth {

// For an add or remove, firstIndex is the layer's position; for a move, it is the old position and
// secondIndex the new one.
MapModelChange::MapModelChange(ActionType action, Revision revision, Layer* layer, int firstIndex, int secondIndex)
    : _action(action), _revision(revision), _layer(layer), _firstIndex(firstIndex), _secondIndex(secondIndex)
{
}

// Null if the change has no layer or one of another kind; the other typed getters work alike.
ImageLayer* MapModelChange::getImageLayer() const
{
    return dynamic_cast<ImageLayer*>(_layer.get());
}

ElevationLayer* MapModelChange::getElevationLayer() const
{
    return dynamic_cast<ElevationLayer*>(_layer.get());
}

ModelLayer* MapModelChange::getModelLayer() const
{
    return dynamic_cast<ModelLayer*>(_layer.get());
}

MaskLayer* MapModelChange::getMaskLayer() const
{
    return dynamic_cast<MaskLayer*>(_layer.get());
}

// An override that does not call this version receives no specific hooks.
void MapCallback::onMapModelChanged(const MapModelChange& change)
{
    switch (change.getAction()) {
    case MapModelChange::ADD_LAYER:
        onLayerAdded(change.getLayer(), static_cast<unsigned>(change.getFirstIndex()));
        break;
    case MapModelChange::REMOVE_LAYER:
        onLayerRemoved(change.getLayer(), static_cast<unsigned>(change.getFirstIndex()));
        break;
    case MapModelChange::MOVE_LAYER:
        onLayerMoved(change.getLayer(), static_cast<unsigned>(change.getFirstIndex()),
                     static_cast<unsigned>(change.getSecondIndex()));
        break;
    case MapModelChange::BEGIN_BATCH_UPDATE:
        onBeginUpdate();
        break;
    case MapModelChange::END_BATCH_UPDATE:
        onEndUpdate();
        break;
    case MapModelChange::MAP_CHANGED:
        onMapChanged();
        break;
    case MapModelChange::UNSPECIFIED:
        break;
    }
}

} // namespace osgEarth
