#pragma once
// The shooter-to-target lines of the scenario playback: one line holder per
// ordered pair of entity transforms ever linked, all sharing one unit line
// that each holder stretches between its two entities. Lines are only shown
// and hidden, never removed. One set exists per process (current()).
#include <osg/AnimationPath>
#include <osg/Group>
#include <osg/MatrixTransform>
#include <osg/observer_ptr>
#include <osg/ref_ptr>
#include <vector>

class LasterToTarget
{
public:
    explicit LasterToTarget(osg::Group* parent);
    // Lines between entities of this group (the 2D map's) hang under it
    // instead of the parent, so they show in the view of their entities.
    void setParent2d(osg::Group* group2d) { parent2d = group2d; }
    ~LasterToTarget();
    LasterToTarget(const LasterToTarget&) = delete;
    LasterToTarget& operator=(const LasterToTarget&) = delete;

    // The process-wide set (the last one made), or null.
    static LasterToTarget* current();
    static void setCurrent(LasterToTarget* lines);

    void addLine(osg::MatrixTransform* source, osg::MatrixTransform* target);
    void removeLine(osg::MatrixTransform* source, osg::MatrixTransform* target);
    // Stretches every line from its source to its target.
    void updateLine();
    void updateLine(osg::AnimationPath::ControlPoint* point);
    double getDis(osg::MatrixTransform* source, osg::MatrixTransform* target);

    struct Entry
    {
        // Held weakly: an entity emptied with its scenario drops out of its
        // lines, which then stay hidden.
        osg::observer_ptr<osg::MatrixTransform> source;
        osg::observer_ptr<osg::MatrixTransform> target;
        osg::ref_ptr<osg::MatrixTransform> lineHolder;
    };
    const std::vector<Entry>& entries() const { return lineEntries; }

private:
    Entry* find(osg::MatrixTransform* source, osg::MatrixTransform* target);

    osg::Group* parent;
    osg::Group* parent2d = nullptr;
    osg::ref_ptr<osg::Node> lineNode;
    std::vector<Entry> lineEntries;
};
