// The flood and cut-and-fill tools without a view's terrain: regions handed
// over by the drawing tool (its picks replaced), heights from a fixed
// surface, and the figures, water, plane and walls they give.
#include "CutFillAnalysis.h"
#include "CutFillMouseHandler.h"
#include "FloodAnalysis.h"
#include "FloodMouseHandler.h"
#include "PanelFixture.h"

#include "ZRCommon.h"
#include "ZRStringUtil.h"
#include <cmath>

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <osgEarthSymbology/Geometry>
#include <osgEarthSymbology/PolygonSymbol>
#include <osgGA/EventQueue>
#include <osgViewer/View>

namespace {

// A square region 0.01 degrees wide at (10, 45) whose ground rises from 100 m
// in the west to 110 m in the east (10 m of relief).
const double kWest = 10.0, kSouth = 45.0, kSize = 0.01;
// Height depends on longitude alone: at 10.005 the fraction 0.5 becomes 500 whole steps of a
// centimetre, giving 105 m. The signature with an ignored latitude is the one setHeightQuery
// accepts.
double slope(double lon, double)
{
    // In whole centimetres, so the eastern edge stands at exactly 110 m.
    return 100.0 + std::round((lon - kWest) / kSize * 1000.0) / 100.0;
}
QList<osg::Vec3d> square()
{
    // The corners run counter-clockwise from the south-west. Their heights come from slope, so the
    // vertices agree with the height query the tests install.
    return {osg::Vec3d(kWest, kSouth, slope(kWest, 0)), osg::Vec3d(kWest + kSize, kSouth, slope(kWest + kSize, 0)),
            osg::Vec3d(kWest + kSize, kSouth + kSize, slope(kWest + kSize, 0)),
            osg::Vec3d(kWest, kSouth + kSize, slope(kWest, 0))};
}

template <class Dialog>
bool onMapNode(const Dialog&, osg::MatrixTransform* mt, osgEarth::MapNode* node)
{
    // containsNode looks at direct children, so a transform nested deeper in the map would not
    // pass. The null test comes first to let a missing transform fail as a plain false.
    return mt && node->containsNode(mt);
}

class RegionTools : public PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        // Stored settings outlive the process, and one test here changes them. Without clearing,
        // the expected defaults of 10 and 0.2 would depend on the order of the tests and on
        // earlier runs.
        QSettings(QStringLiteral("Quorvia"), QStringLiteral("FloodAnalysis")).clear();
        makeScene({});
        // A new view for each test starts with no event handlers, which the handler counts and the
        // checks for an empty list rely on.
        view = new osgViewer::View;
    }
    osg::ref_ptr<osgViewer::View> view;
};

// The designer form's widgets by object name.
struct FloodForm
{
    // findChild gives null when no child has that name and type, so a renamed widget shows up as a
    // null pointer at its first use. The pointers belong to the dialog, and the form must not be
    // used after it is gone.
    explicit FloodForm(QWidget* w)
        : timesSpinBox(w->findChild<QSpinBox*>("timesSpinBox")),
          eachHeightSpinBox(w->findChild<QDoubleSpinBox*>("eachHeightSpinBox")),
          waterHeightSpinBox(w->findChild<QDoubleSpinBox*>("waterHeightSpinBox")),
          hightestPointLineEdit(w->findChild<QLineEdit*>("hightestPointLineEdit")),
          lowestPointLineEdit(w->findChild<QLineEdit*>("lowestPointLineEdit")),
          regionAreasLineEdit(w->findChild<QLineEdit*>("regionAreasLineEdit")),
          floodAreasLineEdit(w->findChild<QLineEdit*>("floodAreasLineEdit")),
          horizontalSlider(w->findChild<QSlider*>("horizontalSlider")),
          startPushButton(w->findChild<QPushButton*>("startPushButton")),
          defaultPushButton(w->findChild<QPushButton*>("defaultPushButton")),
          loopCheckBox(w->findChild<QCheckBox*>("loopCheckBox")),
          groundCheckBox(w->findChild<QCheckBox*>("groundCheckBox"))
    {
    }
    QSpinBox* timesSpinBox;
    QDoubleSpinBox *eachHeightSpinBox, *waterHeightSpinBox;
    QLineEdit *hightestPointLineEdit, *lowestPointLineEdit, *regionAreasLineEdit, *floodAreasLineEdit;
    QSlider* horizontalSlider;
    QPushButton *startPushButton, *defaultPushButton;
    QCheckBox *loopCheckBox, *groundCheckBox;
};

