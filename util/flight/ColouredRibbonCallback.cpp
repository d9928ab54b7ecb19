/*
 * Records where the tracked transform has been and redraws that history around its present
 * position. Each update moves the ribbon's transform to the object, adds one sample, drops the
 * oldest when the history is full, and rewrites the vertices as sample minus current position. In
 * ribbon mode samples and rotations grow and shrink together, because they are read with the same
 * index.
 */
#include "ColouredRibbonCallback.h"

#include <osg/Geometry>

ColouredRibbonCallback::ColouredRibbonCallback(osg::MatrixTransform* ribbonTransform, osg::MatrixTransform* tracked,
                                               int count, int mode, double width)
    : tracked(tracked), ribbonTransform(ribbonTransform), count(count), mode(mode), width(width)
{
}

// The copy gets its own history but watches the same two transforms.
ColouredRibbonCallback::ColouredRibbonCallback(const ColouredRibbonCallback& other, const osg::CopyOp& op)
    : osg::Object(other, op), osg::Callback(other, op), osg::DrawableUpdateCallback(other, op), tracked(other.tracked),
      ribbonTransform(other.ribbonTransform), rotations(other.rotations), count(other.count), samples(other.samples),
      mode(other.mode), width(other.width)
{
}

void ColouredRibbonCallback::update(osg::NodeVisitor* /*nv*/, osg::Drawable* drawable)
{
    auto* geometry = dynamic_cast<osg::Geometry*>(drawable);
    auto* vertices = geometry ? dynamic_cast<osg::Vec3dArray*>(geometry->getVertexArray()) : nullptr;
    osg::ref_ptr<osg::MatrixTransform> source;
    osg::ref_ptr<osg::MatrixTransform> own;
    // The locks hold both transforms for the length of this call, so neither can be deleted
    // halfway through.
    if (!vertices || !tracked.lock(source) || !ribbonTransform.lock(own)) {
        return;
    }

    const osg::Matrixd& m = source->getMatrix();
    const osg::Vec3d p = m.getTrans();
    osg::Vec3d airport;
    if (!source->getUserValue("airportPos", airport)) {
        airport.set(0.0, 0.0, 0.0);
    }
    own->setMatrix(osg::Matrixd::translate(p + airport));
    own->dirtyBound();

    // The vertex array may be shorter than count; the smaller of the two bounds the writes below.
    const int n = std::min<int>(count, static_cast<int>(vertices->size()));
    if (mode == 2) {
        osg::Matrixd r;
        r.makeRotate(m.getRotate());
        // One sample makes two vertices, so a count of 1000 keeps 500 samples.
        if (static_cast<int>(samples.size()) < count / 2) {
            samples.push_back(p);
        } else {
            samples.erase(samples.begin());
            samples.push_back(p);
            if (!rotations.empty()) {
                rotations.erase(rotations.begin());
            }
        }
        rotations.push_back(r);

        int v = 0;
        for (size_t i = 0; i < samples.size() && v < n - 2; ++i, v += 2) {
            // The whole strip is rewritten since p changes: a sample at x 100 seen from x 130
            // becomes -30.
            const osg::Vec3d s = samples[i] - p;
            (*vertices)[v] = osg::Vec3d(-width, 0.0, 0.0) * rotations[i] + s;
            (*vertices)[v + 1] = osg::Vec3d(width, 0.0, 0.0) * rotations[i] + s;
        }
    } else if (mode == 1) {
        if (static_cast<int>(samples.size()) >= count && !samples.empty()) {
            samples.erase(samples.begin());
        }
        samples.push_back(p);
        for (size_t i = 0; i < samples.size() && static_cast<int>(i) < n; ++i) {
            (*vertices)[i] = samples[i] - p;
        }
    }
    // Marks the array as changed, so that the new values are uploaded to the vertex buffer.
    vertices->dirty();
}
