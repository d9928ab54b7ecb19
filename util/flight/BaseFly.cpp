/*
 * Runs a flight monitor: reads its settings, takes pose records from a UDP socket or a replay
 * worker and passes them to the aircraft, the flight display and the log. Both sources end in
 * recvData(const FlightData&), which filters a record, finds its aircraft by id or creates one.
 * The settings and the replay choice must be known before the socket, log, companions and worker
 * start. The cleared flag, set first in clearNode(), shuts out records that still arrive during or
 * after the teardown.
 */
#include "BaseFly.h"

#include "AirPlane.h"
#include "CompanionLauncher.h"
#include "FlightSettings.h"
#include "PluginData.h"
#include "ProgramFolder.h"
#include "UtilLog.h"
#include "WidgetPFD.h"
#include "WorkThread.h"

#include "ZRManip.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QMainWindow>
#include <QMutex>
#include <QProcess>
#include <QUdpSocket>
#include <cstdio>
#include <osg/Group>
#include <osg/Vec3d>
#include <osgEarth/Viewpoint>
#include <osgViewer/View>

namespace {
const char* const kJsbsim = "JSBSim.exe";
const char* const kPoseSender = "Posecaster.exe";

// A function-local static is built on first use, so the override can be set before any monitor
// exists and does not depend on the order in which globals are initialized.
QStringList& argumentOverride()
{
    static QStringList args;
    return args;
}
} // namespace

QStringList BaseFly::arguments()
{
    return argumentOverride().isEmpty() ? QCoreApplication::arguments() : argumentOverride();
}

void BaseFly::setArguments(const QStringList& args)
{
    argumentOverride() = args;
}

BaseFly::BaseFly(osg::Group* group, osgViewer::View* view, bool viewOnly, BaseDialog* parent)
    : BaseDialog(parent), group(group), view(view)
{
    framesGrace.setSingleShot(true);
    framesGrace.setInterval(drawGraceMilliseconds);
    // Each accepted record restarts this single-shot timer. Records at 0, 400 and 800 ms keep the
    // frames running until 1800 ms.
    connect(&framesGrace, &QTimer::timeout, this, [this] { frames.setRunning(false); });
    CompanionLauncher* launcher = CompanionLauncher::instance();
    launcher->terminateStale(kJsbsim);
    launcher->terminateStale(kPoseSender);

    // A view-only monitor stops after reading the settings and moving the camera: it gets no
    // display, socket, log, companion or worker, which is why later code tests those pointers.
    if (viewOnly) {
        initFlyClient();
        return;
    }
    initCSVFile();
    initFlyClient();
    // A replayed log flies the local aircraft as a live flight does, so it
    // shows the same display.
    initDisplay();
    if (!replay) {
        initNet();
        initLogFile();
        initJsbsim();
        initUDPServer();
    }
    // The worker starts last, in live and replay mode alike, so that everything it can reach
    // through this object has been set up.
    initThread();
}

BaseFly::~BaseFly()
{
    // clearNode() waits for the worker to end, so it must come before the deletes. It may have run
    // earlier already; by then the lists are empty and a second pass does no harm.
    clearNode();
    delete udpSocket;
    udpSocket = nullptr;
    delete workThread;
    workThread = nullptr;
    // The display has a widget parent that may have deleted it already. The QPointer is null in
    // that case, and deleting null does nothing.
    delete pfd.data();
}

// The first matching argument wins. An empty "--csvpath=" still switches to replay, with an empty
// path.
void BaseFly::initCSVFile()
{
    replay = false;
    for (const QString& arg : arguments()) {
        if (replayPathOf(arg, &csvPath)) {
            replay = true;
            break;
        }
    }
}

// Only the prefix is cut off, so "--csvpath=a=b.csv" gives "a=b.csv". path may be null when only
// the yes or no matters.
bool BaseFly::replayPathOf(const QString& argument, QString* path)
{
    static const QString option = QStringLiteral("--csvpath=");
    if (!argument.startsWith(option)) {
        return false;
    }
    if (path) {
        *path = argument.mid(option.size());
    }
    return true;
}

void BaseFly::initFlyClient()
{
    const FlightSettings settings = FlightSettings::read();
    port = settings.port;
    origin = settings.origin;
    billboard = settings.billboard;
    colorRibbon = settings.colorRibbon;
    modelList = settings.models;
    setViewPoint(osg::Vec3d(origin.lon, origin.lat, origin.alt), osg::Vec3d(origin.heading, origin.pitch, 500.0));
}

