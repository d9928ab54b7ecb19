/*
 * Shows an image or a texture as a textured quad. Either setter fills both members: the texture is
 * what gets drawn, while the image supplies the size and the row order. Both mark the control
 * dirty, and without a texture nothing is drawn.
 */
#include <osgEarthUtil/Controls>

#include "ControlDrawing.h"

#include <osg/ImageStream>

namespace osgEarth {
namespace Util {
namespace Controls {

ImageControl::ImageControl(osg::Image* image)
{
    setImage(image);
}

ImageControl::ImageControl(osg::Texture* texture)
{
    setTexture(texture);
}

void ImageControl::setImage(osg::Image* image)
{
    _image = image;
    _texture = nullptr;
    if (image) {
        // A texture of an image stream follows the stream's frames by itself.
        osg::ref_ptr<osg::Texture2D> tex = new osg::Texture2D(image);
        // Keeps OSG from rescaling images whose sides are not powers of two.
        tex->setResizeNonPowerOfTwoHint(false);
        // Plain linear minification needs no mipmaps.
        tex->setFilter(osg::Texture::MIN_FILTER, osg::Texture::LINEAR);
        tex->setFilter(osg::Texture::MAG_FILTER, osg::Texture::LINEAR);
        // Clamping stops the filter from blending in texels of the opposite edge at the border.
        tex->setWrap(osg::Texture::WRAP_S, osg::Texture::CLAMP_TO_EDGE);
        tex->setWrap(osg::Texture::WRAP_T, osg::Texture::CLAMP_TO_EDGE);
        _texture = tex;
    }
    dirty();
}

void ImageControl::setTexture(osg::Texture* texture)
{
    _texture = texture;
    // A texture may hold no image; contentSize() then falls back to the texture's own dimensions.
    _image = texture && texture->getNumImages() > 0 ? texture->getImage(0) : nullptr;
    dirty();
}

osg::Vec2f ImageControl::contentSize(const ControlContext&)
{
    if (_image.valid())
        return osg::Vec2f(static_cast<float>(_image->s()), static_cast<float>(_image->t()));
    if (_texture.valid())
        return osg::Vec2f(static_cast<float>(_texture->getTextureWidth()),
                          static_cast<float>(_texture->getTextureHeight()));
    return osg::Vec2f(0.0f, 0.0f);
}

void ImageControl::drawContent(const ControlContext&, float x0, float y0, float w, float h)
{
    if (!_texture.valid() || w <= 0.0f || h <= 0.0f)
        return;
    // An image whose first row is its top one would show upside down with the usual bottom-up
    // texture coordinates.
    const bool flip = _image.valid() && _image->getOrigin() == osg::Image::TOP_LEFT;
    osg::ref_ptr<osg::Geometry> g = ControlDrawing::quad(x0, y0, w, h, osg::Vec4f(1, 1, 1, 1), true, flip);
    g->getOrCreateStateSet()->setTextureAttributeAndModes(0, _texture.get(), osg::StateAttribute::ON);
    geode()->addDrawable(g.get());
}

} // namespace Controls
} // namespace Util
} // namespace osgEarth
