/*
 * Turns a drawn region into a reference plane, walls and cut-and-fill readouts. mapClick takes the
 * region, uses its lowest elevation as the first reference and draws both shapes; later changes of
 * the elevation box only replace their vertices. Both routes go through getGroundList, which also
 * refreshes the readouts from sampled, regionArea and reference, so these three must be current
 * before the walls are built.
 */
#include "CutFillAnalysis.h"

#include "CutFillMouseHandler.h"
#include "ZRCommon.h"
#include "ZRStringUtil.h"
#include "ui_CutFillAnalysis.h"

#include <QCloseEvent>
#include <osg/BlendColor>
#include <osg/BlendFunc>
#include <osg/Geode>

CutFillAnalysis::CutFillAnalysis(QString title, QWidget* parent)
    : RegionAnalysisDialog(parent), ui(new Ui::CutFillAnalysis)
{
    ui->setupUi(this);
    addTitleRow(title, ui->verticalLayout_title, 10, 5);
}

CutFillAnalysis::~CutFillAnalysis()
{
    // The dialog can be destroyed without a close event, so the cleanup of closeEvent is repeated
    // here and has to bear running twice. ui goes last, after the steps that may still need the
    // form.
    removeTool();
    removeCutFillGeode();
    ZRStringUtil::setCurID(0);
    delete ui;
}

void CutFillAnalysis::init(osgEarth::MapNode* node, osgViewer::View* newView)
{
    bindTool(node, newView, node ? new CutFillMouseHandler(this, node) : nullptr);
}

void CutFillAnalysis::closeEvent(QCloseEvent* event)
{
    removeTool();
    removeCutFillGeode();
    ZRStringUtil::setCurID(0);
    RegionAnalysisDialog::closeEvent(event);
}

void CutFillAnalysis::on_okPushButton_clicked()
{
    close();
}

void CutFillAnalysis::removeCutFillGeode()
{
    removeResultNodes();
    baseOutline.clear();
}

osg::Vec3Array* CutFillAnalysis::getXYZList(QList<osg::Vec3d> points)
{
    osg::Vec3d origin;
    return localVertices(points, surfaceMT.get(), origin);
}

osg::Vec3Array* CutFillAnalysis::getGroundList(QList<osg::Vec3d> points, double rise)
{
    osg::Vec3d origin;
    osg::Vec3Array* vertices = localVertices(RegionSampling::getGroundList(points, rise), wallMT.get(), origin);
    computerArea();
    computerCutFill();
    return vertices;
}

void CutFillAnalysis::mapClick(QList<osg::Vec3d> points)
{
    if (points.size() < 3) {
        return;
    }
    region = points;
    osg::Vec3d highest, lowest;
    getRegionMaxAndMin(highest, lowest, region);
    ui->hightestPointLineEdit->setText(pointText(highest));
    ui->lowestPointLineEdit->setText(pointText(lowest));
    regionArea = ZRCommon::computePolygonArea(region);
    ui->regionAreasLineEdit->setText(areaText(regionArea));
    // The outline at the lowest elevation stays fixed as the foot of the walls; later elevations
    // reach them as a rise above it.
    baseOutline = outlineAt(lowest.z());
    reference = lowest.z();
    {
        // The plane and walls do not exist yet; the box only shows the value.
        const QSignalBlocker blocker(ui->eleSpinBox);
        ui->eleSpinBox->setValue(reference);
    }
    // Reading the value back keeps the plane and the figures equal to what the box shows: a lowest
    // elevation of 12.34567 becomes 12.346, so the walls start with a rise of 0.00033.
    reference = ui->eleSpinBox->value(); // the box keeps 3 decimals
    drawCutFill(baseOutline);
    drawCutFillGround(baseOutline);
}

void CutFillAnalysis::initCutFillVal()
{
    if (!region.isEmpty()) {
        reference = sampled.lowest.z();
        ui->eleSpinBox->setValue(reference);
    }
}

