/*
 * Turns left clicks into the corners of a single line strip that grows until a double click.
 */
#pragma once
// Straight polylines between clicked points, drawn over everything else.
#include "PluginInterface.h"

class DrawLine : public PluginInterface
{
    Q_OBJECT
public:
    DrawLine(osg::Group* root, osgEarth::MapNode* mapNode);

    void newLine();
    void onLeftButton() override;
    void onMouseMove() override;
    void onDoubleClick() override;
    void onRightButton() override;
    void clear() override;

    // Null until newLine() has run and again after clear().
    osg::Geometry* line() const { return _line.get(); }
    osg::Vec3Array* vertices() const { return _vertices.get(); }

protected:
    osg::ref_ptr<osg::Geometry> _line;
    osg::ref_ptr<osg::Vec3Array> _vertices;
};
