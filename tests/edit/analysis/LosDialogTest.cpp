// The line-of-sight tool without a view: the points, altitudes and radius it
// gives the engine's nodes, one analysis at a time, and its colours.
#include "LosDialog.h"
#include "PanelFixture.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QRadioButton>
#include <osgEarth/GeoMath>
#include <osgEarthUtil/LinearLineOfSight>
#include <osgEarthUtil/RadialLineOfSight>

using osgEarth::GeoPoint;

TEST(LosAltitudes, ByMode)
{
    // A relative altitude is the height itself, and the target gets a fixed 1 m. An absolute one
    // adds the terrain: 120 + 1.8 = 121.8 for the observer, while the target stands at the terrain
    // height, here also below zero.
    const struct
    {
        bool relative;
        double terrain, height, observer, target;
    } cases[] = {
        {true, 120.0, 1.8, 1.8, 1.0},
        {false, 120.0, 1.8, 121.8, 120.0},
        {false, -30.0, 10.0, -20.0, -30.0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(LosDialog::observerAltitude(c.relative, c.terrain, c.height), c.observer);
        EXPECT_DOUBLE_EQ(LosDialog::targetAltitude(c.relative, c.terrain), c.target);
    }
}

TEST(LosAltitudes, RadiusIs122PercentOfTheGroundDistance)
{
    const osgEarth::SpatialReference* wgs = osgEarth::SpatialReference::get("wgs84");
    const GeoPoint a(wgs, 10.0, 45.0, 0.0);
    const GeoPoint b(wgs, 10.01, 45.0, 500.0);
    // GeoMath::distance takes latitude before longitude, in radians, while GeoPoint above takes
    // longitude first, in degrees.
    const double d = osgEarth::GeoMath::distance(osg::DegreesToRadians(45.0), osg::DegreesToRadians(10.0),
                                                 osg::DegreesToRadians(45.0), osg::DegreesToRadians(10.01));
    // The 500 m altitude of b must not count: a slant distance would be about 932 m instead of 787
    // m and would enlarge the radius.
    EXPECT_NEAR(LosDialog::radialRadius(a, b), 1.22 * d, 1e-6);
    // Checks the reference itself: 0.01 degree of longitude at 45 degrees north is about 111.3 km
    // * 0.01 * cos 45 = 787 m.
    EXPECT_NEAR(d, 787.0, 5.0);
}

class LosTool : public PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        makeScene({});
        dialog.init(m_app._mapNode, m_app._root);
    }
    // The third argument is the ground height under the click, which the dialog takes as terrain,
    // not as the altitude of the eye.
    GeoPoint at(double lon, double lat, double terrain)
    {
        return GeoPoint(m_app._mapNode->getMapSRS(), lon, lat, terrain);
    }
    LosDialog dialog{"line of sight"};
};

TEST_F(LosTool, PointToPointRelativeAndAbsolute)
{
    dialog.ptpButton()->click();
    dialog.mapClick(at(10, 45, 200), false);
    ASSERT_NE(dialog.linearNode(), nullptr);
    EXPECT_EQ(dialog.radialNode(), nullptr);
    // The terrain of 200 m stays out of a relative altitude, so only the eye height shows.
    EXPECT_DOUBLE_EQ(dialog.linearNode()->getStart().alt(), 1.8);
    EXPECT_EQ(dialog.linearNode()->getStart().altitudeMode(), osgEarth::ALTMODE_RELATIVE);
    dialog.mapClick(at(10.01, 45, 150), true);
    EXPECT_DOUBLE_EQ(dialog.linearNode()->getEnd().alt(), 1.0);
    EXPECT_DOUBLE_EQ(dialog.linearNode()->getEnd().x(), 10.01);

    // Unticking makes both absolute over the clicked terrain, once.
    dialog.relativeBox()->setChecked(false);
    // setChecked does not emit clicked, so the slot is called by hand after the box is set. The
    // start becomes 200 + 1.8 and the end the bare 150 of its own click.
    dialog.on_checkBoxRelative_clicked(false);
    EXPECT_DOUBLE_EQ(dialog.linearNode()->getStart().alt(), 201.8);
    EXPECT_DOUBLE_EQ(dialog.linearNode()->getEnd().alt(), 150.0);
    EXPECT_EQ(dialog.linearNode()->getStart().altitudeMode(), osgEarth::ALTMODE_ABSOLUTE);
    // A second identical call must start from the stored terrain again; adding to the present
    // altitude would give 401.8.
    dialog.on_checkBoxRelative_clicked(false);
    EXPECT_DOUBLE_EQ(dialog.linearNode()->getStart().alt(), 201.8);
    dialog.relativeBox()->setChecked(true);
    dialog.on_checkBoxRelative_clicked(true);
    EXPECT_DOUBLE_EQ(dialog.linearNode()->getStart().alt(), 1.8);

    // A new first click replaces the analysis.
    dialog.relativeBox()->setChecked(false);
    dialog.mapClick(at(11, 45, 300), false);
    EXPECT_DOUBLE_EQ(dialog.linearNode()->getStart().alt(), 301.8);
    // A group left over from the first analysis would make this 3.
    EXPECT_EQ(m_app._root->getNumChildren(), 2u); // the map node and one analysis group
}

