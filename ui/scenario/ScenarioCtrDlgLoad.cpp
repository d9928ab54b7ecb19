// Reading a scenario file and building its entities.
#include "HighlightShaders.h"
#include "IconNode.h"
#include "ScenarioCtrDlg.h"
#include "ui_ScenarioCtrDlg.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <osg/Depth>
#include <osg/Geode>
#include <osgDB/ReadFile>
#include <osgDB/Registry>
#include <osgEarth/DepthOffsetGroup>
#include <osgEarth/SpatialReference>
#include <osgParticle/ParticleProcessor>
#include <osgParticle/ParticleSystem>
#include <osgParticle/ParticleSystemUpdater>

namespace {

// Reads a scenario text file into position and event records and builds, for each named entity,
// one node tree for the 2D map and one for the 3D globe. Opening runs as a chain of short steps
// that share the record lists and the entity table. The order matters: entities clone the
// templates, samples and events are attached to entities already in the table, and the closing
// track point needs the timeline length computed from the records. Playback can begin once the
// last step marks the scenario as loaded.
const unsigned kCopyAll = osg::CopyOp::DEEP_COPY_NODES | osg::CopyOp::DEEP_COPY_STATESETS;

// A line's tag is its first six bytes, so a key matches a line only when its translated UTF-8 text
// is six bytes long. splitFields starts reading after those same six bytes.
std::string tagOf(const char* key)
{
    return QCoreApplication::translate("ScenarioCtrDlg", key).toUtf8().toStdString();
}

// f0 (from byte 6 to the first "||") and the fields after it, at most max in all.
std::vector<std::string> splitFields(std::string& line, size_t max, bool keepEmpty)
{
    std::vector<std::string> fields;
    const std::string rest = line.size() > 6 ? line.substr(6) : std::string();
    const std::string::size_type sep = rest.find("||");
    // With "A||B||C" after the tag the first field is "A". It is stored even when empty, so the
    // result holds at least one field.
    fields.push_back(sep == std::string::npos ? rest : rest.substr(0, sep));
    while (fields.size() < max) {
        std::string field = commonFunc::getSubSting(line);
        if (field.empty()) {
            // An empty field ends the reading either way; keepEmpty merely decides whether it is
            // stored as the last one.
            if (keepEmpty) {
                fields.push_back(field);
            }
            break;
        }
        fields.push_back(field);
    }
    return fields;
}

// A file that cannot be read gives a null pointer, so callers test for it and supply a substitute.
osg::ref_ptr<osg::Node> readNode(const std::string& file)
{
    return osgDB::readRefNodeFile(file, osgDB::Registry::instance()->getOptions());
}

// The depth test passes whatever lies in front, while depth is still written. The returned object
// has no owner yet and must go straight into a state set, which then holds it.
osg::Depth* alwaysOnTop()
{
    return new osg::Depth(osg::Depth::ALWAYS, 0.0, 1.0, true);
}

// Times beyond about three years are no scenario's: such a line is refused,
// as are times and places that are no numbers.
const float kLongestSeconds = 1.0e8f;

// Negative times pass down to the same bound. Two accepted times are thus at most 2.0e8 seconds
// apart, which fits the unsigned cast in processTrackData.
bool usableTime(float t)
{
    return std::isfinite(t) && std::fabs(t) <= kLongestSeconds;
}

// Longitudes up to 360 either way admit both the -180 to 180 and the 0 to 360 convention. One NaN
// let through here would spread into matrices and bounds, and showScenarioArea starts its search
// from these limits.
bool usablePosition(const ScnPosition& p)
{
    return usableTime(p.time) && std::isfinite(p.longitude) && std::fabs(p.longitude) <= 360.0f &&
           std::isfinite(p.latitude) && std::fabs(p.latitude) <= 90.0f && std::isfinite(p.altitude) &&
           std::isfinite(p.heading) && std::isfinite(p.pitch) && std::isfinite(p.roll);
}

} // namespace

void ScenarioCtrDlg::openScn(const QString& path)
{
    openScnInSlices(path);
    opening.finish();
}

