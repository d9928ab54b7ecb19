/*
 * Keeps a line for each ordered source/target pair of transforms. addLine creates or shows a
 * holder, removeLine hides it through the node mask, and updateLine recomputes the holders'
 * matrices from the entities' current positions, so it has to be called after entities move. The
 * holders share lineNode, so its style applies to them all. The two groups are plain pointers and
 * must outlive the object.
 */
#include "LasterToTarget.h"

#include "commonFunc.h"

#include <osg/Depth>
#include <osg/Geode>
#include <osg/LineStipple>
#include <osg/LineWidth>

namespace {
LasterToTarget* g_current = nullptr;
} // namespace

LasterToTarget::LasterToTarget(osg::Group* parent) : parent(parent), lineNode(commonFunc::createLine()) {}

LasterToTarget::~LasterToTarget()
{
    for (Entry& e : lineEntries) {
        for (osg::Group* group : {parent, parent2d}) {
            if (group && e.lineHolder.valid()) {
                group->removeChild(e.lineHolder.get());
            }
        }
        e.lineHolder = nullptr;
    }
    lineEntries.clear();
    // A set made current in the meantime stays current.
    if (g_current == this) {
        g_current = nullptr;
    }
}

LasterToTarget* LasterToTarget::current()
{
    return g_current;
}

// The constructor does not register a new set; this call does.
void LasterToTarget::setCurrent(LasterToTarget* lines)
{
    g_current = lines;
}

// Order counts: (A, B) and (B, A) are separate lines. Entries whose entity has gone never match.
LasterToTarget::Entry* LasterToTarget::find(osg::MatrixTransform* source, osg::MatrixTransform* target)
{
    for (Entry& e : lineEntries) {
        if (e.source.valid() && e.target.valid() && e.source.get() == source && e.target.get() == target) {
            return &e;
        }
    }
    return nullptr;
}

void LasterToTarget::addLine(osg::MatrixTransform* source, osg::MatrixTransform* target)
{
    if (Entry* e = find(source, target)) {
        if (e->lineHolder->getNodeMask() == 0) {
            e->lineHolder->setNodeMask(1);
        }
        return;
    }
    osg::StateSet* ss = lineNode->getOrCreateStateSet();
    const unsigned on = osg::StateAttribute::ON | osg::StateAttribute::OVERRIDE;
    ss->setAttributeAndModes(new osg::LineStipple(1, 0x3F07), on);
    ss->setAttributeAndModes(new osg::LineWidth(2.0f), on);
    // Depth test ALWAYS draws the line over whatever is in front of it.
    ss->setAttributeAndModes(new osg::Depth(osg::Depth::ALWAYS, 0.0, 1.0, true));
    osg::ref_ptr<osg::MatrixTransform> holder = new osg::MatrixTransform;
    holder->addChild(lineNode.get());
    lineEntries.push_back({source, target, holder});
    // Only the source's first parent decides; a source elsewhere, or no 2D group, sends the line
    // to parent.
    osg::Group* group =
        parent2d && source && source->getNumParents() > 0 && source->getParent(0) == parent2d ? parent2d : parent;
    if (group) {
        group->addChild(holder.get());
    }
}

void LasterToTarget::removeLine(osg::MatrixTransform* source, osg::MatrixTransform* target)
{
    if (Entry* e = find(source, target)) {
        e->lineHolder->setNodeMask(0);
    }
}

void LasterToTarget::updateLine()
{
    for (Entry& e : lineEntries) {
        if (!e.source.valid() || !e.target.valid() || !e.lineHolder.valid()) {
            continue;
        }
        const osg::Vec3d p0 = e.source->getMatrix().getTrans();
        const osg::Vec3d p1 = e.target->getMatrix().getTrans();
        const double d = (p1 - p0).length();
        // Applied left to right: stretch along Y, turn Y towards the target, move to the source.
        // From (0, 0, 0) to (300, 400, 0), d is 500 and the point (0, 1, 0) goes to (0, 500, 0),
        // then to (300, 400, 0).
        e.lineHolder->setMatrix(osg::Matrix::scale(0, d, 0) * osg::Matrix::rotate(osg::Vec3d(0, 1, 0), p1 - p0) *
                                osg::Matrix::translate(p0));
    }
}

void LasterToTarget::updateLine(osg::AnimationPath::ControlPoint* point)
{
    if (!point) {
        return;
    }
    for (Entry& e : lineEntries) {
        if (!e.source.valid() || !e.target.valid() || !e.lineHolder.valid()) {
            continue;
        }
        const osg::Vec3d p0 = e.source->getMatrix().getTrans();
        const osg::Vec3d p1 = e.target->getMatrix().getTrans();
        const double reach = (p1 - point->getPosition()).length();
        e.lineHolder->setMatrix(osg::Matrix::translate(0, reach, 0));
        if (reach < 100000) {
            e.lineHolder->setMatrix(osg::Matrix::rotate(p0, p1) * osg::Matrix::translate(point->getPosition()));
        }
    }
}

double LasterToTarget::getDis(osg::MatrixTransform* source, osg::MatrixTransform* target)
{
    // Null gives 0, the same as two entities at one spot.
    if (!source || !target) {
        return 0.0;
    }
    return (target->getMatrix().getTrans() - source->getMatrix().getTrans()).length();
}