struct CutFillForm
{
    // Built like FloodForm, with the same rule that the dialog must outlive it.
    explicit CutFillForm(QWidget* w)
        : eleSpinBox(w->findChild<QDoubleSpinBox*>("eleSpinBox")),
          regionAreasLineEdit(w->findChild<QLineEdit*>("regionAreasLineEdit")),
          cutAreasLineEdit(w->findChild<QLineEdit*>("cutAreasLineEdit")),
          fillAreasLineEdit(w->findChild<QLineEdit*>("fillAreasLineEdit")),
          cutAmountLineEdit(w->findChild<QLineEdit*>("cutAmountLineEdit")),
          fillAmountLineEdit(w->findChild<QLineEdit*>("fillAmountLineEdit")),
          okPushButton(w->findChild<QPushButton*>("okPushButton"))
    {
    }
    QDoubleSpinBox* eleSpinBox;
    QLineEdit *regionAreasLineEdit, *cutAreasLineEdit, *fillAreasLineEdit, *cutAmountLineEdit, *fillAmountLineEdit;
    QPushButton* okPushButton;
};

// Compares by pointer and counts rather than searching, so a result of 1 rules out both a missing
// handler and one that was added twice.
int handlersOf(osgViewer::View* view, osgGA::EventHandler* handler)
{
    int n = 0;
    for (const auto& h : view->getEventHandlers()) {
        n += h.get() == handler ? 1 : 0;
    }
    return n;
}

} // namespace