// The lambda is mutable and keeps file, stage and next between calls, so a call picks up where the
// last one stopped. It returns true while work is left, and false when opening is over or has
// failed.
void ScenarioCtrDlg::openScnInSlices(const QString& path)
{
    // Reading the file, the shared templates, one position line (a new
    // entity's nodes, or nothing for an entity already built) a step, then
    // the tracks, the events and the timeline.
    enum Stage
    {
        Read,
        Templates,
        Entities,
        Tracks
    };
    // Switched off again on both ways out, the failed read and scenarioOpened. A new early exit
    // has to do the same.
    openingFrames.setRunning(true);
    opening.start(
        [this, file = path.toUtf8().toStdString(), stage = Read, next = size_t(0)]() mutable {
            switch (stage) {
            case Read:
                if (!loadScnRunData(file)) {
                    ui->labelInfo->setText(tr("Scenario open failure"));
                    openingFrames.setRunning(false);
                    return false;
                }
                stage = Templates;
                return true;
            case Templates:
                readTemplates();
                stage = Entities;
                return true;
            case Entities:
                // Three records take four steps here: three build or skip an entity, the fourth
                // finds next equal to 3 and moves on.
                if (next < positionRecords.size()) {
                    addEntity(*positionRecords[next++]);
                    return true;
                }
                stage = Tracks;
                return true;
            case Tracks:
                break;
            }
            // The table is complete from here on, so the list can be sent. processTrackData must
            // come before createBsePath, which draws the collected vertices, and before
            // addLastTrackPoint, which needs totalSeconds.
            setViewPointList();
            processTrackData();
            processEventData();
            createBsePath();
            addLastTrackPoint();
            scenarioOpened();
            return false;
        },
        openingLeastSteps);
}

void ScenarioCtrDlg::scenarioOpened()
{
    scenarioLoaded = true;
    // The entities move by themselves from now on: the host draws while any does.
    for (auto& e : entityTable) {
        for (commonFunc::_bseNode* node : {e.second->node3d, e.second->node2d}) {
            frames.watch(node->pathCallback.get());
        }
    }
    openingFrames.setRunning(false);
    // Counts position and event lines whose values were refused. A position line with fewer than
    // 11 fields is dropped without being counted.
    if (skippedLines > 0) {
        ui->labelInfo->setText(tr("Scenario open success") + QStringLiteral("; ") +
                               tr("%1 lines with an invalid time or place were skipped").arg(skippedLines));
    } else {
        ui->labelInfo->setText(tr("Scenario open success"));
    }
    showScenarioArea();
}

void ScenarioCtrDlg::showScenarioArea()
{
    if (positionRecords.empty()) {
        return;
    }
    double west = 360.0, east = -360.0, south = 90.0, north = -90.0;
    for (const ScnPosition* p : positionRecords) {
        west = std::min(west, double(p->longitude));
        east = std::max(east, double(p->longitude));
        south = std::min(south, double(p->latitude));
        north = std::max(north, double(p->latitude));
    }
    const double centreLat = (south + north) / 2.0;
    const double metresPerDegree = 111320.0;
    // A degree of longitude shrinks with latitude: at 60 degrees the cosine halves it to about
    // 55.7 km.
    const double wide = (east - west) * metresPerDegree * std::cos(osg::DegreesToRadians(centreLat));
    const double high = (north - south) * metresPerDegree;
    // Every entity in view with a margin, looking straight down, and no
    // closer than 20 km.
    double fovy = 30.0, aspect = 1.0, zNear = 1.0, zFar = 1.0;
    if (view3d && view3d->getCamera()) {
        view3d->getCamera()->getProjectionMatrixAsPerspective(fovy, aspect, zNear, zFar);
    }
    // The clamp keeps the tangent finite and above zero, as the range is divided by it.
    const double halfTan = std::tan(osg::DegreesToRadians(std::clamp(fovy, 1.0, 120.0)) / 2.0);
    // fovy is the vertical angle, so dividing the width by the aspect ratio makes it comparable
    // with the height. Half of the larger one plus 30 percent has to fit in half the view.
    const double halfSpan = std::max(wide / std::max(aspect, 0.1), high) / 2.0 * 1.3;
    // One degree north to south with no width, at fovy 30: 111320 / 2 * 1.3 = 72358 m, divided by
    // 0.268, is about 270 km. A single point gives 0 and so the 20 km floor.
    const double range = std::max(20000.0, halfSpan / halfTan);
    commonFunc::setViewpoint(osg::Vec3d((west + east) / 2.0, centreLat, 0.0), osg::Vec3d(0.0, -90.0, range));
}

