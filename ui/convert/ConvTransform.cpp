/*
 * Bakes a model's rotation, scale and translation into its geometry, so that the returned node
 * needs no transform above it.
 */
#include "ConvTransform.h"

#include <osg/Group>
#include <osg/MatrixTransform>
#include <osgUtil/Optimizer>

osg::ref_ptr<osg::Node> ConvTransform::transformNode(osg::Node* node)
{
    const osg::Vec3d c = node->getBound().center();
    osg::Matrixd P;
    if (!worldFrame) {
        P = osg::Matrixd::translate(-c);
        if (!translationSet) {
            // Replaces T on each call. With centre x = 10 and scale 2, a vertex at 12 goes to 2, 4
            // and finally 14.
            T = osg::Matrixd::translate(c);
        }
    }
    osg::ref_ptr<osg::Group> group = new osg::Group;
    osg::ref_ptr<osg::MatrixTransform> transform = new osg::MatrixTransform(P * R * S * T);
    transform->setDataVariance(osg::Object::STATIC);
    transform->addChild(node);
    group->addChild(transform);
    if (!S.isIdentity()) {
        transform->getOrCreateStateSet()->setMode(GL_NORMALIZE, osg::StateAttribute::ON);
    }
    osgUtil::Optimizer::FlattenStaticTransformsVisitor flatten;
    group->accept(flatten);
    flatten.removeTransforms(group.get());
    return group->getChild(0);
}