TEST_F(RegionTools, FloodRisesStepByStepAndStopsAboveTheHighestPoint)
{
    FloodAnalysis flood("flood analysis");
    flood.setHeightQuery(slope);
    flood.init(m_app._mapNode.get(), view.get());
    flood.init(m_app._mapNode.get(), view.get()); // a repeated command replaces the tool
    ASSERT_NE(flood.regionTool(), nullptr);
    EXPECT_EQ(handlersOf(view.get(), flood.regionTool()), 1);
    FloodForm form(&flood);
    FloodForm* ui = &form;
    EXPECT_EQ(ui->timesSpinBox->value(), 10);
    EXPECT_DOUBLE_EQ(ui->eachHeightSpinBox->value(), 0.2);

    flood.mapClick(square());
    // The first 20 characters are the longitude and latitude with their spaces. The whole eastern
    // edge stands at 110 m, and the point reported is its southern end.
    EXPECT_EQ(ui->hightestPointLineEdit->text().left(20), QString("10.010000 45.000000 "));
    EXPECT_TRUE(ui->hightestPointLineEdit->text().endsWith(" 110.00"));
    EXPECT_EQ(ui->lowestPointLineEdit->text(), QString("10.000000 45.000000 100.00"));
    EXPECT_EQ(ui->regionAreasLineEdit->text(),
              QString::asprintf("%0.4lf ", ZRCommon::computePolygonArea(square())) + QString("m*m"));
    // 10 / 0.2 = 50 steps reach the highest point; the one extra step lifts the water above it,
    // which the strict comparison needs to flood the highest samples.
    EXPECT_EQ(ui->horizontalSlider->maximum(), 51); // 10 m at 0.2 m
    EXPECT_DOUBLE_EQ(flood.waterLevel(), 100.0);
    ASSERT_TRUE(onMapNode(flood, flood.waterTransform(), m_app._mapNode.get()));
    ASSERT_TRUE(onMapNode(flood, flood.wallTransform(), m_app._mapNode.get()));
    EXPECT_EQ(flood.wallGeometry()->getVertexArray()->getNumElements(), 16u); // 4 edges x 4
    EXPECT_GT(flood.waterGeometry()->getNumPrimitiveSets(), 0u);
    EXPECT_EQ(ui->floodAreasLineEdit->text(), QString("0.0000 m*m")); // nothing below the lowest point

    flood.on_startPushButton_clicked();
    EXPECT_TRUE(flood.isRun());
    // Ten steps a second give 1000 / 10 = 100 ms between them.
    EXPECT_EQ(flood.animationTimer().interval(), 100);
    EXPECT_EQ(ui->startPushButton->text(), QString("Stop Simulate"));
    EXPECT_FALSE(ui->timesSpinBox->isEnabled());
    // The steps are called directly, so the test needs neither an event loop nor real time. 25 *
    // 0.2 m raises the water by 5 m.
    for (int i = 0; i < 25; ++i) {
        flood.on_run();
    }
    EXPECT_NEAR(flood.waterLevel(), 105.0, 1e-9);
    EXPECT_EQ(flood.steps(), 25);
    // The submerged area counts the samples strictly below the water.
    int below = 0;
    // Recounts with the same strict comparison, so a sample exactly at the water level stays dry.
    // The count times the area of one cell is the figure shown.
    for (const osg::Vec3d& s : flood.sampling().samples) {
        below += s.z() < flood.waterLevel() ? 1 : 0;
    }
    EXPECT_GT(below, 0);
    EXPECT_EQ(ui->floodAreasLineEdit->text(),
              QString::asprintf("%0.4lf ", below * flood.sampling().cellArea) + QString("m*m"));
    // On a geocentric map the transform carries the water to its place on the globe, so its
    // translation is about one earth radius long.
    EXPECT_NEAR(flood.waterTransform()->getMatrix().getTrans().length(), 6.37e6, 3e4);

    // The run has to end by itself here: the loop has no other way out.
    while (flood.isRun()) {
        flood.on_run();
    }
    EXPECT_GT(flood.waterLevel(), 110.0);
    // Once the water is above the highest point the figure is the area of the polygon itself, not
    // the number of samples times the cell area, so the two texts match exactly.
    EXPECT_EQ(ui->floodAreasLineEdit->text(), ui->regionAreasLineEdit->text());
    // The level is past 110 by now, but the box stops at the height of the highest point.
    EXPECT_DOUBLE_EQ(ui->waterHeightSpinBox->value(), 110.0);
    EXPECT_EQ(ui->horizontalSlider->value(), ui->horizontalSlider->maximum());
    EXPECT_EQ(ui->startPushButton->text(), QString("Start Simulate"));
    EXPECT_TRUE(ui->timesSpinBox->isEnabled());
}

