/*
 * Turns pose records into aircraft in the scene, across two threads. The worker pushes records
 * through a filter into a mutex-guarded queue; the update traversal takes the queue whole and
 * applies each record to the aircraft known by its sender id, or builds a new one. Construction
 * order matters: options come first, since they decide whether socket, log and companion programs
 * are set up, then the settings, which supply the port, and the worker last, when what it reads is
 * in place. The aircraft list and the camera state have no lock, so they belong to the update
 * traversal.
 */
#include "FlyClient.h"

#include "AirPlane.h"
#include "BaseFly.h"
#include "CompanionLauncher.h"
#include "FlightSettings.h"
#include "FlyClientUpdater.h"
#include "WorkThread.h"
#include "ZRStringUtil.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTranslator>
#include <arpa/inet.h>
#include <cmath>
#include <cstring>
#include <netinet/in.h>
#include <osgEarth/Viewpoint>
#include <osgEarthUtil/EarthManipulator>
#include <osgViewer/Viewer>
#include <sys/socket.h>
#include <unistd.h>

// Stands outside the namespaces because Q_INIT_RESOURCE declares an external function; inside a
// namespace that declaration would name a different symbol and the link would fail.
static void initFlightViewerResources()
{
    Q_INIT_RESOURCE(flightviewer_lang);
}

namespace flightviewer {

namespace {

// How far and how long the camera flies to an aircraft of another machine.
constexpr double FramingRange = 800.0;
constexpr double FramingSeconds = 2.0;

quorvia::AirPlane* makeAirPlane(const QString& id, int index, const QStringList& models, osg::Group* root,
                                osgViewer::View* view, const FlightData& origin, bool billboard, bool ribbon)
{
    return new quorvia::AirPlane(id, index, models, root, view, origin, billboard, ribbon);
}

} // namespace

FlyClient::Options FlyClient::parseOptions(const QStringList& arguments)
{
    Options options;
    for (const QString& argument : arguments) {
        // The first replay argument wins: once replay is set, later arguments are no longer tested
        // and cannot overwrite csvPath.
        if (!options.replay && BaseFly::replayPathOf(argument, &options.csvPath)) {
            options.replay = true;
        }
        options.csv = options.csv || argument == QLatin1String("--csv");
        options.jsbsim = options.jsbsim || argument == QLatin1String("--jsbsim");
        options.udpserver = options.udpserver || argument == QLatin1String("--udpserver");
    }
    // Replay overrules the live switches in whatever order they came: "--csv" together with a
    // replay argument ends as replay = true and csv = false.
    if (options.replay)
        options.csv = options.jsbsim = options.udpserver = false;
    return options;
}

bool FlyClient::installEnglishTexts()
{
    if (ZRStringUtil::isChinese())
        return true;
    initFlightViewerResources();
    // Set only after a successful install, so a repeated call installs nothing twice, while a call
    // after a failed load tries again.
    static QTranslator* english = nullptr;
    if (english)
        return true;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral(":/flightviewer/lang/quorvia_en.qm"))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    english = translator;
    return true;
}

QString FlyClient::senderId(const FlightData& data)
{
    // An id field without a NUL is taken at its full length, so the search and the copy stay
    // inside the array.
    const char* end = static_cast<const char*>(std::memchr(data.id, 0, sizeof(data.id)));
    return QString::fromLatin1(data.id, end ? int(end - data.id) : int(sizeof(data.id)));
}

FlyClient::FlyClient(osgViewer::Viewer* viewer, osg::Group* root) : FlyClient(viewer, root, Setup()) {}

