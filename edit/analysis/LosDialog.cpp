#include "LosDialog.h"

#include "LosMouseHandler.h"
#include "ZRStringUtil.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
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
LosDialog::ColorQuestion& colorQuestion()
{
    static LosDialog::ColorQuestion question;
    return question;
}

QDoubleSpinBox* spinBox(const char* name, double minimum, double maximum, double value, QWidget* parent)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(name);
    box->setRange(minimum, maximum);
    box->setValue(value);
    return box;
}

QPushButton* colorButton(const char* name, QWidget* parent)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}
} // namespace

LosDialog::LosDialog(QString title, QWidget* parent) : BaseLayersProperty(parent)
{
    setObjectName("LosDialog");
    auto* outer = new QVBoxLayout(this);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    auto* column = new QVBoxLayout;
    column->setObjectName("verticalLayout_title");
    column->setSpacing(12);
    outer->addLayout(column);

    auto* modes = new QGroupBox(tr("Choose mode"), this);
    auto* modeRow = new QHBoxLayout(modes);
    radioButtonRadial = new QRadioButton(tr("Radial"), modes);
    radioButtonRadial->setObjectName("radioButtonRadial");
    radioButtonRadial->setChecked(true);
    radioButtonPTP = new QRadioButton(tr("Point-to-point"), modes);
    radioButtonPTP->setObjectName("radioButtonPTP");
    modeRow->addWidget(radioButtonRadial);
    modeRow->addWidget(radioButtonPTP);
    column->addWidget(modes);

    auto* angles = new QGridLayout;
    doubleSpinBoxSpokes = spinBox("doubleSpinBoxSpokes", 3, 10000, 100, this);
    doubleSpinBoxSpokes->setDecimals(0);
    headingDoubleSpinBox = spinBox("headingDoubleSpinBox", -180, 180, 0, this);
    rollSpinBox = spinBox("rollSpinBox", -90, 90, 0, this);
    pitchSpinBox = spinBox("pitchSpinBox", -90, 90, 0, this);
    angles->addWidget(new QLabel(tr("Spokes"), this), 0, 0);
    angles->addWidget(doubleSpinBoxSpokes, 0, 1);
    angles->addWidget(new QLabel(tr("Heading"), this), 0, 2);
    angles->addWidget(headingDoubleSpinBox, 0, 3);
    angles->addWidget(new QLabel(tr("Roll"), this), 1, 0);
    angles->addWidget(rollSpinBox, 1, 1);
    angles->addWidget(new QLabel(tr("Pitch"), this), 1, 2);
    angles->addWidget(pitchSpinBox, 1, 3);
    column->addLayout(angles);

    auto* heightRow = new QHBoxLayout;
    checkBoxRelative = new QCheckBox(tr("Relative"), this);
    checkBoxRelative->setObjectName("checkBoxRelative");
    checkBoxRelative->setChecked(true);
    heightSpinBox = spinBox("heightSpinBox", 0.01, 99999, 1.8, this);
    heightRow->addWidget(checkBoxRelative);
    heightRow->addWidget(new QLabel(tr("Height"), this));
    heightRow->addWidget(heightSpinBox);
    column->addLayout(heightRow);

    goodColorPushButton = colorButton("goodColorPushButton", this);
    badColorPushButton = colorButton("badColorPushButton", this);
    fullColorPushButton = colorButton("fullColorPushButton", this);
    outlineColorPushButton = colorButton("outlineColorPushButton", this);
    auto* colors = new QGridLayout;
    colors->addWidget(new QLabel(tr("GoodColor"), this), 0, 0);
    colors->addWidget(goodColorPushButton, 0, 1);
    colors->addWidget(new QLabel(tr("BadColor"), this), 0, 2);
    colors->addWidget(badColorPushButton, 0, 3);
    colors->addWidget(new QLabel(tr("FullColor"), this), 1, 0);
    colors->addWidget(fullColorPushButton, 1, 1);
    colors->addWidget(new QLabel(tr("OutlineColor"), this), 1, 2);
    colors->addWidget(outlineColorPushButton, 1, 3);
    column->addLayout(colors);

    auto* alphaRow = new QHBoxLayout;
    alphaDoubleSpinBox = spinBox("alphaDoubleSpinBox", 0, 1, 0.5, this);
    alphaDoubleSpinBox->setSingleStep(0.1);
    alphaRow->addWidget(new QLabel(tr("Alpha"), this));
    alphaRow->addWidget(alphaDoubleSpinBox);
    column->addLayout(alphaRow);

    auto* checks = new QHBoxLayout;
    fillCheckBox = new QCheckBox(tr("Fill"), this);
    fillCheckBox->setObjectName("fillCheckBox");
    checkBoxDepthTest = new QCheckBox(tr("Enable depth test"), this);
    checkBoxDepthTest->setObjectName("checkBoxDepthTest");
    checks->addWidget(fillCheckBox);
    checks->addWidget(checkBoxDepthTest);
    column->addLayout(checks);

    auto* okRow = new QHBoxLayout;
    okRow->addStretch();
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName("pushButtonOK");
    okRow->addWidget(ok);
    column->addLayout(okRow);

    QMetaObject::connectSlotsByName(this);
    initTitle();
    titleLabel->setText(title);
    setVerticalLayout(column, 0, 10, 5);
    resize(350, 361);
    mode = 1;
}