// Returns false only when the file cannot be opened; refused or unknown lines do not fail the
// read. Records are appended, so the lists must be empty beforehand if two scenarios are not to be
// mixed.
bool ScenarioCtrDlg::loadScnRunData(const std::string& path)
{
    std::ifstream in(path.c_str());
    if (!in.is_open()) {
        return false;
    }
    auto* progress = new QProgressDialog(this);
    progress->setWindowTitle(tr("进度"));
    progress->setLabelText(tr("正在加载数据..."));
    progress->setRange(0, 0);
    progress->setCancelButton(nullptr);
    progress->setWindowModality(Qt::WindowModal);
    progress->show();

    skippedLines = 0;
    std::string line;
    while (std::getline(in, line)) {
        // getline leaves the carriage return of a Windows line ending in place, where it would
        // become part of the last field.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const std::string tag = line.substr(0, 6);
        if (tag == tagOf("[Scenario]")) {
            const std::vector<std::string> fields = splitFields(line, 20, false);
            if (fields.size() >= 10) {
                scenarioHeader = std::make_unique<ScnHeader>(fields);
            }
        } else if (tag == tagOf("[Position]")) {
            const std::vector<std::string> fields = splitFields(line, 20, false);
            // Reading stops at the first empty field, so a gap anywhere from the second to the
            // eleventh field drops the line.
            if (fields.size() >= 11) {
                auto* p = new ScnPosition(fields);
                if (usablePosition(*p)) {
                    // The list takes over the raw pointer; a refused record is deleted below, as
                    // nothing else holds it.
                    positionRecords.push_back(p);
                } else {
                    delete p;
                    ++skippedLines;
                }
            }
        } else if (tag == tagOf("[Event]")) {
            std::vector<std::string> fields = splitFields(line, 8, true);
            // Pads with empty strings: a line that stops after five fields still hands ScnEvent
            // eight.
            fields.resize(8);
            auto* e = new ScnEvent(fields);
            if (usableTime(e->time)) {
                eventRecords.push_back(e);
            } else {
                delete e;
                ++skippedLines;
            }
        }
    }
    delete progress;
    return true;
}

// The code becomes part of a path such as "icon_3d/" + code + ".ive". Refusing both slashes and
// ".." keeps the name inside that folder; a single dot is accepted.
bool ScenarioCtrDlg::isSafeCode(const std::string& code)
{
    return code.find('/') == std::string::npos && code.find('\\') == std::string::npos &&
           code.find("..") == std::string::npos;
}

void ScenarioCtrDlg::placeSample(const ScnPosition& p, osg::Vec3d& mapPos, osg::Vec3d& worldPos, osg::Quat& local,
                                 osg::Quat& world) const
{
    const osg::Vec3d lla(p.longitude, p.latitude, p.altitude);
    if (mapSRS2d->isGeographic()) {
        // Degrees are scaled by a fixed factor: longitude 10 and latitude 20 give 1111200 and
        // 2222400, with the altitude unchanged.
        mapPos = osg::Vec3d(lla.x() * 111120.0, lla.y() * 111120.0, lla.z());
    } else if (!mapSRS3d->transform(lla, mapSRS2d.get(), mapPos)) {
        // If the transform fails, the untransformed coordinates are passed on, so the output is
        // set in either case.
        mapPos = lla;
    }
    if (!mapSRS3d->transformToWorld(lla, worldPos)) {
        worldPos = lla;
    }
    local = commonFunc::HprToQuat(osg::Vec3d(p.heading, p.pitch, p.roll));
    // The local rotation is applied first, then the one belonging to the place on the globe, so
    // worldPos must already be set. Swapping the factors gives a different attitude.
    world = local * commonFunc::xyzToAtti(worldPos);
}

