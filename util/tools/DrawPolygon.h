#pragma once
// Flat filled polygons through the clicked points; the last corner follows
// the mouse.
#include "PluginInterface.h"

class DrawPolygon : public PluginInterface
{
    Q_OBJECT
public:
    DrawPolygon(osg::Group* root, osgEarth::MapNode* mapNode);

    // A triangle fan over the tool's own corner array (shared, not copied).
    virtual osg::ref_ptr<osg::Geometry> createPolygon();

    void onLeftButton() override;
    void onMouseMove() override;
    void onDoubleClick() override;
    void onRightButton() override;
    void clear() override;

    osg::Geometry* polygon() const { return _polygon.get(); }
    osg::Vec3Array* vertices() const { return _vertices.get(); }

protected:
    osg::ref_ptr<osg::Vec3Array> _vertices;
    osg::ref_ptr<osg::Geometry> _polygon;
};
