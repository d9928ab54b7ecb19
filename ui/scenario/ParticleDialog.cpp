/*
 * Places osgParticle effects and custom particle systems at points on the globe and lets the user
 * tune the effects. initParticleDialog puts the mouse handler on the view; mapClick then builds an
 * effect group or a particle system under a new GeoTransform, depending on the tab. The effect
 * boxes work on curEffects, the newest group, and keep mapEffect, one settings record per kind, in
 * step. effectCount and systemCount number the placed items and give undo its last index. Combo
 * index 0 means all kinds, index n means kind n - 1.
 */
#include "ParticleDialog.h"

#include "ParticleFrames.h"
#include "ParticleMouseHandler.h"
#include "PluginData.h"
#include "ZRStringUtil.h"
#include "osgApp.h"
#include "ui_ParticleDialog.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <osg/Geode>
#include <osg/Math>
#include <osg/Program>
#include <osgEarth/MapNode>
#include <osgParticle/ExplosionDebrisEffect>
#include <osgParticle/ExplosionEffect>
#include <osgParticle/FireEffect>
#include <osgParticle/ModularEmitter>
#include <osgParticle/ParticleSystem>
#include <osgParticle/ParticleSystemUpdater>
#include <osgParticle/RadialShooter>
#include <osgParticle/RandomRateCounter>
#include <osgParticle/SmokeEffect>
#include <osgParticle/SmokeTrailEffect>

namespace {
// A function-local static, made on first use and shared by all dialogs; while it is empty,
// askTextureFile opens the file dialog.
ParticleDialog::FileQuestion& fileQuestion()
{
    static ParticleDialog::FileQuestion question;
    return question;
}
} // namespace

void ParticleDialog::setFileQuestion(FileQuestion question)
{
    fileQuestion() = std::move(question);
}

ParticleDialog::ParticleDialog(osgApp* record, QWidget* parent)
    : BaseDialog(parent), form(new Ui::ParticleDialog), app(record)
{
    view = PluginData::get<osgViewer::View>(PluginData::View3d);
    form->setupUi(this);
    addTitleRow(tr("add particle"), form->verticalLayout_title, 0, 5);

    // The records come first: filling the combo box makes index 0 current, and its slot reads
    // them.
    initMapEffect();
    form->chooseParticleComboBox->addItems(
        {tr("All"), tr("Explosion"), tr("ExplosionDebris"), tr("Fire"), tr("Smoke"), tr("SmokeTrail")});
    form->chooseParticleComboBox->setCurrentIndex(0);
    form->textureFileNameEdit->setEnabled(false);
    form->chooseButton->setEnabled(false);
    form->shapeTypeComboBox->addItems(
        {tr("POINT"), tr("QUAD"), tr("QUAD_TRIANGLESTRIP"), tr("HEXAGON"), tr("LINE"), tr("USER")});
    effectCount = 0;
    systemCount = 0;
    initParticleSys();
}

ParticleDialog::~ParticleDialog()
{
    // The handler was made with a pointer to this dialog, so it leaves the view and is detached
    // before the form is deleted.
    removeHandler();
    if (handler.valid()) {
        handler->detach();
    }
    delete form;
}

void ParticleDialog::removeHandler()
{
    if (view.valid() && handler.valid()) {
        view->removeEventHandler(handler.get());
    }
}

// The dialog reacts to the map only after this call, as no other method creates the handler.
// Counting starts again at 0, so undo reaches just the groups placed from here on. A null record
// gives the handler a null map node.
void ParticleDialog::initParticleDialog(osgApp* record)
{
    app = record;
    effectCount = 0;
    systemCount = 0;
    if (!view.valid()) {
        view = PluginData::get<osgViewer::View>(PluginData::View3d);
    }
    removeHandler(); // never two of this tool's handlers on the view
    if (handler.valid()) {
        handler->detach();
    }
    handler = new ParticleMouseHandler(this, app ? app->_mapNode : osg::ref_ptr<osgEarth::MapNode>());
    if (view.valid()) {
        view->addEventHandler(handler.get());
    }
}

// Placed particles stay in the scene. The handler is off the view from here, so initParticleDialog
// has to run again before the tool takes map clicks.
void ParticleDialog::closeEvent(QCloseEvent* event)
{
    removeHandler();
    ZRStringUtil::setCurID(0);
    BaseDialog::closeEvent(event);
}