void ScenarioCtrDlg::processBseData()
{
    readTemplates();
    for (const ScnPosition* p : positionRecords) {
        addEntity(*p);
    }
    setViewPointList();
}

// Each template gets a substitute when its file is missing, so addEntity and newExplosion clone
// without a null test. This has to run before the first entity is built.
void ScenarioCtrDlg::readTemplates()
{
    explosionTemplate = readNode("exp.ive");
    if (!explosionTemplate.valid()) {
        explosionTemplate = commonFunc::createUserParticleNode();
    }
    sensorTemplate = new osg::MatrixTransform(osg::Matrix::scale(1000, 1000, 1000));
    if (osg::ref_ptr<osg::Node> sensor = readNode("sensor.ive")) {
        sensorTemplate->addChild(sensor.get());
    }
    wakeTemplate = readNode("ship_wj.ive");
    if (!wakeTemplate.valid()) {
        wakeTemplate = new osg::Node;
    }
}

// The first position line of a name decides type, side and starting place. Later lines of that
// name add nothing here and serve as track samples in processTrackData.
void ScenarioCtrDlg::addEntity(const ScnPosition& p)
{
    if (entityTable.count(p.name)) {
        return;
    }
    auto* entity = new commonFunc::_tagBseInfo;
    entity->name = p.name;
    entity->typeCode = p.typeCode;
    entity->red = p.red;
    entity->state = tr("Activate").toUtf8().toStdString();
    entity->node2d = new commonFunc::_bseNode;
    entity->node3d = new commonFunc::_bseNode;

    commonFunc::__bseDeployInfo deploy;
    deploy.red = p.red;
    deploy.name = p.name;
    deploy.typeCode = p.typeCode;
    placeSample(p, deploy.mapPosition, deploy.worldPosition, deploy.localAttitude, deploy.worldAttitude);
    createBseGroup(entity->node2d, &deploy, false);
    createBseGroup(entity->node3d, &deploy, true);
    // Ships get a wake in the 3D tree only. This has to follow createBseGroup, which creates the
    // holder.
    if (ScnPosition::isShipCode(entity->typeCode)) {
        entity->node3d->wakeHolder->addChild(osg::clone(wakeTemplate.get(), osg::CopyOp(kCopyAll)));
    }
    entityTable[p.name] = entity;
    // The playback reads both lists by position in the iteration over the entity table, so their
    // sizes must match it; a missing push would make it index past the end.
    sinkFlags.push_back(false);
    sinkDepths.push_back(0.0);
}

