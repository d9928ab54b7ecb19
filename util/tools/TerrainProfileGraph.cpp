/*
 * Keeps a small 2D graph in step with a terrain profile calculator. The constructor registers a
 * callback and prepares the two labels but draws nothing, so the group stays empty until a profile
 * arrives. Each change then runs from the callback through setTerrainProfile, which stores the
 * profile, to redraw, which rebuilds the children from that stored copy. Without a calculator, a
 * caller can still feed profiles through setTerrainProfile.
 */
#include "TerrainProfileGraph.h"

#include <cmath>
#include <osg/Geode>
#include <osg/Geometry>
#include <osgEarth/Registry>

void TerrainProfileGraph::GraphChangedCallback::onChanged(const osgEarth::Util::TerrainProfileCalculator* sender)
{
    _graph->setTerrainProfile(sender->getProfile());
}

TerrainProfileGraph::TerrainProfileGraph(osgEarth::Util::TerrainProfileCalculator* calculator, double graphWidth,
                                         double graphHeight)
    : _backcolor(0, 0, 1, 0.3f), _color(1, 1, 0, 1), _profileCalculator(calculator), _graphWidth(graphWidth),
      _graphHeight(graphHeight)
{
    // The callback points back with a raw pointer, since a counted one would form a cycle with
    // this member and keep the graph alive forever.
    _graphChangedCallback = new GraphChangedCallback(this);
    if (_profileCalculator.valid()) {
        _profileCalculator->addChangedCallback(_graphChangedCallback.get());
    }
    for (osg::ref_ptr<osgText::Text>* t : {&_elevationMinText, &_elevationMaxText}) {
        *t = new osgText::Text;
        (*t)->setCharacterSize(8);
        (*t)->setFont(osgEarth::Registry::instance()->getDefaultFont());
        (*t)->setColor(osg::Vec4f(1, 0, 0, 1));
    }
    // Both labels hang from a point just inside a right-hand corner; these alignments make the
    // text grow left and towards the middle, so it stays within the background.
    _elevationMinText->setAlignment(osgText::Text::RIGHT_BOTTOM);
    _elevationMaxText->setAlignment(osgText::Text::RIGHT_TOP);
}

TerrainProfileGraph::~TerrainProfileGraph()
{
    // The calculator may outlive the graph, and its callback would then hold a dangling pointer.
    if (_profileCalculator.valid()) {
        _profileCalculator->removeChangedCallback(_graphChangedCallback.get());
    }
}

void TerrainProfileGraph::setTerrainProfile(const osgEarth::Util::TerrainProfile& profile)
{
    _profile = profile;
    redraw();
}

osg::Node* TerrainProfileGraph::createBackground(double width, double height, const osg::Vec4f& colour)
{
    osg::ref_ptr<osg::Geometry> g = new osg::Geometry;
    g->setUseVertexBufferObjects(true);
    osg::ref_ptr<osg::Vec3Array> v = new osg::Vec3Array;
    v->push_back(osg::Vec3(0, 0, 0));
    v->push_back(osg::Vec3(width, 0, 0));
    v->push_back(osg::Vec3(width, height, 0));
    v->push_back(osg::Vec3(0, height, 0));
    g->setVertexArray(v.get());
    osg::ref_ptr<osg::Vec4Array> c = new osg::Vec4Array;
    c->push_back(colour);
    g->setColorArray(c.get(), osg::Array::BIND_OVERALL);
    g->addPrimitiveSet(new osg::DrawArrays(GL_QUADS, 0, 4));
    // Returned with no reference held, so the caller must take ownership, as redraw does through
    // addChild.
    osg::Geode* geode = new osg::Geode;
    geode->addDrawable(g.get());
    return geode;
}

void TerrainProfileGraph::redraw()
{
    // The label texts survive this because members also reference them; only their old geode goes.
    removeChildren(0, getNumChildren());
    addChild(createBackground(_graphWidth, _graphHeight, _backcolor));
    // Reset first so that curve() never returns the previous profile's line when none is drawn
    // below.
    _curve = nullptr;

    const unsigned n = _profile.getNumElevations();
    double minElevation = 0.0, maxElevation = 0.0;
    _profile.getElevationRanges(minElevation, maxElevation);
    const double total = _profile.getTotalDistance();
    // A zero-length line has no curve; a flat profile runs at mid height.
    if (n > 0 && total > 0.0) {
        const double range = maxElevation - minElevation;
        _curve = new osg::Geometry;
        _curve->setUseVertexBufferObjects(true);
        osg::ref_ptr<osg::Vec3Array> v = new osg::Vec3Array;
        for (unsigned i = 0; i < n; ++i) {
            // Scales each sample to the graph's size: with elevations from 100 to 300 and a height
            // of 200, 150 gives y = 50 / 200 * 200 = 50.
            const double y =
                range > 0.0 ? (_profile.getElevation(i) - minElevation) / range * _graphHeight : _graphHeight / 2.0;
            v->push_back(osg::Vec3(static_cast<float>(_profile.getDistance(i) / total * _graphWidth),
                                   static_cast<float>(y), 0.0f));
        }
        _curve->setVertexArray(v.get());
        osg::ref_ptr<osg::Vec4Array> c = new osg::Vec4Array;
        c->push_back(_color);
        _curve->setColorArray(c.get(), osg::Array::BIND_OVERALL);
        _curve->addPrimitiveSet(new osg::DrawArrays(GL_LINE_STRIP, 0, static_cast<GLsizei>(n)));
        osg::ref_ptr<osg::Geode> geode = new osg::Geode;
        geode->addDrawable(_curve.get());
        addChild(geode.get());
    }

    osg::ref_ptr<osg::Geode> labels = new osg::Geode;
    _elevationMinText->setPosition(osg::Vec3(static_cast<float>(_graphWidth - 5), 5, 0));
    // The cast drops the fraction rather than rounding, so 149.9 reads "149m".
    _elevationMinText->setText(std::to_string(static_cast<int>(minElevation)) + "m");
    _elevationMaxText->setPosition(
        osg::Vec3(static_cast<float>(_graphWidth - 5), static_cast<float>(_graphHeight - 5), 0));
    _elevationMaxText->setText(std::to_string(static_cast<int>(maxElevation)) + "m");
    labels->addDrawable(_elevationMinText.get());
    labels->addDrawable(_elevationMaxText.get());
    addChild(labels.get());
}