// Tab 0 places effects, tab 1 a particle system; on another tab the point is ignored.
void ParticleDialog::mapClick(osgEarth::GeoPoint point)
{
    if (form->particleTabWidget->currentIndex() == 0) {
        buildParticleEffect(point);
    } else if (form->particleTabWidget->currentIndex() == 1) {
        buildParticleSystem(point);
    }
}

// ---- records and controls -------------------------------------------------

void ParticleDialog::initMapEffect()
{
    for (int kind = 0; kind < KindCount; ++kind) {
        mapEffect[kind].reset();
    }
}

// Taking the record by value matters: setting a box runs a tune slot that writes to mapEffect, so
// a reference into that array could change halfway. If the effect stood at (0, 5, 0) and the
// record held (1, 2, 3), setting X would store (1, 5, 0) and the Y box would then get 5 instead of
// 2.
void ParticleDialog::showEntry(ParticleEffectParameters entry)
{
    // Each box whose value changes tunes the target effects of the selection.
    form->autoSetupCheckBox->setChecked(entry.automaticSetup);
    // setChecked does not emit clicked, so the two check boxes only display the record, while the
    // spin boxes below do reach the effects.
    form->useLocalParticleCheckBox->setChecked(entry.useLocalParticleSystem);
    form->posXSpinBox->setValue(entry.position.x());
    form->posYSpinBox->setValue(entry.position.y());
    form->posZSpinBox->setValue(entry.position.z());
    form->windXSpinBox->setValue(entry.wind.x());
    form->windYSpinBox->setValue(entry.wind.y());
    form->windZSpinBox->setValue(entry.wind.z());
    form->scaleSpinBox->setValue(entry.scale);
    form->intensitySpinBox->setValue(entry.intensity);
    form->startTimeSpinBox->setValue(entry.startTime);
    form->emitterDurationSpinBox->setValue(entry.emitterDuration);
    form->particleDurationSpinBox->setValue(entry.particleDuration);
}

// Restores all records and shows the first. When a group exists and box values change, showEntry
// tunes its effects to them as well. Ticking the boxes from code emits no clicked signal, so no
// effect enters the scene.
void ParticleDialog::initParticleEffect()
{
    initMapEffect();
    form->chooseParticleComboBox->setCurrentIndex(0);
    for (QCheckBox* box : {form->explosionCheckBox, form->explosionDebrisCheckBox, form->fireCheckBox,
                           form->smokeCheckBox, form->smokeTrailCheckBox}) {
        box->setChecked(true);
    }
    // Called explicitly because setCurrentIndex(0) emits nothing if All was already selected.
    showEntry(mapEffect[0]);
}

// These values are read when a system is built, so systems already placed keep theirs.
void ParticleDialog::initParticleSys()
{
    form->shapeTypeComboBox->setCurrentIndex(1); // QUAD
    form->lifeTimeSpinBox->setValue(3);
    form->radiusSpinBox->setValue(0.2);
    form->massSpinBox->setValue(0.1);
    form->lightingCheckBox->setChecked(false);
    form->emissiveCheckBox->setChecked(true);
    // Size runs from minimum to maximum over a particle's life: with a life of 3 s it grows from 1
    // to 12 and is about 6.5 halfway. Alpha runs from 0 to 1 in the same way.
    form->sizeMaxSpinBox->setValue(12);
    form->sizeMinSpinBox->setValue(1);
    form->alphaMaxSpinBox->setValue(1);
    form->alphaMinSpinBox->setValue(0);
    for (QDoubleSpinBox* box : {form->velocityXSpinBox, form->velocityYSpinBox, form->velocityZSpinBox,
                                form->AngularXSpinBox, form->AngularYSpinBox, form->AngularZSpinBox,
                                form->AngleXSpinBox, form->AngleYSpinBox, form->AngleZSpinBox}) {
        box->setValue(0);
    }
    form->colorMaxXSpinBox->setValue(0.4);
    form->colorMaxYSpinBox->setValue(0.4);
    form->colorMaxZSpinBox->setValue(0.1);
    form->colorMaxWSpinBox->setValue(1.0);
    form->colorMinXSpinBox->setValue(0.1);
    form->colorMinYSpinBox->setValue(0.1);
    form->colorMinZSpinBox->setValue(0.1);
    form->colorMinWSpinBox->setValue(0.5);
    form->textureFileNameEditSys->setText(QStringLiteral("images/smoke.rgb"));
}

