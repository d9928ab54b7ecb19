/*
 * Turns a list of longitude/latitude/height points into a looping model flight in the osg scene.
 * Generate works from the points given to the constructor and stores heights, times and directions
 * in pathPoints, times and headingPitch, which run parallel by point index. OK refuses to run
 * before that, then builds the animated transform, key handler, ribbon and tracking camera from
 * the stored arrays. clearNode takes the previous flight out of the scene before each rebuild.
 */
#include "FlightDlg.h"

#include "ColouredRibbonEffect.h"
#include "KeyboardEventHandler.h"
#include "PluginData.h"
#include "ZRCommon.h"
#include "ui_FlightDlg.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QStandardItemModel>
#include <osgDB/ReadFile>
#include <osgDB/Registry>
#include <osgEarth/GeoMath>
#include <osgEarth/GeoPoint>
#include <osgEarth/Registry>
#include <osgGA/NodeTrackerManipulator>
#include <osgViewer/View>

namespace {
// Great-circle length in metres between two points held as x = longitude, y = latitude in degrees;
// GeoMath wants latitude first and radians. Height is left out.
double legLength(const osg::Vec3d& a, const osg::Vec3d& b)
{
    return osgEarth::GeoMath::distance(osg::DegreesToRadians(a.y()), osg::DegreesToRadians(a.x()),
                                       osg::DegreesToRadians(b.y()), osg::DegreesToRadians(b.x()), 6378137.0);
}
} // namespace

FlightDlg::FlightDlg(osg::ref_ptr<osg::Group> r, std::vector<osg::Vec3d> p, QWidget* parent)
    : BaseDialog(parent), ui(new Ui::FlightDlg), points(p), pathPoints(p), root(r)
{
    view = PluginData::get<osgViewer::View>(PluginData::View3d);
    ui->setupUi(this);
    pointCount = int(points.size());
    addTitleRow(tr("Flight"), ui->verticalLayout, 10, 5);
    pointModel = createMailModel(this);
    ui->treeViewPoint->setModel(pointModel);
    ui->lineEditPath->setText("model_flight/J10.ive");
    setEnabled(false, false);
    initFlight();
}

FlightDlg::~FlightDlg()
{
    delete ui;
}

QStandardItemModel* FlightDlg::createMailModel(QObject* parent)
{
    auto* model = new QStandardItemModel(0, 7, parent);
    const char* const headers[] = {"ID", "X", "Y", "Z", "Time", "Heading", "Pitch"};
    for (int c = 0; c < 7; ++c) {
        model->setHeaderData(c, Qt::Horizontal, tr(headers[c]));
    }
    return model;
}

// Inserts at the top, so callers add the points from last to first to get point 0 into the first
// row.
void FlightDlg::addMail(QStandardItemModel* model, int id, osg::Vec3d point)
{
    model->insertRow(0);
    model->setData(model->index(0, 0), id, Qt::EditRole);
    model->setData(model->index(0, 1), point.x(), Qt::EditRole);
    model->setData(model->index(0, 2), point.y(), Qt::EditRole);
}

void FlightDlg::addMail(QStandardItemModel* model, int id, osg::Vec3d point, double time, osg::Vec2d hp)
{
    addMail(model, id, point);
    model->setData(model->index(0, 3), point.z(), Qt::EditRole);
    model->setData(model->index(0, 4), time, Qt::EditRole);
    model->setData(model->index(0, 5), hp.x(), Qt::EditRole);
    model->setData(model->index(0, 6), hp.y(), Qt::EditRole);
}

void FlightDlg::initFlight()
{
    for (int i = pointCount - 1; i >= 0; --i) {
        addMail(pointModel, i, points[size_t(i)]);
    }
}

// Starts again from the untouched input, so repeated Generate clicks do not stack the height: with
// an offset of 100, a point at 50 gives 150 each time, not 250 the second time.
void FlightDlg::initListVec3dEnd()
{
    pathPoints = points;
}

void FlightDlg::removeItemModel()
{
    for (int row = pointModel->rowCount() - 1; row >= 0; --row) {
        pointModel->removeRow(row);
    }
}

// Hides QWidget::setEnabled within this class: it switches the two direction boxes, not the
// dialog.
void FlightDlg::setEnabled(bool enabled, bool)
{
    ui->doubleSpinBoxPitch->setEnabled(enabled);
    ui->doubleSpinBoxHeading->setEnabled(enabled);
}

void FlightDlg::on_radioButton_clicked()
{
    headingMode = 0;
    setEnabled(false, false);
}