void ScenarioCtrDlg::createBseGroup(commonFunc::_bseNode* node, commonFunc::__bseDeployInfo* deploy, bool is3D)
{
    const osg::Vec3d position = is3D ? deploy->worldPosition : deploy->mapPosition;
    const osg::Quat attitude = is3D ? deploy->worldAttitude : deploy->localAttitude;

    node->modelNode = getBaseNode(deploy->typeCode);
    node->modelNode->setNodeMask(1);
    node->modelNode->getOrCreateStateSet()->setMode(GL_RESCALE_NORMAL, osg::StateAttribute::ON);
    node->autoTransform = new osg::AutoTransform;
    node->scaleTransform = new osg::MatrixTransform;
    node->modelTransform = new osg::MatrixTransform;
    node->wakeHolder = new osg::MatrixTransform;

    node->explosionNode = newExplosion();
    node->explosionNode->setNodeMask(0);
    node->explosionNode->getOrCreateStateSet()->setAttributeAndModes(alwaysOnTop());
    // Child nodes are not copied, so entities share the sensor's geometry, while the top node is
    // their own and can be hidden singly.
    node->sensorNode = osg::clone(sensorTemplate.get(), osg::CopyOp(osg::CopyOp::DEEP_COPY_STATESETS));
    node->sensorNode->setNodeMask(0);
    // Labels in the colour of their side.
    node->labelNode =
        commonFunc::createLabelNode(deploy->name.c_str(), deploy->red ? QColor(255, 0, 0) : QColor(0, 0, 255));
    node->labelNode->setNodeMask(0);

    node->iconGroup = new osg::Group;
    node->iconGroup->setNodeMask(0);
    node->iconGroup->getOrCreateStateSet()->setAttributeAndModes(alwaysOnTop());
    osg::ref_ptr<osg::Image> icon;
    if (isSafeCode(deploy->typeCode)) {
        // Read once per file and scenario: entities of one type and side share it.
        const std::string file = "icon_2d/" + deploy->typeCode + (deploy->red ? ".rgba" : "L.rgba");
        auto found = iconCache.find(file);
        if (found == iconCache.end()) {
            // A failed read is stored as a null image too, so a missing icon file is not tried
            // again for the next entity.
            found =
                iconCache.emplace(file, osgDB::readRefImageFile(file, osgDB::Registry::instance()->getOptions())).first;
        }
        icon = found->second;
    }
    node->iconGroup->addChild(new IconNode(icon.get()));
    // IconNode holds its image unowned: the group keeps it alive.
    if (icon.valid()) {
        node->iconGroup->setUserData(icon.get());
    }

    node->markerShape = commonFunc::createShape(commonFunc::box);
    node->trackLineGroup = new osg::Group;
    node->trackLineGroup->setNodeMask(0);

    const osg::Vec4f color = deploy->red ? osg::Vec4f(1, 0, 0, 1) : osg::Vec4f(0, 0, 1, 1);
    // The model node brings a state set of its own from getBaseNode, so this colour does not
    // spread to other entities of the same type.
    createShaders(node->modelNode->getOrCreateStateSet(), color);
    createShaders(node->trackLineGroup->getOrCreateStateSet(), color);

    node->entityTransform = new osg::MatrixTransform;
    node->entityTransform->getOrCreateStateSet()->setMode(GL_RESCALE_NORMAL, osg::StateAttribute::ON);
    // Label, icon, marker and sensor hang beside autoTransform. Hiding that node takes away model,
    // explosion and wake and leaves these four to their own masks.
    node->entityTransform->addChild(node->labelNode.get());
    node->entityTransform->addChild(node->iconGroup.get());
    node->entityTransform->addChild(node->markerShape.get());
    node->entityTransform->addChild(node->sensorNode.get());
    node->entityTransform->addChild(node->autoTransform.get());
    node->autoTransform->addChild(node->scaleTransform.get());
    node->scaleTransform->addChild(node->modelTransform.get());
    // Beside modelTransform rather than below it: sinking and shrinking change that matrix and
    // must not tilt or shrink the explosion.
    node->scaleTransform->addChild(node->explosionNode.get());
    node->scaleTransform->addChild(node->wakeHolder.get());
    node->modelTransform->addChild(node->modelNode.get());

    osg::ref_ptr<osg::AnimationPath> path = new osg::AnimationPath;
    path->setLoopMode(osg::AnimationPath::NO_LOOPING);
    // Gives the path at least one point, which addLastTrackPoint relies on. A sample at time 0
    // replaces it.
    path->insert(0.0, osg::AnimationPath::ControlPoint(position, attitude, osg::Vec3d(1, 1, 1)));
    node->pathCallback = new osg::AnimationPathCallback(path.get(), 0.0, 1.0);
    node->entityTransform->setUpdateCallback(node->pathCallback.get());

    osg::Group* group = is3D ? scenarioGroup3d.get() : scenarioGroup2d.get();
    group->addChild(node->entityTransform.get());
    // Track vertices are already in map or world coordinates, so this group must not sit under the
    // moving entityTransform.
    group->addChild(node->trackLineGroup.get());

    node->trackVertices = new osg::Vec3Array;
    node->trackVertices->push_back(osg::Vec3(position));
    node->attitudes.push_back(attitude);
    node->entityTransform->setMatrix(osg::Matrix::rotate(attitude) * osg::Matrix::translate(position));
}