FlyClient::FlyClient(osgViewer::Viewer* viewer, osg::Group* root, Setup setup)
    : setup_(std::move(setup)), viewer_(viewer), root_(root)
{
    if (setup_.arguments.isEmpty())
        setup_.arguments = QCoreApplication::arguments();
    if (!setup_.factory)
        setup_.factory = makeAirPlane;
    initCSVFile();
    initFlyClient();
    if (!options_.replay) {
        initSocket();
        initLogFile();
        initJsbsim();
        initUDPServer();
    }
    // The callback keeps a plain pointer to this client and the destructor does not remove it, so
    // no update traversal of the root may run once the client is gone.
    if (root_.valid())
        root_->addUpdateCallback(new FlyClientUpdater(this));
    worker_ = std::make_unique<WorkThread>(this);
    worker_->start();
}

FlyClient::~FlyClient()
{
    // The worker is joined before the socket is closed, because it polls that descriptor; closed
    // earlier, the number could already belong to another open file while the worker still reads
    // from it.
    worker_->requestStop();
    worker_->wait();
    if (socket_ >= 0)
        ::close(socket_);
    if (log_)
        std::fclose(log_);
    // The started program runs on by design: a deleted QProcess would end it.
    if (process_ && process_->state() != QProcess::NotRunning)
        process_.release();
}

void FlyClient::startProgram(const QString& program, const QStringList& arguments)
{
    // Only the last program's process object is kept; an earlier one is let
    // go without ending its program.
    if (process_ && process_->state() != QProcess::NotRunning)
        process_.release();
    process_ = std::make_unique<QProcess>();
    // Forwarded output goes to this program's own console instead of collecting in QProcess
    // buffers that nothing here reads.
    process_->setProcessChannelMode(QProcess::ForwardedChannels);
    process_->start(program, arguments);
}

void FlyClient::initCSVFile()
{
    options_ = parseOptions(setup_.arguments);
}

void FlyClient::initFlyClient()
{
    const FlightSettings settings = FlightSettings::read(setup_.settingsPath);
    port_ = settings.port;
    // Zeroed first, so that the fields not taken from the settings, such as the id bytes, have a
    // defined value.
    origin_ = FlightData::zeroed();
    origin_.lon = settings.origin.lon;
    origin_.lat = settings.origin.lat;
    origin_.alt = settings.origin.alt;
    origin_.heading = settings.origin.heading;
    origin_.pitch = settings.origin.pitch;
    origin_.roll = settings.origin.roll;
    billboard_ = settings.billboard;
    ribbon_ = settings.colorRibbon;
    models_ = settings.models;
}

void FlyClient::initSocket()
{
    socket_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (socket_ < 0)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port_);
    if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(socket_);
        // -1 means "no socket": the destructor then skips its close, and the worker's receive
        // reports an error and waits instead of polling a closed descriptor.
        socket_ = -1;
    }
}

void FlyClient::initLogFile()
{
    if (!options_.csv)
        return;
    const QString folder = setup_.logFolder.isEmpty()
                               ? QCoreApplication::applicationDirPath() + QStringLiteral("/../data/flyLog/")
                               : setup_.logFolder;
    // mkdir() makes just the last folder level and also returns false when the folder exists, so
    // its result is not read; whether fopen() succeeds decides if logging is on.
    QDir().mkdir(folder);
    // The file name is appended to the folder as it stands, so a logFolder given in the setup has
    // to end with a slash.
    logPath_ =
        folder + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral(".csv");
    log_ = std::fopen(QFile::encodeName(logPath_).constData(), "w+");
    logging_ = log_ != nullptr;
}

void FlyClient::initJsbsim()
{
    if (!options_.jsbsim)
        return;
    // The flight-dynamics program is not packaged here: it starts only when
    // it is on the PATH, in this program's working folder (its script path is
    // relative to it).
    const QString program = QStandardPaths::findExecutable(CompanionLauncher::platformName("JSBSim.exe"));
    if (program.isEmpty())
        return;
    startProgram(program, {QStringLiteral("--script=scripts/F16_Halvane.xml"), QStringLiteral("--realtime")});
}

