/*
 * Builds the drawable side of a trail from the stored settings: vertices, colours and blending
 * state under a transform of its own. All vertices start at zero; the callback installed at the
 * end of creat is what moves them and the transform afterwards.
 */
#include "ColouredRibbonEffect.h"

#include "ColouredRibbonCallback.h"

#include <osg/BlendFunc>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/LineWidth>

#include <algorithm>
#include <cmath>

ColouredRibbonEffect::ColouredRibbonEffect(osg::MatrixTransform* tracked) : tracked(tracked) {}

// Copies the settings but not ribbonTransform, which stays null in the copy until its own creat.
ColouredRibbonEffect::ColouredRibbonEffect(const ColouredRibbonEffect& other, const osg::CopyOp& op)
    : osg::Group(other, op), tracked(other.tracked), count(other.count), color(other.color), alpha(other.alpha),
      mode(other.mode), width(other.width)
{
}

void ColouredRibbonEffect::creat()
{
    const int n = std::max(0, count);
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    osg::ref_ptr<osg::Vec3dArray> vertices = new osg::Vec3dArray(n);
    osg::ref_ptr<osg::Vec4dArray> colors = new osg::Vec4dArray(n);
    for (int i = 0; i < n; ++i) {
        // With 1000 vertices the profile gives 0 at i = 0, is capped at 0.6 from about i = 205 to
        // 795, and falls to about 0.003 at i = 999. With n = 0 the loop doesn't run, so nothing is
        // divided by zero.
        const double a = alpha >= 0.0 ? alpha : std::min(0.6, std::sin(i * osg::PI / n));
        (*colors)[i] = osg::Vec4d(color, a);
    }
    geometry->setVertexArray(vertices.get());
    geometry->setColorArray(colors.get(), osg::Array::BIND_PER_VERTEX);
    // A display list would freeze the vertices that the callback rewrites.
    geometry->setUseDisplayList(false);
    geometry->setUseVertexBufferObjects(true);
    geometry->addPrimitiveSet(new osg::DrawArrays(mode == 2 ? GL_QUAD_STRIP : GL_LINE_STRIP, 0, n));

    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(geometry.get());
    osg::StateSet* ss = geode->getOrCreateStateSet();
    ss->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    ss->setMode(GL_BLEND, osg::StateAttribute::ON);
    // Without a blend function the fading profile would draw opaque.
    ss->setAttribute(new osg::BlendFunc(osg::BlendFunc::SRC_ALPHA, osg::BlendFunc::ONE_MINUS_SRC_ALPHA));
    ss->setMode(GL_LINE_SMOOTH, osg::StateAttribute::ON);
    ss->setMode(GL_POINT_SMOOTH, osg::StateAttribute::ON);
    ss->setRenderingHint(osg::StateSet::TRANSPARENT_BIN);
    ss->setAttribute(new osg::LineWidth(2.0f));
    // Has to follow the transparent hint, which picks a bin itself and is replaced here. Bins draw
    // in ascending order, so 9999 blends the trail over what lower bins have drawn.
    ss->setRenderBinDetails(9999, "RenderBin", osg::StateSet::OVERRIDE_RENDERBIN_DETAILS);

    ribbonTransform = new osg::MatrixTransform;
    ribbonTransform->addChild(geode.get());
    addChild(ribbonTransform.get());
    geometry->setUpdateCallback(new ColouredRibbonCallback(ribbonTransform.get(), tracked.get(), n, mode, width));
}
