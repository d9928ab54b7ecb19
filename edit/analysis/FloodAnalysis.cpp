/*
 * Simulates water rising over a drawn region. mapClick samples the region, resets the level to its
 * lowest point and draws a shaded water surface with walls; after that the level is moved either
 * by the timer through on_run or by the slider. Both end in updateWater, which replaces the
 * vertices and recounts the flooded area from level, so level has to be set first. The running
 * flag decides which of the two is in charge: while it is set, the slider only displays progress.
 */
#include "FloodAnalysis.h"

#include "FloodMouseHandler.h"
#include "ZRCommon.h"
#include "ZRStringUtil.h"
#include "ui_FloodAnalysis.h"

#include <QCloseEvent>
#include <QSettings>
#include <algorithm>
#include <cmath>
#include <osg/AlphaFunc>
#include <osg/BlendFunc>
#include <osg/Geode>
#include <osg/Program>
#include <osgDB/ReadFile>
#include <osgDB/Registry>

namespace {
// Builds light and eye vectors in the surface's own axes and scrolls two sets of texture
// coordinates with osg_FrameTime, which OSG supplies in seconds: after 10 s flowCoords has moved
// by 0.2 and rippleCoords by 0.5. The clip position is passed on undivided so that the fragment
// shader can divide by w for each pixel.
const char* const kVertexSource = R"(uniform float osg_FrameTime;
varying vec3 lightDir;
varying vec3 eyeDir;
varying vec2 flowCoords;
varying vec2 rippleCoords;
varying vec2 texCoords;
varying vec4 projCoords;
void main()
{
    vec3 T = normalize(gl_NormalMatrix * vec3(0.0, 1.0, 0.0));
    vec3 B = normalize(gl_NormalMatrix * vec3(1.0, 0.0, 0.0));
    vec3 N = normalize(gl_NormalMatrix * vec3(0.0, 0.0, 1.0));
    vec4 eyePos = gl_ModelViewMatrix * gl_Vertex;
    vec3 toLight = gl_LightSource[0].position.xyz - eyePos.xyz;
    lightDir = normalize(vec3(dot(toLight, T), dot(toLight, B), dot(toLight, N)));
    vec3 toEye = -eyePos.xyz;
    eyeDir = normalize(vec3(dot(toEye, T), dot(toEye, B), dot(toEye, N)));
    texCoords = gl_MultiTexCoord0.xy;
    flowCoords = texCoords * 5.0 + vec2(0.02 * osg_FrameTime, 0.02 * osg_FrameTime);
    rippleCoords = texCoords * 10.0 + vec2(0.05 * osg_FrameTime, 0.05 * osg_FrameTime);
    gl_Position = ftransform();
    projCoords = gl_Position;
}
)";

// The base image is looked up by screen position, not by place on the water: x / w = 0.5 becomes
// 0.5 * 0.5 + 0.5 = 0.75, shifted a little by the moving distortion. The colour is 70% base and
// 30% highlight, and the fixed alpha of 0.7 lets the ground show through.
const char* const kFragmentSource = R"(uniform sampler2D defaultTex;
uniform sampler2D refraction;
uniform sampler2D normalTex;
varying vec3 lightDir;
varying vec3 eyeDir;
varying vec2 flowCoords;
varying vec2 rippleCoords;
varying vec2 texCoords;
varying vec4 projCoords;
void main()
{
    vec2 ripple = texture2D(refraction, rippleCoords * 0.1).rg * 0.02;
    vec4 normal = texture2D(normalTex, flowCoords + ripple) * 2.0 - 1.0;
    normal.a = 1.0;
    normal = normalize(normal);
    vec3 reflection = normalize(reflect(-lightDir, 0.6 * normal.xyz));
    vec4 specular = vec4(pow(clamp(dot(eyeDir, reflection), 0.0, 1.0), 40.0));
    vec2 distortion = (texture2D(refraction, flowCoords + ripple).rg * 2.0 - 1.0) * 0.1;
    vec2 screen = clamp(projCoords.xy / projCoords.w * 0.5 + 0.5 + distortion, 0.0, 1.0);
    vec4 base = texture2D(defaultTex, screen);
    gl_FragColor = vec4(mix(base, specular, 0.3).rgb, 0.7);
}
)";

// The settings object is created on the first call and then shared by later calls.
QSettings& store()
{
    static QSettings settings(QStringLiteral("Quorvia"), QStringLiteral("FloodAnalysis"));
    return settings;
}

} // namespace

