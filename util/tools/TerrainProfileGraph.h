#pragma once
// The elevation graph of a terrain profile: a translucent background, the
// curve and the lowest and highest elevation, redrawn at every change of the
// profile calculator it listens to.
#include <osg/Group>
#include <osgEarthUtil/TerrainProfile>
#include <osgText/Text>

class TerrainProfileGraph : public osg::Group
{
public:
    struct GraphChangedCallback : public osgEarth::Util::TerrainProfileCalculator::ChangedCallback
    {
        explicit GraphChangedCallback(TerrainProfileGraph* graph) : _graph(graph) {}
        void onChanged(const osgEarth::Util::TerrainProfileCalculator* sender) override;
        TerrainProfileGraph* _graph;
    };

    TerrainProfileGraph(osgEarth::Util::TerrainProfileCalculator* calculator, double graphWidth = 200,
                        double graphHeight = 200);

    void setTerrainProfile(const osgEarth::Util::TerrainProfile& profile);
    void redraw();
    osg::Node* createBackground(double width, double height, const osg::Vec4f& colour);

    osgText::Text* minLabel() const { return _elevationMinText.get(); }
    osgText::Text* maxLabel() const { return _elevationMaxText.get(); }
    // The curve's geometry after the last redraw; null when none is drawn.
    osg::Geometry* curve() const { return _curve.get(); }

protected:
    ~TerrainProfileGraph() override;

private:
    osg::ref_ptr<osgText::Text> _elevationMinText;
    osg::ref_ptr<osgText::Text> _elevationMaxText;
    osg::Vec4f _backcolor;
    osg::Vec4f _color;
    osgEarth::Util::TerrainProfile _profile;
    osg::ref_ptr<osgEarth::Util::TerrainProfileCalculator> _profileCalculator;
    double _graphWidth;
    double _graphHeight;
    osg::ref_ptr<GraphChangedCallback> _graphChangedCallback;
    osg::ref_ptr<osg::Geometry> _curve;
};
