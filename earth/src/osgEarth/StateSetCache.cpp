/*
 * Reduces the number of distinct state sets in a scene graph by letting drawables with equal state
 * use one object. optimize() sends a visitor through the graph, and the visitor asks share() about
 * the state set of each drawable it meets. The cache holds a reference to each set it has accepted
 * until clear() is called.
 */
#include <osgEarth/StateSetCache>

#include <osg/Drawable>
#include <osg/NodeVisitor>

namespace osgEarth {

namespace {

// A set that changes at run time must stay private, or the change would show on all drawables that
// share it.
bool shareable(const osg::StateSet* ss)
{
    return ss && ss->getDataVariance() != osg::Object::DYNAMIC && !ss->getUpdateCallback() && !ss->getEventCallback() &&
           ss->getNumChildrenRequiringUpdateTraversal() == 0 && ss->getNumChildrenRequiringEventTraversal() == 0;
}

class ShareVisitor : public osg::NodeVisitor
{
public:
    explicit ShareVisitor(StateSetCache& cache) : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN), _cache(cache) {}

    // The state sets of groups stay their own: callers tag and change them
    // per node (uniforms, object ids).
    void apply(osg::Drawable& drawable) override { shareOf(drawable); }

private:
    void shareOf(osg::Node& node)
    {
        osg::ref_ptr<osg::StateSet> ss = node.getStateSet();
        osg::ref_ptr<osg::StateSet> shared;
        if (ss.valid() && _cache.share(ss, shared) && shared != ss)
            node.setStateSet(shared.get());
    }

    StateSetCache& _cache;
};

} // namespace

bool StateSetCache::share(const osg::ref_ptr<osg::StateSet>& input, osg::ref_ptr<osg::StateSet>& output)
{
    output = input;
    if (!shareable(input.get()))
        return false;
    std::lock_guard<std::mutex> lock(_mutex);
    // The first set of its kind becomes the shared one. The comparison looks at attribute
    // contents, not just addresses, and its cost grows with the cache.
    for (const auto& ss : _stateSets) {
        if (ss == input || ss->compare(*input, true) == 0) {
            output = ss;
            return true;
        }
    }
    _stateSets.push_back(input);
    return true;
}

void StateSetCache::optimize(osg::Node* node)
{
    if (!node)
        return;
    ShareVisitor visitor(*this);
    node->accept(visitor);
}

unsigned StateSetCache::size() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return static_cast<unsigned>(_stateSets.size());
}

void StateSetCache::clear()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _stateSets.clear();
}

} // namespace osgEarth
