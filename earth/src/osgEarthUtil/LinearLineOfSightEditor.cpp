#include <osgEarthUtil/LinearLineOfSight>

namespace osgEarth {
namespace Util {

using Annotation::Dragger;
using Annotation::SphereDragger;

// Moves the start or the end of the node to where its dragger went.
class LinearLineOfSightEditor::DraggerCallback : public Dragger::PositionChangedCallback
{
public:
    DraggerCallback(LinearLineOfSightNode* los, bool start) : _los(los), _start(start) {}

    void onPositionChanged(const Dragger*, const GeoPoint& position) override
    {
        osg::ref_ptr<LinearLineOfSightNode> los;
        if (!_los.lock(los))
            return;
        MapNode* mapNode = los->getMapNode();
        if (_start)
            los->setStart(LineOfSightNode::moveOverTerrain(mapNode, los->getStart(), position));
        else
            los->setEnd(LineOfSightNode::moveOverTerrain(mapNode, los->getEnd(), position));
    }

private:
    osg::observer_ptr<LinearLineOfSightNode> _los;
    bool _start;
};

// Keeps the draggers on the node's points.
class LinearLineOfSightEditor::NodeChangedCallback : public LOSChangedCallback
{
public:
    explicit NodeChangedCallback(LinearLineOfSightEditor* editor) : _editor(editor) {}

    void onChanged() override
    {
        osg::ref_ptr<LinearLineOfSightEditor> editor;
        if (_editor.lock(editor))
            editor->updateDraggers();
    }

private:
    osg::observer_ptr<LinearLineOfSightEditor> _editor;
};

LinearLineOfSightEditor::LinearLineOfSightEditor(LinearLineOfSightNode* los) : _los(los)
{
    MapNode* mapNode = los ? los->getMapNode() : nullptr;
    _startDragger = new SphereDragger(mapNode);
    _endDragger = new SphereDragger(mapNode);
    addChild(_startDragger.get());
    addChild(_endDragger.get());
    if (!los)
        return;
    updateDraggers();
    _startDragger->addPositionChangedCallback(new DraggerCallback(los, true));
    _endDragger->addPositionChangedCallback(new DraggerCallback(los, false));
    _changedCallback = new NodeChangedCallback(this);
    los->addChangedCallback(_changedCallback.get());
}

LinearLineOfSightEditor::~LinearLineOfSightEditor()
{
    if (_los.valid())
        _los->removeChangedCallback(_changedCallback.get());
}

void LinearLineOfSightEditor::updateDraggers()
{
    if (!_los.valid())
        return;
    if (_los->getStart().isValid())
        _startDragger->setPosition(_los->getStart(), false);
    if (_los->getEnd().isValid())
        _endDragger->setPosition(_los->getEnd(), false);
}

} // namespace Util
} // namespace osgEarth