void FlightDlg::on_radioButton_2_clicked()
{
    headingMode = 1;
    setEnabled(true, true);
}

void FlightDlg::on_pushButtonChoose_clicked()
{
    ui->lineEditPath->setText(QFileDialog::getOpenFileName(
        this, tr("Choose Model"), QCoreApplication::applicationDirPath(), tr("model files (*.*)")));
}

// Two passes: the first sums the route, the second hands out each point's share. Legs of 30 km and
// 10 km with a total of 100 give 0, 75 and 100. An empty list gives an empty result, a single
// point just 0.
QList<double> FlightDlg::flightTimes(const std::vector<osg::Vec3d>& pts, double total)
{
    QList<double> out;
    if (pts.empty()) {
        return out;
    }
    double length = 0.0;
    for (size_t i = 1; i < pts.size(); ++i) {
        length += legLength(pts[i - 1], pts[i]);
    }
    const size_t last = pts.size() - 1;
    double flown = 0.0;
    for (size_t i = 0; i < pts.size(); ++i) {
        if (i > 0) {
            flown += legLength(pts[i - 1], pts[i]);
        }
        if (i == 0) {
            out << 0.0;
        } else if (i == last) {
            // Set directly instead of computed, so rounding in the sums cannot shift the end of
            // the flight.
            out << total;
        } else if (length > 0.0) {
            out << total * flown / length;
        } else {
            out << total * double(i) / double(last); // all points coincide
        }
    }
    return out;
}

void FlightDlg::getTimes()
{
    times = flightTimes(points, ui->doubleSpinBoxSeconds->value());
}

// Leaves one heading/pitch pair per point, in degrees, matching times by index. Along the route
// each point faces the next with pitch 0; the last point has no next one and keeps the heading of
// the final leg, so of three points the second and third share a heading.
void FlightDlg::getHP()
{
    headingPitch.clear();
    const int n = int(points.size());
    if (headingMode == 1) {
        for (int i = 0; i < n; ++i) {
            headingPitch << osg::Vec2d(ui->doubleSpinBoxHeading->value(), ui->doubleSpinBoxPitch->value());
        }
        return;
    }
    double heading = 0.0; // a single point has no leg: heading 0
    for (int i = 0; i + 1 < n; ++i) {
        heading = ZRCommon::getHeading(points[i].x(), points[i].y(), points[i + 1].x(), points[i + 1].y());
        headingPitch << osg::Vec2d(heading, 0.0);
    }
    if (n > 0) {
        headingPitch << osg::Vec2d(heading, 0.0);
    }
}

void FlightDlg::on_pushButtonGenerate_clicked()
{
    removeItemModel();
    initListVec3dEnd();
    if (points.empty()) {
        return; // nothing to generate: OK keeps warning
    }
    const int mode = ui->comboBoxMode->currentIndex();
    const double metres = ui->doubleSpinBoxMeters->value();
    getTimes();
    getHP();
    for (osg::Vec3d& p : pathPoints) {
        // Mode 0 replaces the height, any other mode adds to it: with 1000 metres, a point at 200
        // becomes 1000 or 1200.
        p.z() = mode == 0 ? metres : p.z() + metres;
    }
    for (int i = pointCount - 1; i >= 0; --i) {
        addMail(pointModel, i, pathPoints[size_t(i)], times[i], headingPitch[i]);
    }
    generated = true;
}

// Leaves pathPoints, times and headingPitch with their old values; resetting generated is what
// keeps OK from using them. A fly-through already in the scene keeps running.
void FlightDlg::on_pushButtonClear_clicked()
{
    removeItemModel();
    initFlight();
    generated = false;
}

// A file that cannot be read yields an empty node, so the code in OK does not have to deal with a
// null model.
osg::ref_ptr<osg::Node> FlightDlg::createSceneGraph()
{
    osg::ref_ptr<osg::Node> node =
        osgDB::readRefNodeFile(ui->lineEditPath->text().toStdString(), osgDB::Registry::instance()->getOptions());
    return node.valid() ? node : osg::ref_ptr<osg::Node>(new osg::Node);
}

void FlightDlg::setNodeTransparency(osg::Node* node)
{
    osg::StateSet* ss = node->getOrCreateStateSet();
    ss->setMode(GL_LIGHTING, osg::StateAttribute::OFF | osg::StateAttribute::OVERRIDE);
    ss->setMode(GL_BLEND, osg::StateAttribute::ON);
    ss->setMode(GL_DEPTH_TEST, osg::StateAttribute::ON);
    ss->setMode(GL_RESCALE_NORMAL, osg::StateAttribute::ON | osg::StateAttribute::OVERRIDE);
}

