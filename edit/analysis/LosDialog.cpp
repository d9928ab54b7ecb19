/*
 * Draws one line-of-sight analysis at a time from terrain points. After init has put the mouse
 * handler on the view, mapClick receives the points: the first builds a group with one node and
 * its editor under the root, later ones move the target or the radius, and the last ends the
 * placement but leaves the drawing up. The control slots change the node already drawn, while
 * mapClick reads the controls for a new one, so settings made beforehand count too. The clicked
 * terrain heights are kept, so that observer and target altitudes can be worked out again from
 * them.
 */
#include "LosDialog.h"

#include "LosMouseHandler.h"
#include "ZRStringUtil.h"
#include "ui_LosDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QRadioButton>
#include <osg/StateSet>
#include <osgDB/Registry>
#include <osgEarth/GeoMath>
#include <osgEarthUtil/LinearLineOfSight>
#include <osgEarthUtil/RadialLineOfSight>
#include <osgViewer/View>

using osgEarth::GeoPoint;
using osgEarth::Util::LinearLineOfSightEditor;
using osgEarth::Util::LinearLineOfSightNode;
using osgEarth::Util::RadialLineOfSightEditor;
using osgEarth::Util::RadialLineOfSightNode;

namespace {
// One question shared by all dialogs, built on first use. While it is empty, pickColor opens the
// normal colour dialog.
LosDialog::ColorQuestion& colorQuestion()
{
    static LosDialog::ColorQuestion question;
    return question;
}
} // namespace

LosDialog::LosDialog(QString title, QWidget* parent) : BaseLayersProperty(parent), ui(new Ui::LosDialog)
{
    ui->setupUi(this); // also connects the on_<object>_<signal> slots
    initTitle();
    titleLabel->setText(title);
    setVerticalLayout(ui->verticalLayout_title, 0, 10, 5);
    resize(350, 361);
    // Mode 0 is point-to-point and mode 1 is radial; it decides which node mapClick builds and
    // which one the slots update.
    mode = 1;
}

LosDialog::~LosDialog()
{
    // The handler keeps a plain pointer to this dialog, so it has to leave the view before the
    // dialog is gone. The view is only observed and may already have been deleted.
    if (view.valid() && handler.valid()) {
        view->removeEventHandler(handler.get());
    }
    removeAnalysis();
    delete ui;
}

QDoubleSpinBox* LosDialog::heightBox() const
{
    return ui->heightSpinBox;
}

QCheckBox* LosDialog::relativeBox() const
{
    return ui->checkBoxRelative;
}

QRadioButton* LosDialog::ptpButton() const
{
    return ui->radioButtonPTP;
}

QRadioButton* LosDialog::radialButton() const
{
    return ui->radioButtonRadial;
}

QDoubleSpinBox* LosDialog::alphaBox() const
{
    return ui->alphaDoubleSpinBox;
}

void LosDialog::setColorQuestion(ColorQuestion question)
{
    colorQuestion() = std::move(question);
}

// With terrain at 500 and a height of 2, the result is 2 when relative and 502 when absolute. The
// caller must set the matching altitude mode on the point.
double LosDialog::observerAltitude(bool relative, double terrain, double height)
{
    return relative ? height : terrain + height;
}

double LosDialog::targetAltitude(bool relative, double terrain)
{
    return relative ? 1.0 : terrain;
}

// Both points must be in degrees, with longitude as x and latitude as y. The distance function
// wants radians, latitude first. A ground distance of 1000 m gives a radius of 1220 m.
double LosDialog::radialRadius(const GeoPoint& center, const GeoPoint& point)
{
    const double d = osgEarth::GeoMath::distance(osg::DegreesToRadians(center.y()), osg::DegreesToRadians(center.x()),
                                                 osg::DegreesToRadians(point.y()), osg::DegreesToRadians(point.x()));
    return d * 1.22;
}

