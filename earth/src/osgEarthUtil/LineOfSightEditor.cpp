/*
 * Gives a line-of-sight node two sphere draggers and links them both ways: a drag goes to
 * moveDragged(), and a change of the node calls updateDraggers(). The constructor only creates the
 * draggers; the links exist once follow() has run.
 */
#include <osgEarthUtil/LineOfSight>

namespace osgEarth {
namespace Util {

using Annotation::Dragger;
using Annotation::SphereDragger;

// Hands a dragger's new position to its editor.
class LineOfSightEditor::DraggerCallback : public Dragger::PositionChangedCallback
{
public:
    DraggerCallback(LineOfSightEditor* editor, bool first) : _editor(editor), _first(first) {}

    void onPositionChanged(const Dragger*, const GeoPoint& position) override
    {
        osg::ref_ptr<LineOfSightEditor> editor;
        if (_editor.lock(editor))
            editor->moveDragged(_first, position);
    }

private:
    // The editor owns the dragger and the dragger owns this callback, so a counted reference here
    // would form a cycle that never frees.
    osg::observer_ptr<LineOfSightEditor> _editor;
    bool _first;
};

// Keeps the draggers on the node.
class LineOfSightEditor::NodeChangedCallback : public LOSChangedCallback
{
public:
    explicit NodeChangedCallback(LineOfSightEditor* editor) : _editor(editor) {}

    void onChanged() override
    {
        osg::ref_ptr<LineOfSightEditor> editor;
        if (_editor.lock(editor))
            editor->updateDraggers();
    }

private:
    osg::observer_ptr<LineOfSightEditor> _editor;
};

LineOfSightEditor::LineOfSightEditor(LineOfSightNode* los)
{
    MapNode* mapNode = los ? los->getMapNode() : nullptr;
    _firstDragger = new SphereDragger(mapNode);
    _secondDragger = new SphereDragger(mapNode);
    addChild(_firstDragger.get());
    addChild(_secondDragger.get());
}

LineOfSightEditor::~LineOfSightEditor()
{
    // The node may have been deleted before the editor; only a living one still has a callback to
    // remove.
    osg::ref_ptr<LineOfSightNode> los;
    if (_followed.lock(los))
        los->removeChangedCallback(_changedCallback.get());
}

void LineOfSightEditor::follow(LineOfSightNode* los)
{
    if (!los)
        return;
    // Placing the draggers before their callbacks are attached keeps the first placement from
    // being taken for a drag.
    updateDraggers();
    _firstDragger->addPositionChangedCallback(new DraggerCallback(this, true));
    _secondDragger->addPositionChangedCallback(new DraggerCallback(this, false));
    // Kept as a member because the destructor needs the same pointer to unregister it.
    _changedCallback = new NodeChangedCallback(this);
    los->addChangedCallback(_changedCallback.get());
    _followed = los;
}

} // namespace Util
} // namespace osgEarth
