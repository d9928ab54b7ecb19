#pragma once
// The 3D view's effects and the "View" ribbon page that drives them: the
// compass and the minimap (shown by default), the sky manipulator in place of
// the globe manipulator (which is kept and put back), and rain or snow at a
// chosen intensity.
#include "AnimationFrames.h"

#include <QObject>
#include <QTimer>
#include <osg/MatrixTransform>
#include <osg/ref_ptr>
#include <osgEarth/GeoData>
#include <osgGA/CameraManipulator>

class Compass;
class MainWindow;
class Minimap;
class PrecipitationEffect_zr;
class QAction;
class SkyManipulator;
namespace osgEarth {
class MapNode;
namespace Util {
class FogEffect;
}
} // namespace osgEarth

class MainWindowView : public QObject
{
    Q_OBJECT
public:
    enum class Weather
    {
        None,
        Rain,
        Snow
    };

    // Builds the "View" page on the window's ribbon and the compass.
    explicit MainWindowView(MainWindow* window);
    ~MainWindowView() override;

    // After a document's map nodes and manipulators are in place: the compass
    // and the weather join the new scene, a new minimap follows the new map,
    // and the globe manipulator drives the 3D view.
    void documentOpened(osgEarth::MapNode* mapNode3d);

    void setCompassShown(bool on);
    void setMinimapShown(bool on);
    void setSkyManipulator(bool on);
    void startWeather(Weather weather, float intensity);
    void stopWeather();

    Compass* compass() const { return m_compass.get(); }
    Minimap* minimap() const { return m_minimap.get(); }
    PrecipitationEffect_zr* precipitation() const { return m_precipitation.get(); }
    // The weather's fog over the 3D map (its fog is set only while it rains or snows).
    osgEarth::Util::FogEffect* fog() const { return m_fog.get(); }
    Weather weather() const { return m_weather; }
    bool isWeatherDrawing() const { return m_weatherFrames.isRunning(); }
    float intensity() const { return m_intensity; }
    bool compassShown() const { return m_compassShown; }
    bool minimapShown() const { return m_minimapShown; }
    bool skyManipulator() const { return m_sky.valid(); }
    QTimer& minimapTimer() { return m_minimapTimer; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPage();
    void tick();
    void placeMinimap();
    void showMinimap(bool on);
    void attachToScene();
    void followFocalPoint(bool force);

    MainWindow* m_window;
    osg::ref_ptr<Compass> m_compass;
    osg::ref_ptr<Minimap> m_minimap;
    osg::ref_ptr<PrecipitationEffect_zr> m_precipitation;
    // Puts the weather's grid upright at the place the globe camera looks at.
    osg::ref_ptr<osg::MatrixTransform> m_weatherFrame;
    // Applies the precipitation's fog to the globe near the ground.
    osg::ref_ptr<osgEarth::Util::FogEffect> m_fog;
    osgEarth::GeoPoint m_weatherPlace;
    osg::ref_ptr<SkyManipulator> m_sky;
    osg::ref_ptr<osgGA::CameraManipulator> m_keptManipulator;
    QTimer m_minimapTimer;
    // What the minimap's camera clears and culls while it shows.
    GLbitfield m_minimapClearMask = 0;
    osg::Node::NodeMask m_minimapCullMask = ~0u;
    Weather m_weather = Weather::None;
    // Rain and snow move every frame.
    AnimationFrames m_weatherFrames;
    float m_intensity = 0.5f;
    bool m_compassShown = true;
    bool m_minimapShown = true;
    QAction* m_compassAction = nullptr;
    QAction* m_minimapAction = nullptr;
    QAction* m_skyAction = nullptr;
};