void LosDialog::init(osg::ref_ptr<osgEarth::MapNode> node, osg::ref_ptr<osg::Group> sceneRoot)
{
    // The view is not a parameter: it is looked up in the registry's options under this key.
    // Without options it stays null, and no handler is installed below.
    osgDB::Options* options = osgDB::Registry::instance()->getOptions();
    osgViewer::View* newView =
        options ? static_cast<osgViewer::View*>(const_cast<void*>(options->getPluginData("osgViewer::View"))) : nullptr;
    if (view.valid() && handler.valid()) {
        view->removeEventHandler(handler.get()); // the tool is replaced, never doubled
    }
    handler = nullptr;
    view = newView;
    mapNode = node;
    root = sceneRoot;
    // A placement begun before this call is dropped, so the next point builds a new analysis.
    clickCount = 0;
    if (view.valid() && mapNode.valid()) {
        handler = new LosMouseHandler(this, mapNode);
        view->addEventHandler(handler.get());
    }
    geoSRS = mapNode.valid() && mapNode->getMapSRS() ? mapNode->getMapSRS()->getGeographicSRS() : nullptr;
    removeAnalysis();
    // The alpha of 0.5 set here does not reach the nodes, because toVec takes alpha from the spin
    // box. The button styles below repeat the four colours, with 128 as about half of 255.
    good = QColor::fromRgbF(0, 1, 0, 0.5);
    bad = QColor::fromRgbF(1, 0, 0, 0.5);
    full = QColor::fromRgbF(0, 0, 1, 0.5);
    outline = QColor::fromRgbF(1, 1, 1, 0.5);
    ui->goodColorPushButton->setStyleSheet("background-color: rgba(0, 255, 0,128);");
    ui->badColorPushButton->setStyleSheet("background-color: rgba(255, 0, 0,128);");
    ui->fullColorPushButton->setStyleSheet("background-color: rgba(0, 0, 255,128);");
    ui->outlineColorPushButton->setStyleSheet("background-color: rgba(255, 255, 255,128);");
}

// Clearing the node pointers matters as much as taking the group off the root: the slots test them
// and do nothing while no analysis exists.
void LosDialog::removeAnalysis()
{
    if (group.valid() && root.valid()) {
        root->removeChild(group.get());
    }
    group = nullptr;
    linear = nullptr;
    radial = nullptr;
}

// Converts the point to longitude and latitude when a geographic SRS is known, otherwise keeps its
// own SRS. Only x and y survive from the input; height and altitude mode come from the arguments.
GeoPoint LosDialog::geoAt(const GeoPoint& point, double altitude, bool relative) const
{
    const GeoPoint geo = geoSRS ? GeoPoint(geoSRS, point) : point;
    return GeoPoint(geoSRS ? geoSRS : point.getSRS(), geo.x(), geo.y(), altitude,
                    relative ? osgEarth::ALTMODE_RELATIVE : osgEarth::ALTMODE_ABSOLUTE);
}

// Red, green and blue come from the stored colour but alpha from the spin box, so one transparency
// applies to all the colours.
osg::Vec4f LosDialog::toVec(const QColor& color) const
{
    return osg::Vec4f(color.redF(), color.greenF(), color.blueF(), getAlpha());
}

void LosDialog::mapClick(GeoPoint point, bool last)
{
    const bool relative = ui->checkBoxRelative->isChecked();
    // Zero means that no placement is running, so this point is the observer. The previous result
    // stays on the globe until here.
    if (clickCount == 0) {
        removeAnalysis();
        if (!mapNode.valid() || !root.valid()) {
            // Returns before the count goes up, so the next point is treated as a first one again.
            return;
        }
        group = new osg::Group;
        osg::StateSet* state = group->getOrCreateStateSet();
        // The colours are translucent, so the group is drawn after the opaque scene for blending
        // to show what lies behind it.
        state->setRenderingHint(osg::StateSet::TRANSPARENT_BIN);
        state->setMode(GL_DEPTH_TEST,
                       ui->checkBoxDepthTest->isChecked() ? osg::StateAttribute::ON : osg::StateAttribute::OFF);
        root->addChild(group.get());
        // Kept apart from the observer's altitude, so that later changes of the height or relative
        // box start from the terrain itself.
        startTerrain = point.z();
        start = geoAt(point, observerAltitude(relative, point.z(), ui->heightSpinBox->value()), relative);
        if (mode == 0) {
            // Start and end are the same point at first; the line gets its length when the next
            // point arrives.
            linear = new LinearLineOfSightNode(mapNode.get(), start, start);
            linear->setGoodColor(toVec(good));
            linear->setBadColor(toVec(bad));
            group->addChild(linear.get());
            group->addChild(new LinearLineOfSightEditor(linear.get()));
        } else {
            radial = new RadialLineOfSightNode(mapNode.get());
            radial->setGoodColor(toVec(good));
            radial->setBadColor(toVec(bad));
            radial->setFillColor(toVec(full));
            radial->setOutlineColor(toVec(outline));
            radial->setFill(ui->fillCheckBox->isChecked());
            radial->setCenter(start);
            radial->setRoll(ui->rollSpinBox->value());
            radial->setPitch(ui->pitchSpinBox->value());
            radial->setHeading(ui->headingDoubleSpinBox->value());
            radial->setNumSpokes(static_cast<int>(ui->doubleSpinBoxSpokes->value()));
            // The radius stays zero until a second point gives a distance from the centre.
            radial->setRadius(0);
            group->addChild(radial.get());
            group->addChild(new RadialLineOfSightEditor(radial.get()));
        }
    } else {
        if (mode == 0 && linear.valid()) {
            endTerrain = point.z();
            end = geoAt(point, targetAltitude(relative, point.z()), relative);
            linear->setEnd(end);
        } else if (mode == 1 && radial.valid()) {
            // Both points go through geoAt because radialRadius needs degrees; their altitude
            // plays no part in the distance, so 0 is passed.
            radial->setRadius(radialRadius(geoAt(start, 0, true), geoAt(point, 0, true)));
        }
    }
    // Mouse moves count as well, so the value only tells a first point from a later one. The last
    // point sets it back to 0, which makes the next click start a new analysis.
    clickCount = last ? 0 : clickCount + 1;
}