LosDialog::~LosDialog()
{
    if (view.valid() && handler.valid()) {
        view->removeEventHandler(handler.get());
    }
    removeAnalysis();
}

void LosDialog::setColorQuestion(ColorQuestion question)
{
    colorQuestion() = std::move(question);
}

double LosDialog::observerAltitude(bool relative, double terrain, double height)
{
    return relative ? height : terrain + height;
}

double LosDialog::targetAltitude(bool relative, double terrain)
{
    return relative ? 1.0 : terrain;
}

double LosDialog::radialRadius(const GeoPoint& center, const GeoPoint& point)
{
    const double d = osgEarth::GeoMath::distance(osg::DegreesToRadians(center.y()), osg::DegreesToRadians(center.x()),
                                                 osg::DegreesToRadians(point.y()), osg::DegreesToRadians(point.x()));
    return d * 1.22;
}

void LosDialog::init(osg::ref_ptr<osgEarth::MapNode> node, osg::ref_ptr<osg::Group> sceneRoot)
{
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
    clickCount = 0;
    if (view.valid() && mapNode.valid()) {
        handler = new LosMouseHandler(this, mapNode);
        view->addEventHandler(handler.get());
    }
    geoSRS = mapNode.valid() && mapNode->getMapSRS() ? mapNode->getMapSRS()->getGeographicSRS() : nullptr;
    removeAnalysis();
    good = QColor::fromRgbF(0, 1, 0, 0.5);
    bad = QColor::fromRgbF(1, 0, 0, 0.5);
    full = QColor::fromRgbF(0, 0, 1, 0.5);
    outline = QColor::fromRgbF(1, 1, 1, 0.5);
    goodColorPushButton->setStyleSheet("background-color: rgba(0, 255, 0,128);");
    badColorPushButton->setStyleSheet("background-color: rgba(255, 0, 0,128);");
    fullColorPushButton->setStyleSheet("background-color: rgba(0, 0, 255,128);");
    outlineColorPushButton->setStyleSheet("background-color: rgba(255, 255, 255,128);");
}

void LosDialog::removeAnalysis()
{
    if (group.valid() && root.valid()) {
        root->removeChild(group.get());
    }
    group = nullptr;
    linear = nullptr;
    radial = nullptr;
}

GeoPoint LosDialog::geoAt(const GeoPoint& point, double altitude, bool relative) const
{
    const GeoPoint geo = geoSRS ? GeoPoint(geoSRS, point) : point;
    return GeoPoint(geoSRS ? geoSRS : point.getSRS(), geo.x(), geo.y(), altitude,
                    relative ? osgEarth::ALTMODE_RELATIVE : osgEarth::ALTMODE_ABSOLUTE);
}

osg::Vec4f LosDialog::toVec(const QColor& color) const
{
    return osg::Vec4f(color.redF(), color.greenF(), color.blueF(), getAlpha());
}