void BaseFly::setViewPoint(const osg::Vec3d& lonLatAlt, const osg::Vec3d& headingPitchRange)
{
    if (!view) {
        return;
    }
    // The viewpoint is applied only while the view's manipulator is a ZRManip; with another class
    // of manipulator the call has no effect.
    auto* manip = dynamic_cast<ZRManip*>(view->getCameraManipulator());
    if (!manip) {
        return;
    }
    manip->setViewpoint(osgEarth::Viewpoint(lonLatAlt.x(), lonLatAlt.y(), lonLatAlt.z(), headingPitchRange.x(),
                                            headingPitchRange.y(), headingPitchRange.z()),
                        1.0);
}

void BaseFly::initDisplay()
{
    auto* mainWindow = PluginData::get<QMainWindow>(PluginData::MainWindow);
    QWidget* displayParent = mainWindow && mainWindow->centralWidget() ? mainWindow->centralWidget() : this;
    pfd = new WidgetPFD(displayParent);
    pfd->show();
}

void BaseFly::initNet()
{
    udpSocket = new QUdpSocket;
    const QHostAddress address = localAddress.isNull() ? QHostAddress(QHostAddress::Any) : localAddress;
    // A failed bind is logged and the monitor carries on without datagrams; listeningPort() then
    // returns 0. Binding to port 0 lets the system pick one, which listeningPort() reports.
    if (!udpSocket->bind(address, port)) {
        qCWarning(lcFlight) << "flight monitor can not listen on port" << port << ":" << udpSocket->errorString();
    }
    // recvData is overloaded; the empty qOverload picks the slot without arguments, which drains
    // the socket.
    connect(udpSocket, &QUdpSocket::readyRead, this, qOverload<>(&BaseFly::recvData));
}

// Called in live mode only, so a replay is not logged again. logging stays false if the folder or
// the file can not be made, and flyDataLog() then writes nothing.
void BaseFly::initLogFile()
{
    logging = false;
    if (!arguments().contains("--csv")) {
        return;
    }
    const QString folder = ProgramFolder::path() + "/../data/flyLog/";
    if (!QDir().mkpath(folder)) {
        return;
    }
    logFile.setFileName(folder + QDateTime::currentDateTime().toString("yyyyMMddhhmmss") + ".csv");
    logging = logFile.open(QIODevice::ReadWrite | QIODevice::Text);
}

void BaseFly::initJsbsim()
{
    if (arguments().contains("--jsbsim")) {
        startJsbsim();
    }
}

void BaseFly::initUDPServer()
{
    if (arguments().contains("--udpserver")) {
        startPoseSender();
    }
}

void BaseFly::startJsbsim()
{
    startCompanion(kJsbsim, {"--script=scripts/F16_Halvane.xml", "--realtime"}, true);
}

void BaseFly::startPoseSender()
{
    startCompanion(kPoseSender, {}, false);
}

void BaseFly::startCompanion(const QString& name, const QStringList& args, bool searchPath)
{
    for (const auto& started : processes) {
        if (started.first == name) {
            return; // each companion runs once per monitor
        }
    }
    QProcess* process = CompanionLauncher::instance()->start(name, args, QIODevice::ReadWrite, searchPath);
    processes.append({name, process}); // a missing program is remembered too, so it is not tried twice
}

void BaseFly::initThread()
{
    workThread = new WorkThread(this);
    workThread->start();
}

bool BaseFly::workerRunning() const
{
    return workThread && workThread->isRunning();
}

quint16 BaseFly::listeningPort() const
{
    return udpSocket && udpSocket->state() == QAbstractSocket::BoundState ? udpSocket->localPort() : 0;
}

void BaseFly::recvData()
{
    // Every pending datagram is read, in order, so the shown pose never falls
    // behind; each aircraft's mailbox still keeps one record per frame.
    while (udpSocket && udpSocket->hasPendingDatagrams()) {
        const qint64 size = udpSocket->pendingDatagramSize();
        // An empty datagram has size 0 and an error gives -1. At least one byte is reserved so
        // that readDatagram() is still called and takes the datagram off the queue, which the loop
        // needs in order to end.
        QByteArray buffer(static_cast<int>(std::max<qint64>(size, 1)), '\0');
        const qint64 read = udpSocket->readDatagram(buffer.data(), buffer.size());
        FlightData data = FlightData::zeroed();
        if (read > 0 && FlightData::fromDatagram(buffer.constData(), static_cast<std::size_t>(read), data)) {
            recvData(data);
        }
    }
}