void FlyClient::initUDPServer()
{
    if (!options_.udpserver)
        return;
    // The pose sender beside this program first, then on the PATH.
    const QString name = CompanionLauncher::platformName("Posecaster.exe");
    QString program = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
    if (!QFileInfo(program).isExecutable())
        program = QStandardPaths::findExecutable(name);
    if (program.isEmpty())
        return;
    startProgram(program, QStringList());
}

void FlyClient::queueData(const FlightData& data)
{
    // The lock covers the filter as well as the queue, since the filter counts its drops and
    // droppedRecords() reads that count from another thread.
    std::lock_guard<std::mutex> lock(queueMutex_);
    if (!filter_.accept(data))
        return;
    queue_.append(data);
}

QList<FlightData> FlyClient::takeQueued()
{
    std::lock_guard<std::mutex> lock(queueMutex_);
    QList<FlightData> records;
    // Swapping keeps the lock short: the worker waits for an exchange of two lists, not for the
    // records to be applied.
    records.swap(queue_);
    return records;
}

quorvia::AirPlane* FlyClient::getAirPlaneById(const QString& id) const
{
    for (quorvia::AirPlane* plane : airPlanes_) {
        if (plane->getAirPlaneId() == id)
            return plane;
    }
    return nullptr;
}

// The first record of an unknown sender just builds its aircraft, which is given origin_; that
// record's pose is neither handed on nor logged. The second record is the first one to move it.
void FlyClient::recvData(const FlightData& data)
{
    const QString id = senderId(data);
    if (quorvia::AirPlane* plane = getAirPlaneById(id)) {
        plane->recvData(data);
        flyDataLog(plane, data);
        frameAircraft(plane, data);
        return;
    }
    // The index picks the model and must lie inside the list: with three models 0 to 2 are
    // accepted, while -1 or 3 is ignored. Nothing is stored for an ignored sender or when the
    // factory returns null, so its next record tries again.
    if (data.index >= 0 && data.index < models_.size()) {
        osgViewer::View* view = viewer_;
        if (quorvia::AirPlane* plane =
                setup_.factory(id, data.index, models_, root_.get(), view, origin_, billboard_, ribbon_))
            airPlanes_.append(plane);
    }
}

void FlyClient::frameAircraft(quorvia::AirPlane* plane, const FlightData& data)
{
    // framing_ doubles as the "done" flag. Both coordinates must be near zero to count as no
    // position, so longitude 0 with latitude 30 still passes.
    if (framing_ || (std::fabs(data.lon) < 0.000001 && std::fabs(data.lat) < 0.000001))
        return; // framed already, or a record without a position yet
    for (const quorvia::AirPlane* p : airPlanes_) {
        if (p->getIsCurrentAirPlane())
            return; // this machine's aircraft has the camera
    }
    if (!plane->getModel())
        return; // an aircraft without a model shows nothing to look at
    // Looking down at it from close by, so that the aircraft and its
    // panel show where it flies instead of the whole globe.
    framing_ = std::make_unique<osgEarth::Viewpoint>("", data.lon, data.lat, data.alt, 0.0, -45.0, FramingRange);
    // Without a viewer, or with another kind of manipulator, the camera stays where it is;
    // framing_ is set all the same, so this is not tried again.
    if (auto* manip =
            viewer_ ? dynamic_cast<osgEarth::Util::EarthManipulator*>(viewer_->getCameraManipulator()) : nullptr)
        manip->setViewpoint(*framing_, FramingSeconds);
}

void FlyClient::flyDataLog(quorvia::AirPlane* plane, const FlightData& data)
{
    if (!logging_)
        return;
    const QByteArray line =
        BaseFly::formatLogLine(plane->getIsCurrentAirPlane(), data, QDateTime::currentMSecsSinceEpoch());
    std::fwrite(line.constData(), 1, size_t(line.size()), log_);
    // Flushed after each record, so that the lines written so far survive if the process ends
    // without closing the file.
    std::fflush(log_);
}

} // namespace flightviewer