// Converts the parallel arrays to timed control points in world coordinates, stopping at the
// shortest of the three. The path is keyed by time, so points sharing a time leave just the last
// one.
osg::ref_ptr<osg::AnimationPathCallback> FlightDlg::createAnimationPathCallback(std::vector<osg::Vec3d> pts,
                                                                                QList<double> t, QList<osg::Vec2d> hp)
{
    osg::ref_ptr<osg::AnimationPath> path = new osg::AnimationPath;
    path->setLoopMode(osg::AnimationPath::LOOP);
    const osgEarth::SpatialReference* srs = osgEarth::Registry::instance()->getGlobalGeodeticProfile()->getSRS();
    for (size_t i = 0; i < pts.size() && int(i) < t.size() && int(i) < hp.size(); ++i) {
        const osgEarth::GeoPoint point(srs, pts[i].x(), pts[i].y(), pts[i].z(), osgEarth::ALTMODE_ABSOLUTE);
        osg::Matrixd local;
        point.createLocalToWorld(local);
        // Pitch about Y, then heading about Z, before the local frame.
        const osg::Quat turn(0.0, osg::X_AXIS, osg::DegreesToRadians(hp[int(i)].y()), osg::Y_AXIS,
                             osg::DegreesToRadians(hp[int(i)].x()), osg::Z_AXIS);
        // osg multiplies row vectors, so the left factor applies first: the model turns in its
        // local east-north-up frame, and local then carries that into world axes.
        const osg::Quat q = (osg::Matrixd::rotate(turn) * local).getRotate();
        path->insert(t[int(i)], osg::AnimationPath::ControlPoint(local.getTrans(), q, osg::Vec3d(1, 1, 1)));
    }
    return new osg::AnimationPathCallback(path.get());
}

void FlightDlg::clearNode()
{
    if (root.valid()) {
        if (transform.valid()) {
            root->removeChild(transform.get());
        }
        if (ribbon.valid()) {
            root->removeChild(ribbon.get());
        }
    }
    if (view && keyHandler.valid()) {
        view->removeEventHandler(keyHandler.get());
    }
    transform = nullptr;
    ribbon = nullptr;
    keyHandler = nullptr;
    frames.clear();
}

// Uses the arrays stored by the last Generate, so later changes to the height, duration or
// direction boxes do not count until Generate runs again; the model path, however, is read here.
void FlightDlg::on_pushButtonOK_clicked()
{
    if (!generated) {
        QMessageBox::warning(this, tr("Warning"), tr("Please chick a Generate Fly-through Data!"), QMessageBox::Ok);
        return;
    }
    // A second OK replaces the first fly-through.
    clearNode();
    osg::ref_ptr<osg::Node> model = createSceneGraph();
    setNodeTransparency(model.get());
    transform = new osg::MatrixTransform;
    osg::ref_ptr<osg::AnimationPathCallback> callback = createAnimationPathCallback(pathPoints, times, headingPitch);
    transform->addUpdateCallback(callback.get());
    keyHandler = new KeyboardEventHandler;
    keyHandler->registerAnimationPathCallback(callback.get());
    if (view) {
        view->addEventHandler(keyHandler.get());
    }
    frames.watch(callback.get());
    transform->addChild(model.get());
    if (root.valid()) {
        root->addChild(transform.get());
    }
    ribbon = new ColouredRibbonEffect(transform.get());
    ribbon->creat();
    if (root.valid()) {
        root->addChild(ribbon.get());
    }
    if (view) {
        const double r = model->getBound().radius();
        osg::ref_ptr<osgGA::NodeTrackerManipulator> tracker = new osgGA::NodeTrackerManipulator(5);
        // The camera starts two model radii away along -Y. Automatic home computation is switched
        // off next, or the tracker would replace this position with its own.
        tracker->setHomePosition(osg::Vec3d(0, -2 * r, 0), osg::Vec3d(), osg::Vec3d(0, 0, 1));
        tracker->setAutoComputeHomePosition(false);
        tracker->setTrackerMode(osgGA::NodeTrackerManipulator::NODE_CENTER_AND_ROTATION);
        tracker->setRotationMode(osgGA::NodeTrackerManipulator::TRACKBALL);
        // The tracker finds the model through its parents, so the model has to hang under
        // transform, and transform under root, before this call.
        tracker->setTrackNode(model.get());
        view->setCameraManipulator(tracker.get(), true);
    }
    close();
}

void FlightDlg::on_pushButtonCancel_clicked()
{
    close();
}