// Switches the boxes to another record. Choosing All first copies record 0 over the others,
// keeping each one's texture, so that the shared boxes stand for one common setting; index -1
// (nothing selected) changes nothing.
void ParticleDialog::on_chooseParticleComboBox_currentIndexChanged(int index)
{
    int shown = 0;
    if (index >= 1) {
        form->textureFileNameEdit->setEnabled(true);
        form->chooseButton->setEnabled(true);
        // setText does not emit editingFinished, so the effect's texture stays untouched.
        form->textureFileNameEdit->setText(QString::fromStdString(mapEffect[index - 1].textureFileName));
        shown = index - 1;
    } else if (index == 0) {
        form->textureFileNameEdit->setEnabled(false);
        form->chooseButton->setEnabled(false);
        // The combo has one entry more than there are kinds: with 6 entries this visits kinds 1 to
        // 4, record 0 being the source.
        for (int kind = 1; kind <= form->chooseParticleComboBox->count() - 2; ++kind) {
            const std::string texture = mapEffect[kind].textureFileName;
            mapEffect[kind] = mapEffect[0];
            mapEffect[kind].textureFileName = texture;
        }
    } else {
        return;
    }
    showEntry(mapEffect[shown]);
}

// ---- tuning -----------------------------------------------------------------

void ParticleDialog::tune(const std::function<void(osgParticle::ParticleEffect*, ParticleEffectParameters&)>& apply)
{
    // Nothing placed, or all undone: neither effects nor records change. Undo leaves old effects
    // in curEffects, so this count is what keeps them out of reach.
    if (effectCount <= 0) {
        return;
    }
    const int index = form->chooseParticleComboBox->currentIndex();
    QList<int> kinds;
    if (index >= 1) {
        kinds << index - 1;
    } else {
        // curEffects also holds effects whose box is unticked; they are tuned outside the scene.
        for (int kind = 0; kind < curEffects.size(); ++kind) {
            kinds << kind;
        }
    }
    for (int kind : kinds) {
        osgParticle::ParticleEffect* effect = curEffects.value(kind).get();
        if (effect) {
            apply(effect, mapEffect[kind]);
            // A tuned effect sets up its emitter and program anew.
            emitInGroupFrame(effect);
        }
    }
    // The group draws again and sees whether it moves now.
    if (view.valid()) {
        view->requestRedraw();
    }
}

// Starts from each effect's own position and changes one axis, so under All the effects can keep
// different values on the other two. The record then takes the full result.
void ParticleDialog::tunePosition(int axis, double value)
{
    tune([axis, value](osgParticle::ParticleEffect* effect, ParticleEffectParameters& entry) {
        osg::Vec3 position = effect->getPosition();
        position[axis] = static_cast<float>(value);
        effect->setPosition(position);
        entry.position = position;
    });
}

void ParticleDialog::tuneWind(int axis, double value)
{
    tune([axis, value](osgParticle::ParticleEffect* effect, ParticleEffectParameters& entry) {
        osg::Vec3 wind = effect->getWind();
        wind[axis] = static_cast<float>(value);
        effect->setWind(wind);
        entry.wind = wind;
    });
}

// Arg follows the setter's parameter, which lets one template serve the float setters such as
// setScale and the double ones such as setStartTime.
template <class Arg>
void ParticleDialog::tuneValue(double value, void (osgParticle::ParticleEffect::*set)(Arg),
                               float ParticleEffectParameters::*field)
{
    const float v = static_cast<float>(value);
    tune([v, set, field](osgParticle::ParticleEffect* effect, ParticleEffectParameters& entry) {
        (effect->*set)(v);
        entry.*field = v;
    });
}

void ParticleDialog::on_autoSetupCheckBox_clicked(bool checked)
{
    tune([checked](osgParticle::ParticleEffect* effect, ParticleEffectParameters& entry) {
        effect->setAutomaticSetup(checked);
        entry.automaticSetup = checked;
    });
}

void ParticleDialog::on_useLocalParticleCheckBox_clicked(bool checked)
{
    tune([checked](osgParticle::ParticleEffect* effect, ParticleEffectParameters& entry) {
        effect->setUseLocalParticleSystem(checked);
        entry.useLocalParticleSystem = checked;
    });
}

void ParticleDialog::on_posXSpinBox_valueChanged(double value)
{
    tunePosition(0, value);
}

