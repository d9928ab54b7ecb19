#pragma once
// The icon of a scenario entity: faces the screen and keeps its size on
// screen. Its only child, the heading transform, turns the icon (or the node
// given instead) by the entity's heading.
#include <osg/AutoTransform>
#include <osg/Image>
#include <osg/MatrixTransform>
#include <osg/ref_ptr>

class IconNode : public osg::AutoTransform
{
public:
    // A 20 x 20 quad showing image (no texture without one).
    explicit IconNode(osg::Image* image = nullptr);
    // The node instead of the quad, at scale 1.
    explicit IconNode(osg::Node* node);

    // The textured quad of the image.
    osg::ref_ptr<osg::Node> createNode();
    // Heading in radians, a turn about the Y axis.
    double getHeading();
    void setHeading(double heading);
    osg::ref_ptr<osg::MatrixTransform> getMatrixNode();

protected:
    ~IconNode() override;

private:
    void init(osg::Node* child);

    bool autoScale = true;
    osg::Image* iconImage = nullptr;
    osg::Node* node = nullptr;
    osg::ref_ptr<osg::MatrixTransform> headingTransform;
};