osg::ref_ptr<osg::Node> ScenarioCtrDlg::newExplosion()
{
    // A copy of the nodes would share the particle system (a drawable the
    // emitter, the program and the updater point to): every entity gets a
    // system of its own, its look (texture, particle template) shared.
    osg::ref_ptr<osg::Node> explosion = osg::clone(explosionTemplate.get(), osg::CopyOp(kCopyAll));
    struct OwnSystems : public osg::NodeVisitor
    {
        // The mask override makes the visitor enter masked-out nodes too; otherwise a hidden part
        // would go on using the shared system.
        OwnSystems() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) { setNodeMaskOverride(~0u); }
        osgParticle::ParticleSystem* own(osgParticle::ParticleSystem* shared)
        {
            if (!shared) {
                return nullptr;
            }
            // The first request for a system makes the copy and later ones get the same, so a
            // drawable, its emitter and its updater end up with one common system.
            osg::ref_ptr<osgParticle::ParticleSystem>& copy = copies[shared];
            if (!copy.valid()) {
                copy = osg::clone(shared, osg::CopyOp::SHALLOW_COPY);
            }
            return copy.get();
        }
        void apply(osg::Geode& geode) override
        {
            for (unsigned i = 0; i < geode.getNumDrawables(); ++i) {
                if (auto* ps = dynamic_cast<osgParticle::ParticleSystem*>(geode.getDrawable(i))) {
                    geode.setDrawable(i, own(ps));
                }
            }
            traverse(geode);
        }
        void apply(osg::Node& node) override
        {
            if (auto* processor = dynamic_cast<osgParticle::ParticleProcessor*>(&node)) {
                processor->setParticleSystem(own(processor->getParticleSystem()));
            } else if (auto* updater = dynamic_cast<osgParticle::ParticleSystemUpdater*>(&node)) {
                // Holds the systems while the updater's list is emptied, so that none is freed
                // before it is copied.
                std::vector<osg::ref_ptr<osgParticle::ParticleSystem>> systems;
                for (unsigned i = 0; i < updater->getNumParticleSystems(); ++i) {
                    systems.emplace_back(updater->getParticleSystem(i));
                }
                updater->removeParticleSystem(0, updater->getNumParticleSystems());
                for (const auto& ps : systems) {
                    updater->addParticleSystem(own(ps.get()));
                }
            }
            traverse(node);
        }
        std::map<osgParticle::ParticleSystem*, osg::ref_ptr<osgParticle::ParticleSystem>> copies;
    } owner;
    explosion->accept(owner);
    return explosion;
}

// Returns null for a code not loaded yet, otherwise a clone with its own state set, so a colour
// put on one entity's model does not reach the cached one. Geometry stays shared.
osg::ref_ptr<osg::Node> ScenarioCtrDlg::getNodeByName(const std::string& code)
{
    auto it = modelCache.find(code);
    if (it == modelCache.end()) {
        return nullptr;
    }
    return osg::clone(it->second.get(), osg::CopyOp(osg::CopyOp::DEEP_COPY_STATESETS));
}

osg::ref_ptr<osg::Node> ScenarioCtrDlg::getBaseNode(const std::string& code)
{
    std::cout << tr("[Entity list] ").toUtf8().constData() << code << std::endl;
    osg::ref_ptr<osg::Node> copy = getNodeByName(code);
    std::cout << "objName:" << code << std::endl;
    if (copy.valid()) {
        std::cout << "[Model List] The name " << code << " is found from model list." << std::endl;
        return copy;
    }
    // A type code from the file names a data file only when it holds no folder
    // step; a file found missing is not looked for again for this scenario.
    osg::ref_ptr<osg::Node> model =
        isSafeCode(code) && !missingModels.count(code) ? readNode("icon_3d/" + code + ".ive") : nullptr;
    // Notes a missing file and a refused code alike, so the next entity of that type goes straight
    // to the box.
    if (!model.valid()) {
        missingModels.insert(code);
    }
    if (model.valid()) {
        model->setName(code);
        // The cache gets a clone because createBseGroup is about to colour the returned model.
        modelCache[code] = osg::clone(model.get(), osg::CopyOp(osg::CopyOp::DEEP_COPY_STATESETS));
        return model;
    }
    std::cout << tr("Model not found: ").toUtf8().constData() << code
              << tr(" Use Box alternative ").toUtf8().constData() << std::endl;
    return commonFunc::createShape(commonFunc::box);
}