void ParticleDialog::on_posYSpinBox_valueChanged(double value)
{
    tunePosition(1, value);
}

void ParticleDialog::on_posZSpinBox_valueChanged(double value)
{
    tunePosition(2, value);
}

void ParticleDialog::on_windXSpinBox_valueChanged(double value)
{
    tuneWind(0, value);
}

void ParticleDialog::on_windYSpinBox_valueChanged(double value)
{
    tuneWind(1, value);
}

void ParticleDialog::on_windZSpinBox_valueChanged(double value)
{
    tuneWind(2, value);
}

void ParticleDialog::on_scaleSpinBox_valueChanged(double value)
{
    tuneValue(value, &osgParticle::ParticleEffect::setScale, &ParticleEffectParameters::scale);
}

void ParticleDialog::on_intensitySpinBox_valueChanged(double value)
{
    tuneValue(value, &osgParticle::ParticleEffect::setIntensity, &ParticleEffectParameters::intensity);
}

void ParticleDialog::on_startTimeSpinBox_valueChanged(double value)
{
    tuneValue(value, &osgParticle::ParticleEffect::setStartTime, &ParticleEffectParameters::startTime);
}

void ParticleDialog::on_emitterDurationSpinBox_valueChanged(double value)
{
    tuneValue(value, &osgParticle::ParticleEffect::setEmitterDuration, &ParticleEffectParameters::emitterDuration);
}

void ParticleDialog::on_particleDurationSpinBox_valueChanged(double value)
{
    tuneValue(value, &osgParticle::ParticleEffect::setParticleDuration, &ParticleEffectParameters::particleDuration);
}

void ParticleDialog::on_textureFileNameEdit_editingFinished()
{
    // The selected kind's current effect; it acts from the first group on.
    const int kind = form->chooseParticleComboBox->currentIndex() - 1;
    if (kind < 0 || effectCount <= 0) {
        return;
    }
    osgParticle::ParticleEffect* effect = curEffects.value(kind).get();
    if (!effect) {
        return;
    }
    const std::string texture = form->textureFileNameEdit->text().toStdString();
    effect->setTextureFileName(texture);
    // Setting the texture can rebuild the effect's parts, so the reference frame is applied again.
    emitInGroupFrame(effect);
    mapEffect[kind].textureFileName = texture;
}

QString ParticleDialog::askTextureFile()
{
    if (fileQuestion()) {
        return fileQuestion()();
    }
    return QFileDialog::getOpenFileName(this, tr("Open Texture File"), QString(), tr("texture files (*.*)"));
}

void ParticleDialog::on_chooseButton_clicked()
{
    const QString path = askTextureFile();
    // A cancelled dialog returns an empty path and keeps the current texture.
    if (path.isEmpty()) {
        return;
    }
    form->textureFileNameEdit->setText(path);
    // Called by hand, since text set from code emits no editingFinished.
    on_textureFileNameEdit_editingFinished();
}

void ParticleDialog::on_chooseButtonSys_clicked()
{
    const QString path = askTextureFile();
    if (!path.isEmpty()) {
        form->textureFileNameEditSys->setText(path);
    }
}

// ---- effect kinds, undo and reset -------------------------------------------

void ParticleDialog::on_explosionCheckBox_clicked(bool checked)
{
    setCheckBox(checked, Explosion);
}

void ParticleDialog::on_explosionDebrisCheckBox_clicked(bool checked)
{
    setCheckBox(checked, ExplosionDebris);
}

void ParticleDialog::on_fireCheckBox_clicked(bool checked)
{
    setCheckBox(checked, Fire);
}

void ParticleDialog::on_smokeCheckBox_clicked(bool checked)
{
    setCheckBox(checked, Smoke);
}

void ParticleDialog::on_smokeTrailCheckBox_clicked(bool checked)
{
    setCheckBox(checked, SmokeTrail);
}

void ParticleDialog::setCheckBox(bool checked, int kind)
{
    if (effectCount <= 0) {
        return;
    }
    // effectCount is one past the newest group, the only one the boxes change.
    const int group = effectCount - 1;
    osgEarth::GeoTransform* transform = effectTransforms.value(group).get();
    if (!transform) {
        return;
    }
    // The current effect leaves the group in both cases: a ticked box puts a
    // new one in its place rather than a second, unreachable effect beside it.
    if (curEffects.value(kind).valid()) {
        transform->removeChild(curEffects.value(kind).get());
    }
    if (checked) {
        osg::ref_ptr<osgParticle::ParticleEffect> effect =
            createEffect(kind, mapEffect[0].position, mapEffect[kind].scale, mapEffect[kind].intensity);
        // Both maps get the new effect: tune works through curEffects, and setCurEffect fetches it
        // from effectGroups after an undo.
        curEffects[kind] = effect;
        effectGroups[group][kind] = effect;
        transform->addChild(effect.get());
    }
}