TEST_F(RegionTools, FloodLoopsSlidesAndKeepsItsSettings)
{
    {
        // This dialog is destroyed at the end of the block, before the next one is built, so the
        // values found there must come from the stored settings.
        FloodAnalysis flood("flood analysis");
        flood.setHeightQuery(slope);
        flood.init(m_app._mapNode.get(), view.get());
        flood.mapClick(square());
        FloodForm form(&flood);
        FloodForm* ui = &form;
        ui->loopCheckBox->setChecked(true);
        flood.on_startPushButton_clicked();
        double previous = flood.waterLevel();
        int steps = 0;
        // The limit of 60 keeps the test finite if the water never falls back. The break skips the
        // increment, which is why the checks use steps + 1.
        for (; steps < 60; ++steps) {
            flood.on_run();
            if (flood.waterLevel() < previous) {
                break;
            }
            previous = flood.waterLevel();
        }
        // Fifty steps of 0.2 m reach 110 m, but 0.2 has no exact binary form, so rounding may
        // decide whether the limit is passed then or one step later.
        EXPECT_GE(steps + 1, 50); // passing 110 m by 0.2 m steps
        EXPECT_LE(steps + 1, 51);
        EXPECT_TRUE(flood.isRun());
        EXPECT_DOUBLE_EQ(flood.waterLevel(), 100.0); // fell back to the lowest point
        EXPECT_EQ(flood.steps(), 0);
        // The same button stops a run in progress. With looping on, the run would not end by
        // itself.
        flood.on_startPushButton_clicked();

        // Each slider position is one step above the lowest point: 100 + 10 * 0.2 = 102 m.
        ui->horizontalSlider->setValue(10);
        EXPECT_NEAR(flood.waterLevel(), 102.0, 1e-9);
        EXPECT_NEAR(ui->waterHeightSpinBox->value(), 102.0, 1e-9);
        // The last position gives 100 + 51 * 0.2 = 110.2 m, above all of the ground, so the full
        // area is reported.
        ui->horizontalSlider->setValue(51);
        EXPECT_EQ(ui->floodAreasLineEdit->text(), ui->regionAreasLineEdit->text());

        // A new rate resets to the lowest point and is stored.
        ui->timesSpinBox->setValue(3);
        EXPECT_DOUBLE_EQ(flood.waterLevel(), 100.0);
        flood.on_startPushButton_clicked();
        // Three steps a second give 1000 / 3, cut to 333 ms.
        EXPECT_EQ(flood.animationTimer().interval(), 333);
        flood.on_startPushButton_clicked();
        ui->eachHeightSpinBox->setValue(0.5);
        // 10 / 0.5 = 20 steps, and again one more to pass the highest point.
        EXPECT_EQ(ui->horizontalSlider->maximum(), 21);

        // Walls follow the check box, also once hidden and drawn again.
        ui->groundCheckBox->click();
        EXPECT_EQ(flood.wallTransform()->getNodeMask(), 0u);
        // A new region brings newly drawn walls, which have to take their visibility from the box
        // rather than start out visible.
        flood.mapClick(square());
        EXPECT_EQ(flood.wallTransform()->getNodeMask(), 0u);
        ui->groundCheckBox->click();
        EXPECT_NE(flood.wallTransform()->getNodeMask(), 0u);
    }
    FloodAnalysis again("flood analysis");
    EXPECT_EQ(FloodForm(&again).timesSpinBox->value(), 3);
    EXPECT_DOUBLE_EQ(FloodForm(&again).eachHeightSpinBox->value(), 0.5);
    FloodForm(&again).defaultPushButton->click();
    EXPECT_EQ(FloodForm(&again).timesSpinBox->value(), 10);
    // Read through a separate QSettings object to show that the default button writes the value
    // back and does not merely change the widget.
    EXPECT_EQ(QSettings("Quorvia", "FloodAnalysis").value("eachHeightSpinBox").toDouble(), 0.2);
}

TEST_F(RegionTools, EqualHeightsEndAfterOneStepAndClosingCleansUp)
{
    FloodAnalysis flood("flood analysis");
    flood.setHeightQuery([](double, double) { return 50.0; });
    flood.init(m_app._mapNode.get(), view.get());
    QList<osg::Vec3d> flat = square();
    // The corners count towards the lowest and highest points along with the queried heights, so
    // leaving them at 100 and 110 would give the region relief.
    for (osg::Vec3d& p : flat) {
        p.z() = 50.0;
    }
    flood.mapClick(flat);
    // 0 / 0.2 = 0 steps plus the extra one, so even flat ground leaves the slider a range. One
    // step lifts the water from 50 to 50.2 m and ends the run.
    EXPECT_EQ(FloodForm(&flood).horizontalSlider->maximum(), 1);
    flood.on_startPushButton_clicked();
    flood.on_run();
    EXPECT_FALSE(flood.isRun());

    // Started again so that closing happens in the middle of a run and has to stop it.
    flood.on_startPushButton_clicked();
    // Any value other than 0 will do: it lets the check below tell a reset from an ID that was 0
    // all along.
    ZRStringUtil::setCurID(10);
    flood.close();
    EXPECT_FALSE(flood.isRun());
    EXPECT_EQ(FloodForm(&flood).startPushButton->text(), QString("Start Simulate"));
    EXPECT_EQ(flood.waterTransform(), nullptr);
    EXPECT_EQ(flood.wallTransform(), nullptr);
    EXPECT_EQ(flood.regionTool(), nullptr);
    EXPECT_TRUE(view->getEventHandlers().empty());
    EXPECT_EQ(ZRStringUtil::getCurID(), 0);
    // The drawn outline hangs on the map node as a feature node, so none may be left among the
    // children.
    for (unsigned i = 0; i < m_app._mapNode->getNumChildren(); ++i) {
        EXPECT_EQ(dynamic_cast<osgEarth::Annotation::FeatureNode*>(m_app._mapNode->getChild(i)), nullptr);
    }
    // Without a region the buttons do nothing.
    flood.on_startPushButton_clicked();
    flood.on_restartPushButton_clicked();
    EXPECT_FALSE(flood.isRun());
}

