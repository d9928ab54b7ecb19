#include <osgEarth/DepthOffsetGroup>

#include <osg/PolygonOffset>

namespace osgEarth {

namespace {

const GLenum offsetModes[] = {GL_POLYGON_OFFSET_FILL, GL_POLYGON_OFFSET_LINE, GL_POLYGON_OFFSET_POINT};

} // namespace

DepthOffsetGroup::DepthOffsetGroup()
{
    apply();
}

DepthOffsetGroup::DepthOffsetGroup(const DepthOffsetOptions& options) : _options(options)
{
    apply();
}

void DepthOffsetGroup::setDepthOffsetOptions(const DepthOffsetOptions& options)
{
    _options = options;
    apply();
}

void DepthOffsetGroup::apply()
{
    osg::StateSet* ss = getOrCreateStateSet();
    if (_options.enabled().get()) {
        ss->setAttributeAndModes(new osg::PolygonOffset(OffsetFactor, OffsetUnits), osg::StateAttribute::ON);
        for (GLenum mode : offsetModes)
            ss->setMode(mode, osg::StateAttribute::ON);
    } else {
        ss->removeAttribute(osg::StateAttribute::POLYGONOFFSET);
        for (GLenum mode : offsetModes)
            ss->removeMode(mode);
    }
}

} // namespace osgEarth