FloodAnalysis::FloodAnalysis(QString title, QWidget* parent) : RegionAnalysisDialog(parent), ui(new Ui::FloodAnalysis)
{
    ui->setupUi(this);
    addTitleRow(title, ui->verticalLayout_title, 10, 5);
    initShader();
    {
        // Restoring the stored values must not reset or store anything.
        const QSignalBlocker a(ui->timesSpinBox), b(ui->eachHeightSpinBox);
        ui->timesSpinBox->setValue(store().value(QStringLiteral("timesSpinBox"), 10).toInt());
        ui->eachHeightSpinBox->setValue(store().value(QStringLiteral("eachHeightSpinBox"), 0.2).toDouble());
    }
    timer.setParent(this);
    connect(&timer, &QTimer::timeout, this, &FloodAnalysis::on_run);
}

FloodAnalysis::~FloodAnalysis()
{
    timer.stop();
    removeTool();
    removeWaterGeode();
    ZRStringUtil::setCurID(0);
    delete ui;
}

void FloodAnalysis::initShader()
{
    vertexSource = kVertexSource;
    fragmentSource = kFragmentSource;
}

void FloodAnalysis::init(osgEarth::MapNode* node, osgViewer::View* newView)
{
    bindTool(node, newView, node ? new FloodMouseHandler(this, node) : nullptr);
}

void FloodAnalysis::closeEvent(QCloseEvent* event)
{
    // Closing during the animation leaves the controls as Stop does.
    if (running) {
        on_startPushButton_clicked();
    }
    // The button handler returns early when there is no region, so the flag and the timer are
    // cleared here in any case.
    running = false;
    timer.stop();
    removeTool();
    removeWaterGeode();
    ZRStringUtil::setCurID(0);
    BaseLayersProperty::closeEvent(event);
}

void FloodAnalysis::removeWaterGeode()
{
    removeResultNodes();
    waterOutline.clear();
    frames.setRunning(false);
}

// localVertices also fills waterOrigin, from which the normal is made, so an existing surface gets
// a new normal with each new set of vertices. On the first draw there may be no surface yet;
// drawWater sets the normal itself at its end.
osg::Vec3Array* FloodAnalysis::getXYZList(QList<osg::Vec3d> points)
{
    osg::Vec3Array* vertices = localVertices(points, surfaceMT.get(), waterOrigin);
    if (surfaceGeom.valid()) {
        setWaterNormal();
    }
    return vertices;
}

osg::Vec3Array* FloodAnalysis::getGroundList(QList<osg::Vec3d> points, double rise)
{
    osg::Vec3d origin;
    osg::Vec3Array* vertices = localVertices(RegionSampling::getGroundList(points, rise), wallMT.get(), origin);
    showSubmerged();
    return vertices;
}

void FloodAnalysis::setWaterNormal()
{
    // Not normalised: the origin's geocentric position itself.
    auto* normals = new osg::Vec3Array;
    normals->push_back(osg::Vec3(waterOrigin));
    surfaceGeom->setNormalArray(normals, osg::Array::BIND_OVERALL);
}

void FloodAnalysis::showSubmerged()
{
    // Only samples strictly below the level count, so the area is 0 while the water stands at the
    // lowest sample. With 37 samples below and cells of 4 square metres it shows 148.
    const auto below = std::count_if(sampled.samples.begin(), sampled.samples.end(),
                                     [this](const osg::Vec3d& s) { return s.z() < level; });
    ui->floodAreasLineEdit->setText(areaText(double(below) * sampled.cellArea));
}

void FloodAnalysis::showRegionArea(QLineEdit* edit)
{
    edit->setText(areaText(ZRCommon::computePolygonArea(region)));
}

void FloodAnalysis::mapClick(QList<osg::Vec3d> points)
{
    if (points.size() < 3) {
        return;
    }
    region = points;
    osg::Vec3d highest, lowest;
    getRegionMaxAndMin(highest, lowest, region);
    ui->hightestPointLineEdit->setText(pointText(highest));
    ui->lowestPointLineEdit->setText(pointText(lowest));
    showRegionArea(ui->regionAreasLineEdit);
    // The outline is renewed before initFloodVal, because resetting the slider there can run its
    // slot, which moves any surface still present using region and waterOutline.
    waterOutline.clear();
    for (const osg::Vec3d& p : region) {
        waterOutline << osg::Vec3d(p.x(), p.y(), lowest.z());
    }
    // Sets level, which drawWaterGround needs for the flooded area.
    initFloodVal();
    drawWater(waterOutline);
    drawWaterGround(waterOutline);
}

void FloodAnalysis::initFloodVal()
{
    if (region.isEmpty()) {
        return;
    }
    // Cleared first so that the slider's slot acts on the changes below. If a smaller maximum
    // clamps the slider, the slot raises level for a moment; the final setValue(0) brings it back
    // to the lowest point.
    running = false;
    level = sampled.lowest.z();
    ui->waterHeightSpinBox->setValue(level);
    stepCount = 0;
    const double relief = sampled.highest.z() - sampled.lowest.z();
    // The extra step lets the last position pass the highest point: a relief of 3.1 with steps of
    // 0.2 gives 15 + 1 = 16 steps, or 3.2.
    ui->horizontalSlider->setMaximum(int(std::trunc(relief / ui->eachHeightSpinBox->value())) + 1);
    ui->horizontalSlider->setValue(stepCount);
}