TEST(CutFillFigures, AtAndBetweenTheExtremes)
{
    // Three samples at 10, 20 and 30 m with cells of 2. The region's area of 100 is deliberately
    // not 3 * 2, which shows which figures come from the area and which from the samples.
    RegionSampling::Result s;
    s.lowest = osg::Vec3d(0, 0, 10);
    s.highest = osg::Vec3d(0, 0, 30);
    s.cellArea = 2.0;
    s.samples = {osg::Vec3d(0, 0, 10), osg::Vec3d(0, 0, 20), osg::Vec3d(0, 0, 30)};
    const double area = 100.0;
    const struct
    {
        // At r = 25 two samples lie below: fill area 2 * 2 = 4, cut area 100 - 4 = 96, fill volume
        // (15 + 5) * 2 = 40 and cut volume 5 * 2 = 10. From the highest point upwards the fill
        // area is the whole 100, although at r = 30 only two samples are strictly below.
        double r, fillArea, cutArea, fillVolume, cutVolume;
    } cases[] = {
        {5, 0, 100, 0, (5 + 15 + 25) * 2.0},   // below the lowest point
        {10, 0, 100, 0, (0 + 10 + 20) * 2.0},  // at the lowest point
        {20, 2, 98, 10 * 2.0, 10 * 2.0},       // a sample exactly at r counts for neither volume
        {25, 4, 96, (15 + 5) * 2.0, 5 * 2.0},  // between
        {30, 100, 0, (20 + 10 + 0) * 2.0, 0},  // at the highest point
        {40, 100, 0, (30 + 20 + 10) * 2.0, 0}, // above
    };
    for (const auto& c : cases) {
        const CutFillAnalysis::Figures f = CutFillAnalysis::compute(s, area, c.r);
        EXPECT_DOUBLE_EQ(f.fillArea, c.fillArea) << c.r;
        EXPECT_DOUBLE_EQ(f.cutArea, c.cutArea) << c.r;
        EXPECT_DOUBLE_EQ(f.fillVolume, c.fillVolume) << c.r;
        EXPECT_DOUBLE_EQ(f.cutVolume, c.cutVolume) << c.r;
    }
    // The grid can count more cells than the region's area: never below zero.
    s.samples.clear();
    // 60 cells of 2 make 120 against an area of 100, so the plain difference would be -20. The
    // lowest and highest points stay at 10 and 30, which keeps r = 25 between them and the area
    // counted by samples.
    for (int i = 0; i < 60; ++i) {
        s.samples << osg::Vec3d(0, 0, 12);
    }
    EXPECT_DOUBLE_EQ(CutFillAnalysis::compute(s, area, 25).cutArea, 0.0);
}

