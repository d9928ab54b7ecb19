#pragma once
// Draws the line of a terrain profile: the first left click sets its start,
// the pointer pulls its end along, the second left click hands both points
// to the profile calculator.
#include <osg/Group>
#include <osgEarth/MapNode>
#include <osgEarthAnnotation/FeatureNode>
#include <osgEarthUtil/TerrainProfile>
#include <osgGA/GUIEventHandler>

class DrawProfileEventHandler : public osgGA::GUIEventHandler
{
public:
    DrawProfileEventHandler(osgEarth::MapNode* mapNode, osg::Group* root,
                            osgEarth::Util::TerrainProfileCalculator* calculator);

    bool handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa) override;
    void compute();
    void removeFeature();

    osgEarth::Annotation::FeatureNode* featureNode() const { return _featureNode.get(); }
    bool startValid() const { return _startValid; }

private:
    osg::Group* _root;
    bool _startValid = false;
    osg::Vec3d _start;
    osg::Vec3d _end;
    osgEarth::MapNode* _mapNode;
    osgEarth::Util::TerrainProfileCalculator* _profileCalculator;
    osg::ref_ptr<osgEarth::Annotation::FeatureNode> _featureNode;
};