// Adds each sample to both paths, which sort by time, and to both vertex lists, which keep the
// file's order. Of two samples of an entity with the same time, the later line replaces the
// earlier one in the path.
void ScenarioCtrDlg::processTrackData()
{
    const double s = modelScale;
    for (const ScnPosition* p : positionRecords) {
        auto it = entityTable.find(p->name);
        if (it == entityTable.end()) {
            continue;
        }
        osg::Vec3d mapPos, worldPos;
        osg::Quat local, world;
        placeSample(*p, mapPos, worldPos, local, world);
        commonFunc::_bseNode* n2 = it->second->node2d;
        commonFunc::_bseNode* n3 = it->second->node3d;
        n2->pathCallback->getAnimationPath()->insert(
            p->time, osg::AnimationPath::ControlPoint(mapPos, local, osg::Vec3d(s, s, s)));
        n3->pathCallback->getAnimationPath()->insert(
            p->time, osg::AnimationPath::ControlPoint(worldPos, world, osg::Vec3d(s, s, s)));
        n2->trackVertices->push_back(osg::Vec3(mapPos));
        n3->trackVertices->push_back(osg::Vec3(worldPos));
    }
    // A file without position lines, or whose last line is earlier than its
    // first, has no timeline.
    totalSeconds = 0;
    if (!positionRecords.empty()) {
        const float span = positionRecords.back()->time - positionRecords.front()->time;
        // First and last record count in file order across the entities: times 10 and 130.5 give
        // 120, the fraction cut off.
        totalSeconds = span > 0.0f ? static_cast<unsigned int>(span) : 0u;
    }
}

// Entities and eventRecords point to the same objects. File order is kept, and
// updateBseEngageEvent stops at the first event later than the clock, so an entity's events must
// stand in ascending time. An event of an unknown entity has no effect.
void ScenarioCtrDlg::processEventData()
{
    for (ScnEvent* e : eventRecords) {
        auto it = entityTable.find(e->entity);
        if (it != entityTable.end()) {
            it->second->events.push_back(e);
        }
    }
}

void ScenarioCtrDlg::createBsePath()
{
    for (auto& e : entityTable) {
        const double period3d = e.second->node3d->pathCallback->getAnimationPath()->getPeriod();
        const double period2d = e.second->node2d->pathCallback->getAnimationPath()->getPeriod();
        if (period3d == 0.0 && period2d == 0.0) {
            continue;
        }
        for (commonFunc::_bseNode* node : {e.second->node3d, e.second->node2d}) {
            if (node->trackVertices->empty()) {
                continue;
            }
            // Emptied first so that a repeated call replaces the old line instead of adding a
            // second.
            node->trackLineGroup->removeChildren(0, node->trackLineGroup->getNumChildren());
            osg::ref_ptr<osgEarth::DepthOffsetGroup> offset = new osgEarth::DepthOffsetGroup;
            offset->addChild(commonFunc::createPath(node->trackVertices.get(), 0));
            node->trackLineGroup->addChild(offset.get());
        }
    }
}

void ScenarioCtrDlg::addLastTrackPoint()
{
    for (auto& e : entityTable) {
        if (!isPlayable(e.second)) {
            continue;
        }
        for (commonFunc::_bseNode* node : {e.second->node2d, e.second->node3d}) {
            osg::AnimationPath* path = node->pathCallback->getAnimationPath();
            const osg::AnimationPath::ControlPoint last = path->getTimeControlPointMap().rbegin()->second;
            // An entity whose samples stop at 300 in a scenario of 1000 seconds then stands still
            // until 1000 instead of ending early, so reachedEnd can compare with one common time.
            path->insert(totalSeconds, last);
        }
    }
}

// The program is shared; the sides differ just in the uniform stored in each state set.
void ScenarioCtrDlg::createShaders(osg::StateSet* stateSet, osg::Vec4f color)
{
    stateSet->addUniform(new osg::Uniform("redOrBlueColor", color), osg::StateAttribute::ON);
    stateSet->setAttributeAndModes(highlightProgram.get(), osg::StateAttribute::ON);
}