TEST_F(RegionTools, CutFillPlaneFollowsTheReferenceElevation)
{
    CutFillAnalysis cut("cut-fill analysis");
    cut.setHeightQuery(slope);
    cut.init(m_app._mapNode.get(), view.get());
    CutFillForm form(&cut);
    CutFillForm* ui = &form;
    ui->eleSpinBox->setValue(105); // no region: nothing happens
    EXPECT_EQ(cut.planeGeometry(), nullptr);

    cut.mapClick(square());
    // A new region puts the plane at its lowest point, so at first nothing is filled and the whole
    // region is cut.
    EXPECT_DOUBLE_EQ(cut.referenceElevation(), 100.0);
    EXPECT_DOUBLE_EQ(ui->eleSpinBox->value(), 100.0);
    ASSERT_NE(cut.planeGeometry(), nullptr);
    EXPECT_EQ(ui->fillAreasLineEdit->text(), QString("0.0000 m*m"));
    EXPECT_EQ(ui->cutAreasLineEdit->text(), ui->regionAreasLineEdit->text());

    // Taken as a copy before the plane moves, for comparison with the centre afterwards.
    const osg::Vec3d before = cut.wallGeometry()->getBound().center();
    ui->eleSpinBox->setValue(104.5);
    EXPECT_DOUBLE_EQ(cut.referenceElevation(), 104.5);
    // Works out the expected figures from the dialog's own samples, so the checks below are about
    // the texts and not about the sampling.
    const CutFillAnalysis::Figures f =
        CutFillAnalysis::compute(cut.sampling(), ZRCommon::computePolygonArea(square()), 104.5);
    // Volumes are shown divided by 10000. The format ends with a space and the unit begins with
    // one, so the text has two spaces between them.
    EXPECT_EQ(ui->fillAmountLineEdit->text(),
              QString::asprintf("%0.6lf ", f.fillVolume / 10000.0) + QString(" ten thousand ") + QString("m*m*m"));
    EXPECT_EQ(ui->cutAmountLineEdit->text(),
              QString::asprintf("%0.6lf ", f.cutVolume / 10000.0) + QString(" ten thousand ") + QString("m*m*m"));
    EXPECT_GT(f.fillVolume, 0.0);
    EXPECT_GT(f.cutVolume, 0.0);
    // The walls stretch from the lowest point up to the plane.
    cut.wallGeometry()->dirtyBound();
    EXPECT_NE(cut.wallGeometry()->getBound().center(), before);

    ui->okPushButton->click();
    EXPECT_EQ(cut.planeTransform(), nullptr);
    EXPECT_EQ(cut.wallTransform(), nullptr);
    EXPECT_TRUE(view->getEventHandlers().empty());
}

namespace {
// Drives a region tool with picks at window positions (x, y) standing for
// longitude 10 + x / 1000 and latitude 45 + y / 1000.
struct ToolDriver
{
    explicit ToolDriver(RegionMouseHandler* tool) : tool(tool)
    {
        // Replaces the terrain intersection: (10, 10) becomes longitude 10.01, latitude 45.01. The
        // constant height of 7 m lies far below slope's 100 to 110 m, so a result of 7 can be
        // traced to a clicked vertex.
        tool->picker = [](osgGA::GUIActionAdapter&, float x, float y, osg::Vec3d& out) {
            if (x < 0) {
                return false; // off the terrain
            }
            out.set(10.0 + x / 1000.0, 45.0 + y / 1000.0, 7.0);
            return true;
        };
        queue->getCurrentEventState()->setWindowRectangle(0, 0, 100, 100);
    }
    bool send(osgGA::GUIEventAdapter::EventType type, float x, float y)
    {
        // Each event is a fresh copy of the queue's state, so the type, position and button of one
        // do not leak into the next. A move carries no button.
        osg::ref_ptr<osgGA::GUIEventAdapter> ea = new osgGA::GUIEventAdapter(*queue->getCurrentEventState());
        ea->setEventType(type);
        ea->setX(x);
        ea->setY(y);
        ea->setButton(type == osgGA::GUIEventAdapter::MOVE ? 0 : osgGA::GUIEventAdapter::LEFT_MOUSE_BUTTON);
        return tool->handle(*ea, *view);
    }
    void click(float x, float y)
    {
        send(osgGA::GUIEventAdapter::PUSH, x, y);
        send(osgGA::GUIEventAdapter::RELEASE, x, y);
    }
    // Follows the order in which a window system reports a double-click: push, release,
    // double-click, release. The first pair is an ordinary click that adds a point of its own. The
    // result tells whether the double-click event was consumed.
    bool doubleClick(float x, float y)
    {
        click(x, y);
        const bool consumed = send(osgGA::GUIEventAdapter::DOUBLECLICK, x, y);
        send(osgGA::GUIEventAdapter::RELEASE, x, y);
        return consumed;
    }
    // Not owned: the driver is usable as long as the dialog keeps its tool.
    RegionMouseHandler* tool;
    osg::ref_ptr<osgGA::EventQueue> queue = new osgGA::EventQueue;
    osg::ref_ptr<osgViewer::View> view = new osgViewer::View;
};
} // namespace