// Makes the group numbered effectCount - 1 current, so the count has to be lowered first. The
// records are read back from the effects themselves, which brings back the older group's tuning.
void ParticleDialog::setCurEffect()
{
    const QMap<int, osg::ref_ptr<osgParticle::ParticleEffect>> group = effectGroups.value(effectCount - 1);
    for (int kind = 0; kind < KindCount; ++kind) {
        curEffects[kind] = group.value(kind);
    }
    for (int kind = 0; kind < form->chooseParticleComboBox->count() - 1; ++kind) {
        const osgParticle::ParticleEffect* effect = curEffects.value(kind).get();
        if (!effect) {
            continue;
        }
        ParticleEffectParameters& entry = mapEffect[kind];
        entry.automaticSetup = effect->getAutomaticSetup();
        entry.useLocalParticleSystem = effect->getUseLocalParticleSystem();
        entry.position = effect->getPosition();
        entry.wind = effect->getWind();
        entry.scale = effect->getScale();
        entry.intensity = effect->getIntensity();
        entry.startTime = static_cast<float>(effect->getStartTime());
        entry.emitterDuration = static_cast<float>(effect->getEmitterDuration());
        entry.particleDuration = static_cast<float>(effect->getParticleDuration());
        entry.textureFileName = effect->getTextureFileName();
    }
}

// Removes the newest item of the open tab. With groups 0 to 2 placed, effectCount goes from 3 to
// 2, transform 2 leaves the root and group 1 becomes current. The map entries stay until the next
// group takes that number.
void ParticleDialog::on_undoButton_clicked()
{
    osg::Group* root = app ? app->_root.get() : nullptr;
    const int tab = form->particleTabWidget->currentIndex();
    if (tab == 0 && effectCount > 0) {
        --effectCount;
        if (root && effectTransforms.value(effectCount).valid()) {
            root->removeChild(effectTransforms.value(effectCount).get());
        }
        if (effectCount > 0) {
            setCurEffect();
        }
    } else if (tab == 1 && systemCount > 0) {
        --systemCount;
        if (root && systemTransforms.value(systemCount).valid()) {
            root->removeChild(systemTransforms.value(systemCount).get());
        }
    }
}

void ParticleDialog::on_resetButton_clicked()
{
    initParticleEffect();
    initParticleSys();
}

// ---- scene builders -----------------------------------------------------------

osgEarth::GeoTransform* ParticleDialog::addGeoTransform(const osgEarth::GeoPoint& point)
{
    // Needs a valid app and root, which both builders check beforehand.
    osg::ref_ptr<osgEarth::GeoTransform> transform = new osgEarth::GeoTransform;
    if (app->_mapNode.valid()) {
        // Given before the position, because a height relative to the ground can only be resolved
        // against a terrain.
        transform->setTerrain(app->_mapNode->getTerrain());
    }
    transform->setPosition(point);
    // Particles are drawn by the fixed pipeline, with their textures: the
    // scene root's highlight program would draw them as plain squares.
    transform->getOrCreateStateSet()->setAttributeAndModes(new osg::Program, osg::StateAttribute::ON);
    // Its particles move every frame until they have all ended or the group
    // is undone.
    transform->setCullCallback(new ParticleFrames);
    app->_root->addChild(transform.get());
    // The root holds a reference by now, so the plain pointer stays valid after the local one
    // goes.
    return transform.get();
}

// Returns an object nobody holds yet: the caller has to store it in a ref_ptr or a group at once.
// An unknown kind gives null.
osgParticle::ParticleEffect* ParticleDialog::createEffect(int kind, const osg::Vec3f& position, float scale,
                                                          float intensity)
{
    osgParticle::ParticleEffect* effect = nullptr;
    switch (kind) {
    case Explosion:
        effect = new osgParticle::ExplosionEffect(position, scale, intensity);
        break;
    case ExplosionDebris:
        effect = new osgParticle::ExplosionDebrisEffect(position, scale, intensity);
        break;
    case Fire:
        effect = new osgParticle::FireEffect(position, scale, intensity);
        break;
    case Smoke:
        effect = new osgParticle::SmokeEffect(position, scale, intensity);
        break;
    case SmokeTrail:
        effect = new osgParticle::SmokeTrailEffect(position, scale, intensity);
        break;
    default:
        return nullptr;
    }
    emitInGroupFrame(effect);
    return effect;
}

