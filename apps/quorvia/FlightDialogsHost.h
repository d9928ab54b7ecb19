#pragma once
// The host's flight and simulation dialogs on the "Flight" ribbon page:
// flight file playback, the fly-through along a line annotation, the
// simulator launcher (each answering its command object signal), the
// atmosphere choice and mesh model import.
#include <QObject>
#include <QPointer>
#include <memory>
#include <osg/Group>
#include <osg/ref_ptr>
#include <vector>

class FlightDlg;
class MainWindow;
class ReadFlightFileDlg;
class SimModel;
class StartFgDialog;

class FlightDialogsHost : public QObject
{
    Q_OBJECT
public:
    // Builds the ribbon actions and answers the command object's signals.
    explicit FlightDialogsHost(MainWindow* window);
    ~FlightDialogsHost() override;

    ReadFlightFileDlg* openFlightFile();
    // On the vertices of the selected line annotation, else of the document's
    // first one; null (and a status message) without any.
    FlightDlg* openFlyThrough();
    StartFgDialog* openLauncher();
    // Asks for the atmosphere mode and keeps it when accepted. Nothing acts
    // on it yet: the engine has one sky.
    void chooseAtmosphere();
    int atmosphereMode() const { return m_atmosMode; }
    // What the atmosphere command tells its user: the modes change nothing.
    static QString atmosphereNote();
    // Reads a mesh model into a group at the 3D view's focal point; null when
    // it could not be read (the status bar says why).
    SimModel* importMeshModel(const QString& path);

    // The points of the selected line annotation, else of the open
    // document's first line annotation.
    std::vector<osg::Vec3d> lineAnnotation() const;

    // Before a new document replaces the scene: the dialogs bound to the old
    // one go.
    void documentClosing();

private:
    // Asks for a mesh model file and imports it (importMeshModel).
    void chooseMeshModel();

    struct Mesh
    {
        std::unique_ptr<SimModel> model;
        std::vector<double> controls; // the control values its meshes use
        osg::ref_ptr<osg::Group> place;
    };

    MainWindow* m_window;
    QPointer<ReadFlightFileDlg> m_flightFile;
    QPointer<FlightDlg> m_flyThrough;
    osg::ref_ptr<osg::Group> m_playbackGroup;
    int m_atmosMode = 0;
    std::vector<std::unique_ptr<Mesh>> m_meshes;
};
