/*
 * Builds a screen-facing icon: an auto transform whose one child, headingTransform, carries the
 * textured quad or the node given by the caller. Both constructors go through init, which has to
 * run before any heading call because it creates headingTransform.
 */
#include "IconNode.h"

#include "ZRCommon.h"

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Texture2D>

IconNode::IconNode(osg::Image* image) : iconImage(image)
{
    // The temporary reference keeps the quad alive until init has put it under headingTransform.
    init(createNode().get());
}

IconNode::IconNode(osg::Node* child) : node(child)
{
    init(child);
    setScale(1.0);
}

void IconNode::init(osg::Node* child)
{
    headingTransform = new osg::MatrixTransform;
    if (child) {
        headingTransform->addChild(child);
    }
    setAutoRotateMode(osg::AutoTransform::ROTATE_TO_SCREEN);
    setPivotPoint(osg::Vec3d(0, 0, 0));
    addChild(headingTransform.get());
    setAutoScaleToScreen(autoScale);
}

IconNode::~IconNode()
{
    headingTransform = nullptr;
}

osg::ref_ptr<osg::Node> IconNode::createNode()
{
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    // Centred on the origin, which is also the pivot point, so the quad turns about its middle.
    geode->addDrawable(osg::createTexturedQuadGeometry(osg::Vec3(-10, -10, 0), osg::Vec3(20, 0, 0), osg::Vec3(0, 20, 0),
                                                       0.0f, 0.0f, 1.0f, 1.0f));
    if (iconImage) {
        auto* texture = new osg::Texture2D(iconImage);
        texture->setFilter(osg::Texture::MIN_FILTER, osg::Texture::LINEAR_MIPMAP_NEAREST);
        texture->setFilter(osg::Texture::MAG_FILTER, osg::Texture::LINEAR);
        texture->setWrap(osg::Texture::WRAP_S, osg::Texture::CLAMP);
        texture->setWrap(osg::Texture::WRAP_T, osg::Texture::CLAMP);
        texture->setWrap(osg::Texture::WRAP_R, osg::Texture::CLAMP);
        geode->setStateSet(ZRCommon::createAlphaBlendStateSet(texture));
    }
    return geode;
}

double IconNode::getHeading()
{
    double angle = 0.0;
    osg::Vec3d axis;
    headingTransform->getMatrix().getRotate().getRotate(angle, axis);
    return angle;
}

void IconNode::setHeading(double heading)
{
    // Replaces the matrix, so headings are absolute and do not add up over calls.
    headingTransform->setMatrix(osg::Matrix::rotate(heading, osg::Y_AXIS));
}

osg::ref_ptr<osg::MatrixTransform> IconNode::getMatrixNode()
{
    return headingTransform;
}
