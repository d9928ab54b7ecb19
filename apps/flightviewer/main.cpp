// FlightViewer: shows a map document on the globe and flies aircraft over it
// from received pose records or a replayed flight log.
#include "FlyClient.h"
#include "ProcessTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <osg/ArgumentParser>
#include <osgDB/ObjectWrapper>
#include <osgDB/Registry>
#include <osgEarth/Metrics>
#include <osgEarth/Notify>
#include <osgEarthUtil/EarthManipulator>
#include <osgEarthUtil/MapNodeHelper>
#include <osgViewer/Viewer>

namespace {

int usage(const char* program, const osgEarth::Util::MapNodeHelper& helper)
{
    OE_NOTICE << std::endl << "Usage: " << program << " file.earth" << std::endl << helper.usage() << std::endl;
    return 0;
}

void ensureRegistryOptions()
{
    if (!osgDB::Registry::instance()->getOptions())
        osgDB::Registry::instance()->setOptions(new osgDB::Options);
}

} // namespace

int main(int argc, char** argv)
{
    // Flight programs an earlier run left behind.
    ProcessTable::terminateByName(QStringLiteral("JSBSim.exe"));
    ProcessTable::terminateByName(QStringLiteral("Posecaster.exe"));

    QCoreApplication app(argc, argv);
    const QString folder = QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath();
    QCoreApplication::addLibraryPath(folder + QStringLiteral("/plugins"));
    QCoreApplication::addLibraryPath(folder);
    flightviewer::FlyClient::installEnglishTexts();

    ensureRegistryOptions();
    // Aircraft models named in the flight settings ("system/...") are found
    // under the data folder beside the program's, as the editor finds them.
    osgDB::Registry::instance()->getDataFilePathList().push_back(
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../data")).toStdString());
    // The extension library beside the program; missing is fine.
    osgDB::Registry::instance()->loadLibrary(
        (QCoreApplication::applicationDirPath() + QStringLiteral("/libQuorviaExt.so")).toStdString());
    ensureRegistryOptions();

    osg::ArgumentParser arguments(&argc, argv);
    osgEarth::Util::MapNodeHelper helper;
    if (arguments.read("--help"))
        return usage(argv[0], helper);

    osgViewer::Viewer viewer(arguments);
    viewer.getDatabasePager()->setUnrefImageDataAfterApplyPolicy(true, false);
    osgDB::Registry::instance()->getObjectWrapperManager()->findWrapper("osg::Image");
    viewer.setCameraManipulator(new osgEarth::Util::EarthManipulator(arguments));
    viewer.getCamera()->setSmallFeatureCullingPixelSize(-1.0f);
    viewer.getCamera()->setNearFarRatio(0.0001);

    osg::ref_ptr<osg::Group> root = helper.load(arguments, &viewer);
    if (!root.valid())
        return usage(argv[0], helper);

    // The flight scene objects find this program's viewer under this key; the
    // key the editor uses is set too, for the library code that looks there.
    osgDB::Registry::instance()->getOptions()->setPluginData("osgViewer::Viewer", &viewer);
    osgDB::Registry::instance()->getOptions()->setPluginData("osgViewer::View", static_cast<osgViewer::View*>(&viewer));

    flightviewer::FlyClient client(&viewer, root.get());
    viewer.setSceneData(root.get());
    osgEarth::Util::Metrics::run(viewer);
    return 0;
}
