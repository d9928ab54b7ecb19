#include "TileTexture.h"

namespace osgEarth {
namespace Drivers {
namespace Quorvia {

TileTexture::TileTexture() = default;

TileTexture::TileTexture(osg::Image* image, TileContexts* contexts) : osg::Texture2D(image), _contexts(contexts) {}

TileTexture::TileTexture(const TileTexture& other, const osg::CopyOp& copyop)
    : osg::Texture2D(other, copyop), _contexts(other._contexts)
{
}

void TileTexture::apply(osg::State& state) const
{
    osg::Texture2D::apply(state);
    // The copy in the driver is complete once the texture object exists and
    // matches the image's revision; an image changed since then is kept.
    if (!_image.valid() || !_contexts.valid() || _image->getDataVariance() == osg::Object::DYNAMIC)
        return;
    if (getModifiedCount(state.getContextID()) != _image->getModifiedCount())
        return;
    if (_contexts->allHold(*this))
        const_cast<TileTexture*>(this)->_image = nullptr;
}

} // namespace Quorvia
} // namespace Drivers
} // namespace osgEarth