TEST_F(RegionTools, DrawingToolHandsOverARegionOnADoubleClick)
{
    FloodAnalysis flood("flood analysis");
    flood.setHeightQuery(slope);
    flood.init(m_app._mapNode.get(), view.get());
    auto* tool = static_cast<FloodMouseHandler*>(flood.regionTool());
    ToolDriver drive(tool);

    drive.click(0, 0);
    EXPECT_TRUE(tool->drawing);
    // The move appends a temporary vertex under the mouse, so the outline has two vertices while
    // just one point has been clicked.
    drive.send(osgGA::GUIEventAdapter::MOVE, 5, 0);
    EXPECT_TRUE(tool->rubberBand);
    EXPECT_EQ(tool->feature->getGeometry()->size(), 2u);
    drive.click(10, 0);
    EXPECT_FALSE(tool->rubberBand);
    EXPECT_EQ(tool->feature->getGeometry()->size(), 2u); // the click replaced the moving vertex
    // A drag turns the view and adds nothing; a miss adds nothing.
    drive.send(osgGA::GUIEventAdapter::PUSH, 3, 3);
    drive.send(osgGA::GUIEventAdapter::RELEASE, 8, 9);
    drive.click(-1, 0);
    EXPECT_EQ(tool->points.size(), 2);
    // Two points are stored, the first click of the pair adds the third, and the double-click
    // hands over those three.
    EXPECT_TRUE(drive.doubleClick(10, 10));
    EXPECT_FALSE(tool->drawing);                    // the release after the double-click ends the drawing
    EXPECT_EQ(tool->points.size(), 4);              // the last release adds its point too, after the hand-over
    EXPECT_TRUE(flood.waterTransform() != nullptr); // the three-point region reached the dialog
    EXPECT_EQ(flood.sampling().lowest.z(), 7.0);    // the clicked vertices

    // The next click starts a new region and takes the water off the globe.
    drive.click(2, 2);
    // The water goes at the first click, before there is a new region, and the four old points are
    // dropped for the new one.
    EXPECT_EQ(flood.waterTransform(), nullptr);
    EXPECT_EQ(tool->points.size(), 1);
    // Two points only: nothing is handed over, the drawing still ends.
    EXPECT_TRUE(drive.doubleClick(4, 2));
    EXPECT_FALSE(tool->drawing);
    EXPECT_EQ(flood.waterTransform(), nullptr);
    // A double-click while not drawing is not consumed.
    EXPECT_FALSE(drive.send(osgGA::GUIEventAdapter::DOUBLECLICK, 4, 2));

    // While the water rises the globe is ignored.
    flood.mapClick(square());
    flood.on_startPushButton_clicked();
    drive.click(20, 20);
    EXPECT_FALSE(tool->drawing);
    // Stops the run that the refused click was tested against.
    flood.on_startPushButton_clicked();
}

TEST_F(RegionTools, CutFillToolOutlineIsMoreOpaque)
{
    CutFillAnalysis cut("cut-fill analysis");
    cut.init(m_app._mapNode.get(), view.get());
    FloodAnalysis flood("flood analysis");
    flood.init(m_app._mapNode.get(), view.get());
    const auto fillAlpha = [](RegionMouseHandler* tool) {
        // Reads the opacity from the style of the outline being drawn, which exists as soon as
        // init has made the tool.
        return tool->feature->style()->get<osgEarth::Symbology::PolygonSymbol>()->fill()->color().a();
    };
    EXPECT_FLOAT_EQ(fillAlpha(cut.regionTool()), 0.2f);
    EXPECT_FLOAT_EQ(fillAlpha(flood.regionTool()), 0.1f);
    // Both tools share one view, so adding the flood tool must not have pushed out the
    // cut-and-fill one.
    EXPECT_EQ(handlersOf(view.get(), cut.regionTool()), 1);
}
