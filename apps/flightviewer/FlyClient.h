#pragma once
// The flight viewer's client: reads its options and the flight settings,
// receives pose records (or replays a flight log) on its worker, and in the
// update traversal creates one aircraft per sender id and hands it the
// records that follow. Optionally logs every applied record.
#include "FlightData.h"
#include "FlightRecordFilter.h"

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <osg/Group>
#include <osg/ref_ptr>

namespace osgViewer {
class View;
class Viewer;
} // namespace osgViewer
namespace quorvia {
class AirPlane;
}
namespace osgEarth {
class Viewpoint;
}

namespace flightviewer {

class WorkThread;

class FlyClient
{
public:
    // What the command line asks for.
    struct Options
    {
        bool replay = false;
        QString csvPath;
        bool csv = false;
        bool jsbsim = false;
        bool udpserver = false;
    };
    static Options parseOptions(const QStringList& arguments);
    // Installs the English texts of the aircraft panels (their source texts
    // are Chinese, which the viewer's font cannot show), unless the
    // interface language is Chinese. False when the catalogue is missing.
    static bool installEnglishTexts();

    // Builds an aircraft under the root (the scene keeps it).
    using AirPlaneFactory =
        std::function<quorvia::AirPlane*(const QString& id, int index, const QStringList& models, osg::Group* root,
                                         osgViewer::View* view, const FlightData& origin, bool billboard, bool ribbon)>;

    struct Setup
    {
        QStringList arguments;   // empty: the application's
        QString settingsPath;    // empty: "<program folder>/../data/system/Quorviafly.ini"
        QString logFolder;       // empty: "<program folder>/../data/flyLog/"
        AirPlaneFactory factory; // empty: quorvia::AirPlane
    };

    FlyClient(osgViewer::Viewer* viewer, osg::Group* root);
    FlyClient(osgViewer::Viewer* viewer, osg::Group* root, Setup setup);
    // Stops and joins the worker and closes the log.
    ~FlyClient();

    FlyClient(const FlyClient&) = delete;
    FlyClient& operator=(const FlyClient&) = delete;

    // Appends a record to the queue; any thread. Records whose pose is no
    // finite number or out of range are dropped and counted.
    void queueData(const FlightData& data);
    // Takes every queued record at once, in arrival order.
    QList<FlightData> takeQueued();
    // Applies one record; update traversal only.
    void recvData(const FlightData& data);
    quorvia::AirPlane* getAirPlaneById(const QString& id) const;
    void flyDataLog(quorvia::AirPlane* plane, const FlightData& data);
    QString getCSVPath() const { return options_.csvPath; }
    bool isReplay() const { return options_.replay; }

    // The sender id: the text up to the first NUL of the 18 id bytes.
    static QString senderId(const FlightData& data);

    const QList<quorvia::AirPlane*>& aircraft() const { return airPlanes_; }
    const QStringList& models() const { return models_; }
    quint16 port() const { return port_; }
    bool isLogging() const { return logging_; }
    QString logFilePath() const { return logPath_; }
    int socketHandle() const { return socket_; }
    unsigned droppedRecords()
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        return filter_.dropped();
    }
    WorkThread* worker() const { return worker_.get(); }
    // Where the camera was sent to show an aircraft of another machine when
    // no aircraft of this one is in the stream (null until then).
    const osgEarth::Viewpoint* framing() const { return framing_.get(); }

private:
    // Sends the camera once to the first aircraft that moves, unless this
    // machine's aircraft tracks it.
    void frameAircraft(quorvia::AirPlane* plane, const FlightData& data);
    void initCSVFile();
    void initFlyClient();
    void initSocket();
    void initLogFile();
    void initJsbsim();
    void initUDPServer();
    void startProgram(const QString& program, const QStringList& arguments);

    Setup setup_;
    Options options_;
    osgViewer::Viewer* viewer_;
    osg::ref_ptr<osg::Group> root_;
    int socket_ = -1;
    FlightData origin_ = FlightData::zeroed();
    quint16 port_ = 0;
    std::unique_ptr<QProcess> process_;
    QStringList models_;
    QList<quorvia::AirPlane*> airPlanes_;
    std::unique_ptr<WorkThread> worker_;
    std::FILE* log_ = nullptr;
    QString logPath_;
    bool logging_ = false;
    bool billboard_ = false;
    bool ribbon_ = false;
    std::mutex queueMutex_;
    QList<FlightData> queue_;
    FlightRecordFilter filter_{QStringLiteral("flight viewer")}; // under queueMutex_
    std::unique_ptr<osgEarth::Viewpoint> framing_;
};

} // namespace flightviewer