TEST_F(LosTool, RadialGrowsWithTheMouseAndHeightKeepsTheTerrain)
{
    dialog.mapClick(at(10, 45, 200), false);
    ASSERT_NE(dialog.radialNode(), nullptr);
    EXPECT_DOUBLE_EQ(dialog.radialNode()->getRadius(), 0.0);
    // Once the centre is placed, a click with false moves the edge and one with true ends the
    // placement.
    dialog.mapClick(at(10.01, 45, 100), false);
    // Both heights are 0 here although the clicks had 200 and 100, because the radius depends on
    // the ground distance alone.
    const double d = LosDialog::radialRadius(at(10, 45, 0), at(10.01, 45, 0));
    EXPECT_NEAR(dialog.radialNode()->getRadius(), d, 1e-6);
    dialog.mapClick(at(10.02, 45, 100), true);
    EXPECT_GT(dialog.radialNode()->getRadius(), d);

    dialog.relativeBox()->setChecked(false);
    dialog.heightBox()->setValue(5.0);
    EXPECT_DOUBLE_EQ(dialog.radialNode()->getCenter().alt(), 205.0);
    // 200 + 6, not 205 + 6: each height is added to the terrain remembered from the first click.
    dialog.heightBox()->setValue(6.0);
    EXPECT_DOUBLE_EQ(dialog.radialNode()->getCenter().alt(), 206.0);
}

TEST_F(LosTool, ModeSwitchAbandonsThePlacementAndCloseRemovesTheAnalysis)
{
    dialog.mapClick(at(10, 45, 0), false);
    dialog.ptpButton()->click();
    // The radial placement above was left unfinished. Had it survived the switch, this click would
    // have continued it instead of placing a start point.
    dialog.mapClick(at(10, 45, 0), false); // begins a new point-to-point analysis
    EXPECT_NE(dialog.linearNode(), nullptr);
    EXPECT_EQ(dialog.radialNode(), nullptr);
    dialog.on_checkBoxRelative_clicked(true);
    dialog.radialButton()->click();
    dialog.on_checkBoxRelative_clicked(false); // no radial node: nothing happens
    dialog.close();
    EXPECT_EQ(dialog.analysisGroup(), nullptr);
    EXPECT_EQ(m_app._root->getNumChildren(), 1u);
}

TEST_F(LosTool, AlphaAndCancelledColours)
{
    dialog.mapClick(at(10, 45, 0), false);
    // The alpha box applies to the node at once, and the button's style shows it on a 0 to 255
    // scale: 0.2 * 255 = 51.
    dialog.alphaBox()->setValue(0.2);
    EXPECT_FLOAT_EQ(dialog.radialNode()->getGoodColor().a(), 0.2f);
    EXPECT_FLOAT_EQ(dialog.radialNode()->getOutlineColor().a(), 0.2f);
    EXPECT_EQ(dialog.findChild<QPushButton*>("goodColorPushButton")->styleSheet(),
              "background-color: rgba(0, 255, 0,51);");
    // An invalid QColor stands for a cancelled colour dialog. The hook is static and outlives this
    // dialog, so it is reset right after the click.
    LosDialog::setColorQuestion([] { return QColor(); });
    dialog.findChild<QPushButton*>("badColorPushButton")->click();
    LosDialog::setColorQuestion(nullptr);
    EXPECT_EQ(dialog.findChild<QPushButton*>("badColorPushButton")->styleSheet(),
              "background-color: rgba(0, 0, 0,128);");
    EXPECT_EQ(dialog.radialNode()->getBadColor(), osg::Vec4f(0, 0, 0, 0.2f));
}