osg::Texture2D* FloodAnalysis::creatText2D(const std::string& path)
{
    if (path.empty()) {
        return nullptr;
    }
    // An unreadable image still yields a texture, only without a picture; null comes back just for
    // an empty path. Wrapping must repeat because the shader scales and scrolls the coordinates
    // far beyond 1.
    auto* texture = new osg::Texture2D;
    osg::ref_ptr<osg::Image> image = osgDB::readRefImageFile(path, osgDB::Registry::instance()->getOptions());
    if (image.valid()) {
        texture->setImage(image.get());
    }
    texture->setWrap(osg::Texture::WRAP_S, osg::Texture::REPEAT);
    texture->setWrap(osg::Texture::WRAP_T, osg::Texture::REPEAT);
    texture->setFilter(osg::Texture::MIN_FILTER, osg::Texture::LINEAR_MIPMAP_LINEAR);
    texture->setFilter(osg::Texture::MAG_FILTER, osg::Texture::LINEAR);
    return texture;
}

void FloodAnalysis::drawWater(QList<osg::Vec3d> outline)
{
    osg::Geode* geode = freshGeode(surfaceMT);
    surfaceGeom = RegionSampling::createSurface(getXYZList(outline));

    // The tessellator may have replaced the vertex array: read the geometry's.
    const auto* tessellated = static_cast<const osg::Vec3Array*>(surfaceGeom->getVertexArray());
    // The largest distance from the local origin scales the texture coordinates into -1 to 1: if
    // the farthest vertex is (300, 400, 0), d is 500 and its coordinates are (0.6, 0.8). Reading
    // the tessellated array keeps one coordinate per vertex.
    float d = 0.f;
    for (const osg::Vec3& v : *tessellated) {
        d = std::max(d, v.length());
    }
    if (d <= 0.f) {
        d = 1.f; // a single point
    }
    auto* coords = new osg::Vec2Array;
    for (const osg::Vec3& v : *tessellated) {
        coords->push_back(osg::Vec2(v.x() / d, v.y() / d));
    }
    for (unsigned unit = 0; unit < 3; ++unit) {
        surfaceGeom->setTexCoordArray(unit, coords, osg::Array::BIND_PER_VERTEX);
    }
    osg::StateSet* ss = surfaceGeom->getOrCreateStateSet();
    const char* const textures[] = {"images/water/water.jpg", "images/water/water_dudv.jpg",
                                    "images/water/water_nm.jpg"};
    for (unsigned unit = 0; unit < 3; ++unit) {
        ss->setTextureAttributeAndModes(unit, creatText2D(textures[unit]), osg::StateAttribute::ON);
    }
    auto* program = new osg::Program;
    program->addShader(new osg::Shader(osg::Shader::VERTEX, vertexSource));
    program->addShader(new osg::Shader(osg::Shader::FRAGMENT, fragmentSource));
    // Each sampler uniform holds the texture unit, so these numbers must follow the order of the
    // textures array.
    ss->addUniform(new osg::Uniform("defaultTex", 0));
    ss->addUniform(new osg::Uniform("refraction", 1));
    ss->addUniform(new osg::Uniform("normalTex", 2));
    ss->setAttributeAndModes(program, osg::StateAttribute::ON);
    ss->setAttributeAndModes(new osg::BlendFunc, osg::StateAttribute::ON);
    // The alpha of 0.7 written by the fragment shader passes this test.
    ss->setAttributeAndModes(new osg::AlphaFunc(osg::AlphaFunc::GREATER, 0.05f), osg::StateAttribute::ON);
    ss->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    ss->setRenderingHint(osg::StateSet::TRANSPARENT_BIN);
    geode->addDrawable(surfaceGeom.get());
    geode->setStateSet(ss);
    setWaterNormal();
    // The water flows with the frame time while it shows.
    frames.setRunning(true);
}

void FloodAnalysis::drawWaterGround(QList<osg::Vec3d> outline)
{
    drawWalls(getGroundList(outline, 0.0));
    // Walls drawn for a new region follow the check box as it stands; a mask of 0 hides them
    // without removing them.
    wallMT->setNodeMask(ui->groundCheckBox->isChecked() ? ~0u : 0u);
}

void FloodAnalysis::updateWater(const QList<osg::Vec3d>& raised)
{
    if (surfaceGeom.valid()) {
        setVertices(surfaceGeom.get(), getXYZList(raised));
    }
    if (wallGeom.valid()) {
        setVertices(wallGeom.get(), getGroundList(waterOutline, level - sampled.lowest.z()));
    }
}