// Has to follow each creation or re-tuning of an effect; createEffect, tune and the texture slot
// call it. Repeating it changes nothing.
void ParticleDialog::emitInGroupFrame(osgParticle::ParticleEffect* effect)
{
    // An effect with a local particle system takes its position, wind and
    // gravity as world coordinates: under the group's geo-transform its
    // particles landed at the centre of the earth and nothing was seen. Its
    // emitter and program work in the frame of the geo-transform instead,
    // where the position and the particle system are.
    if (!effect) {
        return;
    }
    if (effect->getEmitter()) {
        effect->getEmitter()->setReferenceFrame(osgParticle::ParticleProcessor::RELATIVE_RF);
    }
    if (effect->getProgram()) {
        effect->getProgram()->setReferenceFrame(osgParticle::ParticleProcessor::RELATIVE_RF);
    }
}

void ParticleDialog::buildParticleEffect(osgEarth::GeoPoint point)
{
    QCheckBox* boxes[KindCount] = {form->explosionCheckBox, form->explosionDebrisCheckBox, form->fireCheckBox,
                                   form->smokeCheckBox, form->smokeTrailCheckBox};
    bool any = false;
    for (QCheckBox* box : boxes) {
        any = any || box->isChecked();
    }
    // Checked before anything is built, so a click with no kind ticked adds no empty group and
    // takes no number.
    if (!any || !app || !app->_root.valid()) {
        return;
    }
    // The geo-transform stands at the clicked point, so the effects stand at
    // its origin.
    const osg::Vec3f position(0.f, 0.f, 0.f);
    osgEarth::GeoTransform* transform = addGeoTransform(point);
    effectTransforms[effectCount] = transform;
    for (int kind = 0; kind < KindCount; ++kind) {
        // Clears offsets tuned on the previous group, so setCheckBox, which uses record 0's
        // position, puts later effects at the new point.
        mapEffect[kind].position = position;
    }
    QMap<int, osg::ref_ptr<osgParticle::ParticleEffect>> group;
    for (int kind = 0; kind < KindCount; ++kind) {
        // Made for unticked kinds too: they stay out of the scene but have settings that tune can
        // change and setCurEffect can read back.
        group[kind] = createEffect(kind, position, mapEffect[kind].scale, mapEffect[kind].intensity);
    }
    for (int kind = 0; kind < KindCount; ++kind) {
        if (boxes[kind]->isChecked()) {
            transform->addChild(group[kind].get());
        }
    }
    effectGroups[effectCount] = group;
    curEffects = group;
    // curEffects has to be the new group by now. Setting a box runs tunePosition: if posX still
    // shows 50 from the group before, going to 0 would otherwise pull that older group's effects
    // back to its origin.
    form->posXSpinBox->setValue(position.x());
    form->posYSpinBox->setValue(position.y());
    form->posZSpinBox->setValue(position.z());
    ++effectCount;
}

void ParticleDialog::buildParticleSystem(osgEarth::GeoPoint point)
{
    if (!app || !app->_root.valid()) {
        return;
    }
    osgEarth::GeoTransform* transform = addGeoTransform(point);
    form->posLongSpinBox->setValue(point.x());
    form->posLatSpinBox->setValue(point.y());
    form->posAltSpinBox->setValue(point.z());
    osgParticle::ParticleSystem* system = createParticles(transform);
    osg::ref_ptr<osgParticle::ParticleSystemUpdater> updater = new osgParticle::ParticleSystemUpdater;
    // The updater moves the particles and the geode draws them. The emitter already went in first,
    // inside createParticles, so traversal meets emitter, updater and drawable in that order.
    updater->addParticleSystem(system);
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(system);
    transform->addChild(updater.get());
    transform->addChild(geode.get());
    systemTransforms[systemCount] = transform;
    ++systemCount;
}

