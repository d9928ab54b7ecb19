#pragma once
// The recent path of a moving object as a trail: a flat ribbon that follows
// the object's attitude and fades out at both ends, or a thin line. It
// follows one transform without being its child; the owner adds the effect
// to any group and removes it to stop the trail. When the tracked transform
// carries the user value "airportPos" (osg::Vec3d) its translation is taken
// relative to that point.
//
// Scene made by creat: effect -> own transform -> geode -> geometry.
#include <osg/Group>
#include <osg/MatrixTransform>
#include <osg/Vec3d>
#include <osg/observer_ptr>

class ColouredRibbonEffect : public osg::Group
{
public:
    explicit ColouredRibbonEffect(osg::MatrixTransform* tracked = nullptr);
    ColouredRibbonEffect(const ColouredRibbonEffect& other, const osg::CopyOp& op = osg::CopyOp::SHALLOW_COPY);

    META_Node(, ColouredRibbonEffect);

    // Builds the geometry and installs its update callback; call once, after
    // the setters.
    void creat();

    // These take effect at the next creat.
    void setColor(const osg::Vec3d& value) { color = value; }
    // A negative opacity selects the fading profile min(0.6, sin(i pi / count)).
    void setAlpha(double value) { alpha = value; }
    void setWidth(double value) { width = value; }
    void setCount(int value) { count = value; }
    // 2 ribbon, 1 line, anything else draws nothing.
    void setMode(int value) { mode = value; }

    osg::MatrixTransform* getRibbonTransform() const { return ribbonTransform.get(); }

protected:
    ~ColouredRibbonEffect() override = default;

private:
    osg::observer_ptr<osg::MatrixTransform> tracked;
    int count = 1000;
    osg::Vec3d color{1.0, 0.0, 0.0};
    double alpha = -1.0;
    int mode = 2;
    double width = 4.0;
    osg::ref_ptr<osg::MatrixTransform> ribbonTransform;
};
