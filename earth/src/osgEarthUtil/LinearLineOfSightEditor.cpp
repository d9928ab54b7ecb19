#include <osgEarthUtil/LinearLineOfSight>

namespace osgEarth {
namespace Util {

LinearLineOfSightEditor::LinearLineOfSightEditor(LinearLineOfSightNode* los) : LineOfSightEditor(los), _los(los)
{
    follow(los);
}

void LinearLineOfSightEditor::updateDraggers()
{
    if (!_los.valid())
        return;
    if (_los->getStart().isValid())
        getStartDragger()->setPosition(_los->getStart(), false);
    if (_los->getEnd().isValid())
        getEndDragger()->setPosition(_los->getEnd(), false);
}

// Moves the start or the end of the node to where its dragger went.
void LinearLineOfSightEditor::moveDragged(bool start, const GeoPoint& position)
{
    MapNode* mapNode = _los->getMapNode();
    if (start)
        _los->setStart(LineOfSightNode::moveOverTerrain(mapNode, _los->getStart(), position));
    else
        _los->setEnd(LineOfSightNode::moveOverTerrain(mapNode, _los->getEnd(), position));
}

} // namespace Util
} // namespace osgEarth