// Resets the handler and the click count together; if only one were reset, the handler could send
// a second point that the dialog takes for a first. The present drawing stays until the next first
// point replaces it.
void LosDialog::restartPlacement(int newMode)
{
    if (handler.valid()) {
        handler->reset();
    }
    clickCount = 0;
    mode = newMode;
    const bool radialControls = newMode == 1;
    ui->fillCheckBox->setEnabled(radialControls);
    ui->rollSpinBox->setEnabled(radialControls);
    ui->pitchSpinBox->setEnabled(radialControls);
    ui->doubleSpinBoxSpokes->setEnabled(radialControls);
}

void LosDialog::on_radioButtonPTP_clicked()
{
    restartPlacement(0);
}

void LosDialog::on_radioButtonRadial_clicked()
{
    restartPlacement(1);
}

void LosDialog::on_doubleSpinBoxSpokes_valueChanged(double v)
{
    if (mode == 1 && radial.valid()) {
        radial->setNumSpokes(static_cast<int>(v));
    }
}

// T is deduced from both the setter and the value, so their types must match exactly. Without a
// radial node the value is not lost, since mapClick reads the controls when it builds one.
template <class T>
void LosDialog::setOnRadial(void (RadialLineOfSightNode::*set)(T), T value)
{
    if (radial.valid()) {
        (radial.get()->*set)(value);
    }
}

void LosDialog::on_headingDoubleSpinBox_valueChanged(double v)
{
    setOnRadial(&RadialLineOfSightNode::setHeading, v);
}

void LosDialog::on_pitchSpinBox_valueChanged(double v)
{
    setOnRadial(&RadialLineOfSightNode::setPitch, v);
}

void LosDialog::on_rollSpinBox_valueChanged(double v)
{
    setOnRadial(&RadialLineOfSightNode::setRoll, v);
}

void LosDialog::on_fillCheckBox_clicked(bool checked)
{
    setOnRadial(&RadialLineOfSightNode::setFill, checked);
}

// With the test off, the analysis also shows through terrain that lies in front of it.
void LosDialog::on_checkBoxDepthTest_clicked(bool checked)
{
    if (group.valid()) {
        group->getOrCreateStateSet()->setMode(GL_DEPTH_TEST,
                                              checked ? osg::StateAttribute::ON : osg::StateAttribute::OFF);
    }
}

// Only a radial analysis follows the box while it changes; a line takes the height when it is
// placed or when the relative box is clicked.
void LosDialog::on_heightSpinBox_valueChanged(double v)
{
    if (!radial.valid()) {
        return;
    }
    // Absolute: above the clicked terrain, not above the old observer height.
    GeoPoint center = start;
    center.alt() = ui->checkBoxRelative->isChecked() ? v : startTerrain + v;
    radial->setCenter(center);
}