// Each sample stands for one cell of cellArea. With samples at 10, 14 and 20, cells of 4, a region
// area of 12 and r = 14, the fill volume is (14 - 10) * 4 = 16, the cut volume (20 - 14) * 4 = 24,
// the fill area 4 and the cut area 12 - 4 = 8.
CutFillAnalysis::Figures CutFillAnalysis::compute(const RegionSampling::Result& s, double area, double r)
{
    Figures f;
    const double H = s.highest.z();
    const double L = s.lowest.z();
    const double c = s.cellArea;
    // At or above the highest sample the whole region is fill, taken from the polygon area and not
    // from a cell count. A flat region with r at its own height lands here too, with both volumes
    // 0.
    if (r >= H) {
        f.fillArea = area;
        for (const osg::Vec3d& p : s.samples) {
            f.fillVolume += (r - p.z()) * c;
        }
    } else if (r <= L) {
        // fillArea stays 0 here, so the subtraction at the end gives the whole region to the cut.
        for (const osg::Vec3d& p : s.samples) {
            f.cutVolume += (p.z() - r) * c;
        }
    } else {
        int below = 0;
        for (const osg::Vec3d& p : s.samples) {
            if (p.z() < r) {
                ++below;
                f.fillVolume += (r - p.z()) * c;
            } else if (p.z() > r) {
                f.cutVolume += (p.z() - r) * c;
            }
        }
        f.fillArea = below * c;
    }
    // The grid's cells need not add up to the region's area: the cut area
    // never shows below zero.
    f.cutArea = std::max(0.0, area - f.fillArea);
    return f;
}

void CutFillAnalysis::computerArea()
{
    const Figures f = compute(sampled, regionArea, reference);
    ui->fillAreasLineEdit->setText(areaText(f.fillArea));
    ui->cutAreasLineEdit->setText(areaText(f.cutArea));
}

void CutFillAnalysis::computerCutFill()
{
    const Figures f = compute(sampled, regionArea, reference);
    // Converts cubic metres to units of ten thousand: 25000 is shown as 2.500000.
    const auto volumeText = [this](double v) {
        return QString::asprintf("%0.6lf ", v / 10000.0) + tr(" ten thousand ") + tr("m*m*m");
    };
    ui->fillAmountLineEdit->setText(volumeText(f.fillVolume));
    ui->cutAmountLineEdit->setText(volumeText(f.cutVolume));
}

void CutFillAnalysis::drawCutFill(QList<osg::Vec3d> outline)
{
    osg::Geode* geode = freshGeode(surfaceMT);
    surfaceGeom = RegionSampling::createSurface(getXYZList(outline));
    auto* colors = new osg::Vec4Array;
    colors->push_back(osg::Vec4(0.5f, 0.5f, 0.f, 0.3f));
    surfaceGeom->setColorArray(colors, osg::Array::BIND_OVERALL);
    osg::StateSet* ss = surfaceGeom->getOrCreateStateSet();
    ss->setMode(GL_LIGHTING, osg::StateAttribute::OFF | osg::StateAttribute::PROTECTED);
    ss->setMode(GL_BLEND, osg::StateAttribute::ON);
    ss->setMode(GL_DEPTH_TEST, osg::StateAttribute::ON);
    // The transparent bin is drawn after the opaque one, so the terrain is already there to blend
    // with.
    ss->setRenderingHint(osg::StateSet::TRANSPARENT_BIN);
    ss->setMode(GL_LINE_SMOOTH, osg::StateAttribute::ON);
    ss->setMode(GL_POINT_SMOOTH, osg::StateAttribute::ON);
    // The blend weight is this constant alpha, not the alpha of the vertex colour: a red of 0.5
    // over ground with 0.9 gives 0.7.
    ss->setAttributeAndModes(new osg::BlendColor(osg::Vec4(1.f, 1.f, 1.f, 0.5f)), osg::StateAttribute::ON);
    ss->setAttributeAndModes(
        new osg::BlendFunc(osg::BlendFunc::CONSTANT_ALPHA, osg::BlendFunc::ONE_MINUS_CONSTANT_ALPHA,
                           osg::BlendFunc::CONSTANT_ALPHA, osg::BlendFunc::ONE_MINUS_CONSTANT_ALPHA),
        osg::StateAttribute::ON);
    geode->addDrawable(surfaceGeom.get());
}

void CutFillAnalysis::drawCutFillGround(QList<osg::Vec3d> outline)
{
    drawWalls(getGroundList(outline, reference - sampled.lowest.z()));
}

void CutFillAnalysis::on_eleSpinBox_valueChanged(double x)
{
    // The box can change before a region is drawn; there is nothing to move or compute then.
    if (region.size() <= 2) {
        return;
    }
    // Must precede the wall update, since getGroundList computes the readouts from reference.
    reference = x;
    if (surfaceGeom.valid()) {
        setVertices(surfaceGeom.get(), getXYZList(outlineAt(x)));
    }
    if (wallGeom.valid()) {
        setVertices(wallGeom.get(), getGroundList(baseOutline, x - sampled.lowest.z()));
    }
}
