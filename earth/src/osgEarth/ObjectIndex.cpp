/*
 * Hands out numeric IDs for objects and finds an object again from its ID, which tagNode() also
 * puts on a node as a uniform. The index does not keep its objects alive, and one mutex guards
 * both the map and the counter.
 */
#include <osgEarth/ObjectIndex>

#include <osg/StateSet>
#include <osg/Uniform>

using namespace osgEarth;

ObjectIndex::ObjectIndex()
    : _nextID(1), _attribName("oe_index_objectid_attr"), _uniformName("oe_index_objectid_uniform"),
      _globalName("oe_index_objectid")
{
}

ObjectID ObjectIndex::insert(osg::Referenced* object)
{
    if (!object)
        return 0;
    std::lock_guard<std::mutex> lock(_mutex);
    // Drop entries whose objects are gone now and then, so the map stays small.
    if ((_nextID & 0x3ff) == 0) {
        // The mask covers ten bits, so this sweep runs when the next ID is 1024, 2048 and so on.
        for (auto i = _index.begin(); i != _index.end();)
            i = i->second.valid() ? std::next(i) : _index.erase(i);
    }
    const ObjectID id = _nextID++;
    // Zero is what insert() returns for a null object, so a wrapped counter restarts at 1.
    if (_nextID == 0)
        _nextID = 1;
    _index[id] = object;
    return id;
}

ObjectID ObjectIndex::tagNode(osg::Node* node, osg::Referenced* object)
{
    if (!node)
        return 0;
    const ObjectID id = insert(object ? object : node);
    node->getOrCreateStateSet()->addUniform(new osg::Uniform(_uniformName.c_str(), static_cast<unsigned>(id)));
    return id;
}

void ObjectIndex::remove(ObjectID id)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _index.erase(id);
}

osg::ref_ptr<osg::Referenced> ObjectIndex::getObject(ObjectID id) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    auto found = _index.find(id);
    // lock() turns the weak entry into an owning reference, or leaves this null if the object is
    // gone.
    osg::ref_ptr<osg::Referenced> object;
    if (found != _index.end())
        found->second.lock(object);
    return object;
}

unsigned ObjectIndex::size() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    unsigned n = 0;
    for (const auto& entry : _index)
        n += entry.second.valid() ? 1 : 0;
    return n;
}
