#include <osgEarth/ShaderGenerator>

#include <osg/ref_ptr>

namespace osgEarth {

void ShaderGenerator::run(osg::Node* node, const std::string& name, StateSetCache* cache)
{
    if (!node)
        return;
    // The caller may hand over a cache made for this call only.
    osg::ref_ptr<StateSetCache> keep = cache;
    if (!name.empty() && node->getName().empty())
        node->setName(name);
    if (cache)
        cache->optimize(node);
}

} // namespace osgEarth
