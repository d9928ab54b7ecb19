#pragma once
// The flight monitor: puts aircraft on the 3D globe and moves them from pose
// records that arrive as UDP datagrams or from a replayed flight log. It keys
// aircraft by the sender id of the records, creates an aircraft the first
// time it meets an id of a known type, hands every later record to its
// aircraft, writes the flight log, shows the primary flight display for the
// local aircraft and starts and ends the companion programs.
//
// Command line: "--csvpath=FILE" replays FILE instead of listening; "--csv"
// writes a flight log; "--jsbsim" starts the flight-dynamics program;
// "--udpserver" starts the pose sender.
#include "AnimationFrames.h"
#include "BaseDialog.h"
#include "FlightData.h"
#include "FlightRecordFilter.h"

#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

class QProcess;
class QUdpSocket;
#include "WidgetPFD.h"
class WorkThread;

namespace osg {
class Group;
class Vec3d;
} // namespace osg
namespace osgViewer {
class View;
}
namespace quorvia {
class AirPlane;
}

class BaseFly : public BaseDialog
{
    Q_OBJECT
public:
    BaseFly(osg::Group* group, osgViewer::View* view, bool viewOnly = false, BaseDialog* parent = nullptr);
    ~BaseFly() override;

    // Ends the monitor's work: no more records, no display, no companions,
    // no aircraft; the camera flies home.
    void clearNode();

    // Applies one record: a known aircraft gets it (and the display and the
    // log follow); a new id of a known type creates its aircraft.
    void recvData(const FlightData& data);
    // A record carried over from the replay worker; ignored after clearNode.
    void applyReplayed(const FlightData& data);

    bool isUdp() const { return !replay; }
    QString getCSVPath() const { return csvPath; }

    // The port the datagram socket listens on, 0 without one.
    quint16 listeningPort() const;
    const QList<quorvia::AirPlane*>& aircraft() const { return airPlanes; }
    WidgetPFD* flightDisplay() const { return pfd.data(); }
    bool isLogging() const { return logging; }
    QString logFilePath() const { return logFile.fileName(); }
    const FlightData& originPose() const { return origin; }
    QStringList models() const { return modelList; }
    bool workerRunning() const;
    // Records arrived within the last moment: the host draws.
    bool isDrawing() const { return frames.isRunning(); }
    // Records dropped for a pose that is no finite number or out of range.
    unsigned droppedRecords() const { return filter.dropped(); }
    static constexpr int drawGraceMilliseconds = 1000;

    // One flight log line for a record (current: the local aircraft's flag;
    // msecs: the writer's clock, milliseconds since 1970 UTC).
    static QByteArray formatLogLine(bool current, const FlightData& data, qint64 msecs);

    // The replay path of a "--csvpath=FILE" argument (the text after its
    // first "="); false for any other argument.
    static bool replayPathOf(const QString& argument, QString* path);

    // The program arguments the monitors read: the application's, unless
    // replaced here (an empty list restores them).
    static QStringList arguments();
    static void setArguments(const QStringList& arguments);

protected:
    virtual void initUDPServer();
    virtual void initJsbsim();
    virtual void initCSVFile();
    void initThread();

    // Starts a companion program once per monitor.
    void startJsbsim();
    void startPoseSender();

    // A flight log is replayed from csvPath instead of listening for datagrams.
    bool replay = false;
    QString csvPath;

private slots:
    void recvData();

private:
    void initFlyClient();
    // The flight display of the local aircraft, over the host's views.
    void initDisplay();
    void initNet();
    void initLogFile();
    quorvia::AirPlane* getAirPlaneById(const QString& id) const;
    void setViewPoint(const osg::Vec3d& lonLatAlt, const osg::Vec3d& headingPitchRange);
    void flyDataLog(quorvia::AirPlane* plane, const FlightData& data);
    void startCompanion(const QString& name, const QStringList& arguments, bool searchPath);

    FlightData origin = FlightData::zeroed();
    QHostAddress localAddress;
    quint16 port = 0;
    QUdpSocket* udpSocket = nullptr;
    osg::Group* group = nullptr;
    osgViewer::View* view = nullptr;
    QStringList modelList;
    QList<quorvia::AirPlane*> airPlanes;
    QList<QPair<QString, QProcess*>> processes; // every companion started, by name
    QFile logFile;
    bool logging = false;
    WorkThread* workThread = nullptr;
    bool billboard = false;
    bool colorRibbon = false;
    QPointer<WidgetPFD> pfd;
    bool cleared = false;
    // The host draws while records arrive and for a moment after the last,
    // so every pose shows.
    AnimationFrames frames;
    QTimer framesGrace;
    FlightRecordFilter filter{QStringLiteral("flight monitor")};
};
