/*
 * Turns the children of a config block into annotation nodes, choosing the class by each child's
 * key. One shared instance holds a table from key to factory, which its constructor fills and
 * add() can extend or override. create() passes each child to createOne(), which finds the
 * factory, runs it and applies the visibility, and then gathers the results in a group. A mutex
 * guards the table.
 */
#include <osgEarthAnnotation/AnnotationRegistry>

#include <osgEarth/StringUtils>
#include <osgEarthAnnotation/CircleNode>
#include <osgEarthAnnotation/EllipseNode>
#include <osgEarthAnnotation/FeatureNode>
#include <osgEarthAnnotation/ImageOverlay>
#include <osgEarthAnnotation/LabelNode>
#include <osgEarthAnnotation/LocalGeometryNode>
#include <osgEarthAnnotation/ModelNode>
#include <osgEarthAnnotation/PlaceNode>
#include <osgEarthAnnotation/RectangleNode>

namespace osgEarth {
namespace Annotation {

namespace {
template <class T>
AnnotationRegistry::Factory makerOf()
{
    return [](MapNode* mapNode, const Config& conf, const osgDB::Options* options) -> AnnotationNode* {
        return new T(mapNode, conf, options);
    };
}
} // namespace

AnnotationRegistry* AnnotationRegistry::instance()
{
    static AnnotationRegistry s_instance;
    return &s_instance;
}

AnnotationRegistry::AnnotationRegistry()
{
    _factories["place"] = makerOf<PlaceNode>();
    _factories["label"] = makerOf<LabelNode>();
    _factories["feature"] = makerOf<FeatureNode>();
    _factories["circle"] = makerOf<CircleNode>();
    _factories["ellipse"] = makerOf<EllipseNode>();
    _factories["rectangle"] = makerOf<RectangleNode>();
    _factories["model"] = makerOf<ModelNode>();
    _factories["imageoverlay"] = makerOf<ImageOverlay>();
    _factories["local_geometry"] = makerOf<LocalGeometryNode>();
}

void AnnotationRegistry::add(const std::string& key, Factory factory)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _factories[key] = std::move(factory);
}

bool AnnotationRegistry::knows(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _factories.count(key) > 0;
}

AnnotationNode* AnnotationRegistry::createOne(MapNode* mapNode, const Config& element,
                                              const osgDB::Options* options) const
{
    // The factory is copied out so that the lock is released before it runs. The mutex is not
    // recursive, so a factory that came back to the registry under the lock would deadlock.
    Factory factory;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        auto i = _factories.find(element.key());
        if (i == _factories.end())
            return nullptr;
        factory = i->second;
    }
    AnnotationNode* node = factory(mapNode, element, options);
    // An element without a "visible" value leaves the node's own state untouched.
    if (node && element.hasValue("visible"))
        node->setVisible(element.value("visible", true));
    return node;
}

bool AnnotationRegistry::create(MapNode* mapNode, const Config& block, const osgDB::Options* options,
                                osg::Group*& group) const
{
    unsigned made = 0;
    for (const Config& element : block.children()) {
        osg::ref_ptr<AnnotationNode> node = createOne(mapNode, element, options);
        if (!node.valid())
            continue;
        // The number counts nodes made, not children read: label, an unknown key, label gives
        // annotation:label:0 and annotation:label:1.
        node->getDescriptions().insert(node->getDescriptions().begin(),
                                       Stringify() << "annotation:" << element.key() << ":" << made);
        // A group passed in is added to. A new one is made only for the first node, so a block
        // that yields nothing leaves the caller's pointer as it was.
        if (!group)
            group = new osg::Group();
        group->addChild(node.get());
        ++made;
    }
    return made > 0;
}

} // namespace Annotation
} // namespace osgEarth