// One timer tick raises the water by one step. With a lowest point of 10, a highest of 10.5 and
// steps of 0.2, the ticks draw 10.2, 10.4 and 10.6; the last one is above the top and either loops
// or ends the run.
void FloodAnalysis::on_run()
{
    if (region.size() <= 2) {
        return;
    }
    const double rise = ui->eachHeightSpinBox->value();
    const QList<osg::Vec3d> raised = outlineAt(level + rise);
    // Raised before updateWater, which takes the wall height and the flooded area from it.
    level += rise;
    updateWater(raised);
    ui->horizontalSlider->setValue(stepCount); // while running its slot does nothing
    ++stepCount;
    if (level <= sampled.highest.z()) {
        ui->waterHeightSpinBox->setValue(level);
    } else if (ui->loopCheckBox->isChecked()) {
        // The surface stays at its last height until the next tick, which draws the lowest point
        // plus one step.
        level = sampled.lowest.z();
        stepCount = 0;
    } else {
        showRegionArea(ui->floodAreasLineEdit);
        ui->waterHeightSpinBox->setValue(sampled.highest.z());
        // Stopping comes before the slider move: with running cleared, the slider's slot acts and
        // leaves level and the readouts at the full flood.
        on_startPushButton_clicked();
        ui->horizontalSlider->setValue(ui->horizontalSlider->maximum());
    }
}

void FloodAnalysis::on_startPushButton_clicked()
{
    if (region.isEmpty()) {
        return;
    }
    running = !running;
    if (!running) {
        ui->startPushButton->setText(tr("Start Simulate"));
        timer.stop();
    } else {
        // Steps per second become whole milliseconds: 10 gives 100, 3 gives 333.
        const int period = 1000 / ui->timesSpinBox->value();
        ui->startPushButton->setText(tr("Stop Simulate"));
        // running is already set, so the slot ignores this move and level is kept.
        ui->horizontalSlider->setValue(stepCount);
        timer.start(period);
    }
    // Locked during a run because changing either value calls initFloodVal, which clears running
    // but leaves the timer going.
    ui->timesSpinBox->setEnabled(!running);
    ui->eachHeightSpinBox->setEnabled(!running);
    ui->defaultPushButton->setEnabled(!running);
}

void FloodAnalysis::on_restartPushButton_clicked()
{
    if (region.isEmpty()) {
        return;
    }
    timer.stop();
    // Clears running, so the toggle that follows always starts the run, whether it was going or
    // paused before.
    initFloodVal();
    on_startPushButton_clicked();
}

void FloodAnalysis::on_defaultPushButton_clicked()
{
    {
        // With the signals blocked the slots do not run, so the values are stored and the flood is
        // reset explicitly below, once for both.
        const QSignalBlocker a(ui->timesSpinBox), b(ui->eachHeightSpinBox);
        ui->timesSpinBox->setValue(10);
        ui->eachHeightSpinBox->setValue(0.2);
    }
    ui->groundCheckBox->setChecked(true);
    // setChecked does not emit clicked, so the walls have to be shown by a direct call.
    on_groundCheckBox_clicked(true);
    ui->loopCheckBox->setChecked(false);
    store().setValue(QStringLiteral("timesSpinBox"), 10);
    store().setValue(QStringLiteral("eachHeightSpinBox"), 0.2);
    initFloodVal();
}

void FloodAnalysis::on_timesSpinBox_valueChanged(int value)
{
    // Any change takes the flood back to its start. Without a region this does nothing, yet the
    // value is still stored.
    initFloodVal();
    store().setValue(QStringLiteral("timesSpinBox"), value);
}

void FloodAnalysis::on_eachHeightSpinBox_valueChanged(double value)
{
    initFloodVal();
    store().setValue(QStringLiteral("eachHeightSpinBox"), value);
}

void FloodAnalysis::on_horizontalSlider_valueChanged(int value)
{
    if (region.size() <= 2 || running) {
        return;
    }
    // The level follows from the position alone: position 3 with steps of 0.2 over a lowest point
    // of 10 gives 10.6.
    level = ui->eachHeightSpinBox->value() * value + sampled.lowest.z();
    ui->waterHeightSpinBox->setValue(level);
    updateWater(outlineAt(level));
    // Comes after updateWater, which has just written the area counted from samples. Above the top
    // the polygon's own area replaces it, and the box shows the highest point although the surface
    // lies slightly above it.
    if (level > sampled.highest.z()) {
        showRegionArea(ui->floodAreasLineEdit);
        ui->waterHeightSpinBox->setValue(sampled.highest.z());
    }
}

void FloodAnalysis::on_groundCheckBox_clicked(bool checked)
{
    if (wallMT.valid()) {
        wallMT->setNodeMask(checked ? ~0u : 0u);
    }
}
