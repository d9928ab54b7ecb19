#pragma once
// The particle tool of the 3D globe. On the tab "Default Particle" each left
// click on the terrain puts a group of preset effects (explosion, explosion
// debris, fire, smoke, smoke trail, as the check boxes choose) at the clicked
// point, and the parameter controls tune the effects of the group placed
// last; on the tab "Custom Particle" each click puts a particle system built
// from the tab's controls. Undo takes off the newest group or system of the
// shown tab; Reset restores the defaults of both tabs.
//
// Every group and system hangs under its own geo-transform at the clicked
// point, a child of the 3D scene root. The positions of the preset effects,
// their records and the position boxes are offsets in the frame of that
// geo-transform, so the clicked point itself is (0, 0, 0).
#include "BaseDialog.h"
#include "ParticleEffectParameters.h"

#include <QMap>
#include <functional>
#include <osg/observer_ptr>
#include <osg/ref_ptr>
#include <osgEarth/GeoPoint>
#include <osgEarth/GeoTransform>
#include <osgParticle/Particle>
#include <osgParticle/ParticleEffect>
#include <osgViewer/View>

class ParticleMouseHandler;
class QCloseEvent;
class QDoubleSpinBox;
class osgApp;

namespace osgParticle {
class ParticleSystem;
}
namespace Ui {
class ParticleDialog;
}

class ParticleDialog : public BaseDialog
{
    Q_OBJECT
public:
    // The preset effect kinds; combo index i >= 1 of the effect selector
    // selects kind i - 1.
    enum Kind
    {
        Explosion = 0,
        ExplosionDebris = 1,
        Fire = 2,
        Smoke = 3,
        SmokeTrail = 4,
        KindCount = 5
    };

    ParticleDialog(osgApp* app, QWidget* parent = nullptr);
    ~ParticleDialog() override;

    // Binds the tool to the scene record and puts a new click handler on the
    // 3D view in place of the one before. Groups and systems placed earlier
    // stay in the scene but are no longer undone or tuned.
    void initParticleDialog(osgApp* app);
    // A terrain point (map SRS, z the height under it) from the handler.
    void mapClick(osgEarth::GeoPoint point);

    void initMapEffect();
    void initParticleEffect();
    void initParticleSys();

    // Scene builders.
    void buildParticleEffect(osgEarth::GeoPoint point);
    void buildParticleSystem(osgEarth::GeoPoint point);
    osgParticle::ParticleSystem* createParticles(osg::Group* group);
    osgParticle::Particle::Shape getCurrentShape() const;
    // A new preset effect of a kind at a position (offset in its group's frame).
    static osgParticle::ParticleEffect* createEffect(int kind, const osg::Vec3f& position, float scale,
                                                     float intensity);
    // Makes the effect's emitter and program work in the frame of its
    // group's geo-transform (osgParticle's local systems take world
    // coordinates); again after every change that sets them up anew.
    static void emitInGroupFrame(osgParticle::ParticleEffect* effect);

    // Read access for the host and tests.
    int getEffectCount() const { return effectCount; }
    int getSystemCount() const { return systemCount; }
    const QMap<int, ParticleEffectParameters>& getMapEffect() const { return mapEffect; }
    osgParticle::ParticleEffect* currentEffect(int kind) const { return curEffects.value(kind).get(); }
    osgParticle::ParticleEffect* groupEffect(int group, int kind) const
    {
        return effectGroups.value(group).value(kind).get();
    }
    osgEarth::GeoTransform* effectTransform(int group) const { return effectTransforms.value(group).get(); }
    osgEarth::GeoTransform* systemTransform(int system) const { return systemTransforms.value(system).get(); }
    ParticleMouseHandler* mouseHandler() const { return handler.get(); }

    // Replaces the texture file question of both Choose buttons (tests).
    using FileQuestion = std::function<QString()>;
    static void setFileQuestion(FileQuestion question);

public slots:
    void on_explosionCheckBox_clicked(bool checked);
    void on_explosionDebrisCheckBox_clicked(bool checked);
    void on_fireCheckBox_clicked(bool checked);
    void on_smokeCheckBox_clicked(bool checked);
    void on_smokeTrailCheckBox_clicked(bool checked);
    void on_chooseParticleComboBox_currentIndexChanged(int index);
    void on_autoSetupCheckBox_clicked(bool checked);
    void on_useLocalParticleCheckBox_clicked(bool checked);
    void on_posXSpinBox_valueChanged(double value);
    void on_posYSpinBox_valueChanged(double value);
    void on_posZSpinBox_valueChanged(double value);
    void on_windXSpinBox_valueChanged(double value);
    void on_windYSpinBox_valueChanged(double value);
    void on_windZSpinBox_valueChanged(double value);
    void on_scaleSpinBox_valueChanged(double value);
    void on_intensitySpinBox_valueChanged(double value);
    void on_startTimeSpinBox_valueChanged(double value);
    void on_emitterDurationSpinBox_valueChanged(double value);
    void on_particleDurationSpinBox_valueChanged(double value);
    void on_textureFileNameEdit_editingFinished();
    void on_chooseButton_clicked();
    void on_chooseButtonSys_clicked();
    void on_resetButton_clicked();
    void on_undoButton_clicked();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setCheckBox(bool checked, int kind);
    void setCurEffect();
    // Applies a tuning to the target effects (the selected kind, or every
    // current effect with "All") and their records; nothing before the
    // first group.
    void tune(const std::function<void(osgParticle::ParticleEffect*, ParticleEffectParameters&)>& apply);
    void tunePosition(int axis, double value);
    void tuneWind(int axis, double value);
    // A number of the effect (spin-box values reach it as floats) and its field.
    template <class Arg>
    void tuneValue(double value, void (osgParticle::ParticleEffect::*set)(Arg), float ParticleEffectParameters::*field);
    // Shows a record in the parameter controls.
    void showEntry(ParticleEffectParameters entry);
    osgEarth::GeoTransform* addGeoTransform(const osgEarth::GeoPoint& point);
    void removeHandler();
    QString askTextureFile();

    Ui::ParticleDialog* form = nullptr;
    osg::observer_ptr<osgViewer::View> view; // the viewer may go before the dialog
    osgApp* app = nullptr;
    osg::ref_ptr<ParticleMouseHandler> handler;
    int effectCount = 0;
    QMap<int, ParticleEffectParameters> mapEffect;
    QMap<int, osg::ref_ptr<osgParticle::ParticleEffect>> curEffects;
    QMap<int, QMap<int, osg::ref_ptr<osgParticle::ParticleEffect>>> effectGroups;
    QMap<int, osg::observer_ptr<osgEarth::GeoTransform>> effectTransforms; // the scene root owns them
    int systemCount = 0;
    QMap<int, osg::observer_ptr<osgEarth::GeoTransform>> systemTransforms;
};