void BaseFly::applyReplayed(const FlightData& data)
{
    if (!cleared) {
        recvData(data);
    }
}

quorvia::AirPlane* BaseFly::getAirPlaneById(const QString& id) const
{
    // The list holds plain pointers; the references that keep the aircraft alive belong to the
    // scene.
    for (quorvia::AirPlane* plane : airPlanes) {
        if (plane->getAirPlaneId() == id) {
            return plane;
        }
    }
    return nullptr;
}

void BaseFly::recvData(const FlightData& data)
{
    if (cleared || !filter.accept(data)) {
        return;
    }
    frames.setRunning(true);
    framesGrace.start();
    // strnlen stops at the end of the array, so an id that fills the whole field without a closing
    // zero is still read within bounds.
    const QString id = QString::fromLatin1(data.id, static_cast<int>(strnlen(data.id, sizeof(data.id))));
    quorvia::AirPlane* plane = getAirPlaneById(id);
    if (plane) {
        if (plane->getIsCurrentAirPlane() && pfd) {
            pfd->setAltitude(static_cast<float>(data.alt));
            pfd->setHeading(static_cast<float>(data.heading));
            // Only the display gets the roll with its sign turned; the aircraft and the log take
            // the record's own value.
            pfd->setRoll(static_cast<float>(-data.roll));
            pfd->setPitch(static_cast<float>(data.pitch));
            pfd->setIdentifier("ILAX", true);
            pfd->update();
        }
        plane->recvData(data);
        flyDataLog(plane, data);
        return;
    }
    // The first record of an id only creates the aircraft, which stands at the configured origin;
    // its pose is neither applied nor logged. With two models, index 2 creates nothing, and the
    // next record of that id comes here again.
    if (data.index >= 0 && data.index < modelList.size()) {
        airPlanes.append(new quorvia::AirPlane(id, data.index, modelList, group, view, origin, billboard, colorRibbon));
    }
}

QByteArray BaseFly::formatLogLine(bool current, const FlightData& data, qint64 msecs)
{
    char buffer[1024];
    const int n = std::snprintf(buffer, sizeof(buffer), "%d,%d,%0.8lf,%0.8lf,%0.2lf,%0.2lf,%0.2lf,%0.2lf,%lld\n",
                                current ? 1 : 0, data.index, data.lon, data.lat, data.alt, data.heading, data.pitch,
                                data.roll, static_cast<long long>(msecs));
    // snprintf returns the length the full text would have had, which a huge coordinate can push
    // past the buffer, or a negative value on error. Clamping to 0..1023 keeps the copy inside
    // what was written.
    return QByteArray(buffer, std::min<int>(std::max(n, 0), sizeof(buffer) - 1));
}

void BaseFly::flyDataLog(quorvia::AirPlane* plane, const FlightData& data)
{
    if (!logging) {
        return;
    }
    logFile.write(formatLogLine(plane->getIsCurrentAirPlane(), data, QDateTime::currentMSecsSinceEpoch()));
}

void BaseFly::clearNode()
{
    // Set before anything is taken down, so a record delivered later, such as one the worker
    // queued before it stopped, can not create an aircraft again.
    cleared = true;
    framesGrace.stop();
    frames.setRunning(false);
    if (udpSocket) {
        udpSocket->close();
    }
    if (pfd) {
        pfd->close();
    }
    if (workThread) {
        workThread->requestStop();
        workThread->wait();
    }
    for (const auto& started : processes) {
        CompanionLauncher::instance()->stop(started.second);
    }
    processes.clear();
    logFile.close();
    logging = false;
    for (quorvia::AirPlane* plane : airPlanes) {
        // clear() can release the last reference and delete the aircraft, so the pointers must not
        // be used after this loop and the list is emptied at once.
        plane->clear();
    }
    airPlanes.clear();
    // The home view looks almost straight down on 109 E, 35 N from a range of 20,000 km.
    setViewPoint(osg::Vec3d(109.0, 35.0, 0.0), osg::Vec3d(0.0, -89.0, 20000000.0));
}