osgParticle::Particle::Shape ParticleDialog::getCurrentShape() const
{
    // The cases follow the order in which the constructor fills the combo box; changing one means
    // changing the other. The last entry and an empty selection both give USER.
    switch (form->shapeTypeComboBox->currentIndex()) {
    case 0:
        return osgParticle::Particle::POINT;
    case 1:
        return osgParticle::Particle::QUAD;
    case 2:
        return osgParticle::Particle::QUAD_TRIANGLESTRIP;
    case 3:
        return osgParticle::Particle::HEXAGON;
    case 4:
        return osgParticle::Particle::LINE;
    default:
        return osgParticle::Particle::USER;
    }
}

// Reads the form once, so later edits affect just the next system. The emitter it adds to group
// holds the system, which is why the plain pointer stays valid after release gives up the local
// reference.
osgParticle::ParticleSystem* ParticleDialog::createParticles(osg::Group* group)
{
    osg::ref_ptr<osgParticle::ParticleSystem> system = new osgParticle::ParticleSystem;
    osgParticle::Particle particle;
    particle.setShape(getCurrentShape());
    particle.setLifeTime(form->lifeTimeSpinBox->value());
    particle.setRadius(static_cast<float>(form->radiusSpinBox->value()));
    particle.setMass(static_cast<float>(form->massSpinBox->value()));
    particle.setSizeRange(osgParticle::rangef(static_cast<float>(form->sizeMinSpinBox->value()),
                                              static_cast<float>(form->sizeMaxSpinBox->value())));
    particle.setAlphaRange(osgParticle::rangef(static_cast<float>(form->alphaMinSpinBox->value()),
                                               static_cast<float>(form->alphaMaxSpinBox->value())));
    const auto vec4 = [](QDoubleSpinBox* r, QDoubleSpinBox* g, QDoubleSpinBox* b, QDoubleSpinBox* a) {
        return osg::Vec4(static_cast<float>(r->value()), static_cast<float>(g->value()), static_cast<float>(b->value()),
                         static_cast<float>(a->value()));
    };
    const auto vec3 = [](QDoubleSpinBox* x, QDoubleSpinBox* y, QDoubleSpinBox* z) {
        return osg::Vec3(static_cast<float>(x->value()), static_cast<float>(y->value()),
                         static_cast<float>(z->value()));
    };
    particle.setColorRange(osgParticle::rangev4(
        vec4(form->colorMinXSpinBox, form->colorMinYSpinBox, form->colorMinZSpinBox, form->colorMinWSpinBox),
        vec4(form->colorMaxXSpinBox, form->colorMaxYSpinBox, form->colorMaxZSpinBox, form->colorMaxWSpinBox)));
    particle.setVelocity(vec3(form->velocityXSpinBox, form->velocityYSpinBox, form->velocityZSpinBox));
    particle.setAngle(vec3(form->AngleXSpinBox, form->AngleYSpinBox, form->AngleZSpinBox));
    particle.setAngularVelocity(vec3(form->AngularXSpinBox, form->AngularYSpinBox, form->AngularZSpinBox));
    // Taken as a copy, so the particle has to be complete by this point.
    system->setDefaultParticleTemplate(particle);
    system->setDefaultAttributes(form->textureFileNameEditSys->text().toStdString(),
                                 form->emissiveCheckBox->isChecked(), form->lightingCheckBox->isChecked(), 0);

    osg::ref_ptr<osgParticle::RandomRateCounter> counter = new osgParticle::RandomRateCounter;
    // Particles per second; with the default life of 3 s about 90 to 150 are alive at a time.
    counter->setRateRange(30, 50);
    osg::ref_ptr<osgParticle::RadialShooter> shooter = new osgParticle::RadialShooter;
    // PI / 8 is 22.5 degrees: theta tilts the shot from the Z axis by at most that, phi swings it
    // about that axis.
    const float eighth = static_cast<float>(osg::PI / 8.0);
    shooter->setThetaRange(-eighth, eighth);
    shooter->setPhiRange(-eighth, eighth);
    // No program is attached, so no force acts: at speed 10 to 15 and a life of 3 s a particle
    // travels 30 to 45 units.
    shooter->setInitialSpeedRange(10, 15);

    osg::ref_ptr<osgParticle::ModularEmitter> emitter = new osgParticle::ModularEmitter;
    emitter->setParticleSystem(system.get());
    emitter->setCounter(counter.get());
    emitter->setShooter(shooter.get());
    group->addChild(emitter.get());
    return system.release();
}