void LosDialog::mapClick(GeoPoint point, bool last)
{
    const bool relative = checkBoxRelative->isChecked();
    if (clickCount == 0) {
        removeAnalysis();
        if (!mapNode.valid() || !root.valid()) {
            return;
        }
        group = new osg::Group;
        osg::StateSet* state = group->getOrCreateStateSet();
        state->setRenderingHint(osg::StateSet::TRANSPARENT_BIN);
        state->setMode(GL_DEPTH_TEST,
                       checkBoxDepthTest->isChecked() ? osg::StateAttribute::ON : osg::StateAttribute::OFF);
        root->addChild(group.get());
        startTerrain = point.z();
        start = geoAt(point, observerAltitude(relative, point.z(), heightSpinBox->value()), relative);
        if (mode == 0) {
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
            radial->setFill(fillCheckBox->isChecked());
            radial->setCenter(start);
            radial->setRoll(rollSpinBox->value());
            radial->setPitch(pitchSpinBox->value());
            radial->setHeading(headingDoubleSpinBox->value());
            radial->setNumSpokes(static_cast<int>(doubleSpinBoxSpokes->value()));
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
            radial->setRadius(radialRadius(geoAt(start, 0, true), geoAt(point, 0, true)));
        }
    }
    clickCount = last ? 0 : clickCount + 1;
}

void LosDialog::restartPlacement(int newMode)
{
    if (handler.valid()) {
        handler->reset();
    }
    clickCount = 0;
    mode = newMode;
    const bool radialControls = newMode == 1;
    fillCheckBox->setEnabled(radialControls);
    rollSpinBox->setEnabled(radialControls);
    pitchSpinBox->setEnabled(radialControls);
    doubleSpinBoxSpokes->setEnabled(radialControls);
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

void LosDialog::on_headingDoubleSpinBox_valueChanged(double v)
{
    if (radial.valid()) {
        radial->setHeading(v);
    }
}

void LosDialog::on_pitchSpinBox_valueChanged(double v)
{
    if (radial.valid()) {
        radial->setPitch(v);
    }
}

void LosDialog::on_rollSpinBox_valueChanged(double v)
{
    if (radial.valid()) {
        radial->setRoll(v);
    }
}

void LosDialog::on_fillCheckBox_clicked(bool checked)
{
    if (radial.valid()) {
        radial->setFill(checked);
    }
}

void LosDialog::on_checkBoxDepthTest_clicked(bool checked)
{
    if (group.valid()) {
        group->getOrCreateStateSet()->setMode(GL_DEPTH_TEST,
                                              checked ? osg::StateAttribute::ON : osg::StateAttribute::OFF);
    }
}

void LosDialog::on_heightSpinBox_valueChanged(double v)
{
    if (!radial.valid()) {
        return;
    }
    // Absolute: above the clicked terrain, not above the old observer height.
    GeoPoint center = start;
    center.alt() = checkBoxRelative->isChecked() ? v : startTerrain + v;
    radial->setCenter(center);
}

void LosDialog::on_checkBoxRelative_clicked(bool checked)
{
    const osgEarth::AltitudeMode altMode = checked ? osgEarth::ALTMODE_RELATIVE : osgEarth::ALTMODE_ABSOLUTE;
    const double height = heightSpinBox->value();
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
    return static_cast<float>(alphaDoubleSpinBox->value());
}

int LosDialog::getAlphaInt() const
{
    return static_cast<int>(alphaDoubleSpinBox->value() * 255);
}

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
    pickColor(good, goodColorPushButton);
}
void LosDialog::on_badColorPushButton_clicked()
{
    pickColor(bad, badColorPushButton);
}
void LosDialog::on_fullColorPushButton_clicked()
{
    pickColor(full, fullColorPushButton);
}
void LosDialog::on_outlineColorPushButton_clicked()
{
    pickColor(outline, outlineColorPushButton);
}

void LosDialog::on_alphaDoubleSpinBox_valueChanged(double a)
{
    const std::pair<QColor*, QPushButton*> all[] = {{&good, goodColorPushButton},
                                                    {&bad, badColorPushButton},
                                                    {&full, fullColorPushButton},
                                                    {&outline, outlineColorPushButton}};
    for (const auto& c : all) {
        c.first->setAlphaF(a);
        setButtonAlpha(c.second, *c.first);
    }
    applyColors();
}

void LosDialog::on_pushButtonOK_clicked()
{
    close();
}

void LosDialog::closeEvent(QCloseEvent* event)
{
    removeAnalysis();
    if (view.valid() && handler.valid()) {
        view->removeEventHandler(handler.get());
    }
    ZRStringUtil::setCurID(0);
    BaseLayersProperty::closeEvent(event);
}