// With the observer's terrain at 500, the target's at 480 and a height of 2, relative gives 2 and
// 1, absolute 502 and 480. The positions are read back from the nodes, because their editors may
// have moved them.
void LosDialog::on_checkBoxRelative_clicked(bool checked)
{
    const osgEarth::AltitudeMode altMode = checked ? osgEarth::ALTMODE_RELATIVE : osgEarth::ALTMODE_ABSOLUTE;
    const double height = ui->heightSpinBox->value();
    // Both altitudes come from the clicked terrain heights, so switching back
    // and forth never stacks one height on another.
    if (mode == 0 && linear.valid()) {
        GeoPoint a = linear->getStart();
        GeoPoint b = linear->getEnd();
        a.altitudeMode() = altMode;
        b.altitudeMode() = altMode;
        a.alt() = observerAltitude(checked, startTerrain, height);
        b.alt() = targetAltitude(checked, endTerrain);
        linear->setStart(a);
        linear->setEnd(b);
    } else if (mode == 1 && radial.valid()) {
        GeoPoint c = radial->getCenter();
        c.altitudeMode() = altMode;
        c.alt() = observerAltitude(checked, startTerrain, height);
        radial->setCenter(c);
    }
}

void LosDialog::setButtonAlpha(QPushButton* button, QColor color)
{
    button->setStyleSheet(QString("background-color: rgba(%1, %2, %3,%4);")
                              .arg(color.red())
                              .arg(color.green())
                              .arg(color.blue())
                              .arg(color.alpha()));
}

float LosDialog::getAlpha() const
{
    return static_cast<float>(ui->alphaDoubleSpinBox->value());
}

// Truncates instead of rounding: 0.5 gives 127.5 and so 127.
int LosDialog::getAlphaInt() const
{
    return static_cast<int>(ui->alphaDoubleSpinBox->value() * 255);
}

// Without a node for the present mode nothing is drawn anew; the stored colours then wait for
// mapClick to use them.
void LosDialog::applyColors()
{
    if (mode == 1 && radial.valid()) {
        radial->setGoodColor(toVec(good));
        radial->setBadColor(toVec(bad));
        radial->setFillColor(toVec(full));
        radial->setOutlineColor(toVec(outline));
    } else if (mode == 0 && linear.valid()) {
        linear->setGoodColor(toVec(good));
        linear->setBadColor(toVec(bad));
    }
}

// The stored argument refers to one of the four colour members, so the choice also holds for later
// analyses. Any alpha in the chosen colour is ignored by toVec.
void LosDialog::pickColor(QColor& stored, QPushButton* button)
{
    QColor chosen = colorQuestion() ? colorQuestion()() : QColorDialog::getColor(Qt::white, nullptr, QString());
    if (!chosen.isValid()) {
        chosen = QColor(0, 0, 0); // a cancelled question reads as black
    }
    button->setStyleSheet(
        QString("background-color: rgba(%1, %2, %3,128);").arg(chosen.red()).arg(chosen.green()).arg(chosen.blue()));
    stored = chosen;
    applyColors();
}

void LosDialog::on_goodColorPushButton_clicked()
{
    pickColor(good, ui->goodColorPushButton);
}
void LosDialog::on_badColorPushButton_clicked()
{
    pickColor(bad, ui->badColorPushButton);
}
void LosDialog::on_fullColorPushButton_clicked()
{
    pickColor(full, ui->fullColorPushButton);
}
void LosDialog::on_outlineColorPushButton_clicked()
{
    pickColor(outline, ui->outlineColorPushButton);
}

void LosDialog::on_alphaDoubleSpinBox_valueChanged(double a)
{
    // Pointers to the members, so that the loop changes the stored colours themselves and not
    // copies.
    const std::pair<QColor*, QPushButton*> all[] = {{&good, ui->goodColorPushButton},
                                                    {&bad, ui->badColorPushButton},
                                                    {&full, ui->fullColorPushButton},
                                                    {&outline, ui->outlineColorPushButton}};
    for (const auto& c : all) {
        c.first->setAlphaF(a);
        setButtonAlpha(c.second, *c.first);
    }
    // The spin box already holds the new value when this signal arrives, so toVec picks it up
    // here.
    applyColors();
}

void LosDialog::on_pushButtonOK_clicked()
{
    // Closing runs closeEvent, which takes the drawing and the handler away.
    close();
}

void LosDialog::closeEvent(QCloseEvent* event)
{
    removeAnalysis();
    // A closed dialog must not go on receiving clicks. Only init adds a handler again, so it has
    // to run before the tool is used once more.
    if (view.valid() && handler.valid()) {
        view->removeEventHandler(handler.get());
    }
    ZRStringUtil::setCurID(0);
    BaseLayersProperty::closeEvent(event);
}
