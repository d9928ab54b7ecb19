// The host's navigation: the system's camera manipulator on both views, the
// 2D one with its own settings, made anew for every opened document.
#include "MainWindow.h"
#include "ZRManip.h"

#include <QCoreApplication>
#include <QDir>
#include <algorithm>
#include <osgDB/Registry>
#include <osgEarth/Config>
#include <osgEarth/GeoData>
#include <osgEarth/Registry>
#include <osgEarth/Viewpoint>

void MainWindow::installManipulators(const osgEarth::Config& document)
{
    // The scene builders look their images ("Images/...") up in the data folder.
    const std::string data = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../data").toStdString();
    osgDB::FilePathList& paths = osgDB::Registry::instance()->getDataFilePathList();
    if (std::find(paths.begin(), paths.end(), data) == paths.end()) {
        paths.push_back(data);
    }

    // A manipulator reads the views and the map nodes' profiles when it is made,
    // so the pair is made after the document's map nodes are published.
    const osgEarth::Config viewpoints = document.child("viewpoints");
    const bool hasViewpoint = viewpoints.hasChild("viewpoint");
    const osgEarth::Viewpoint first =
        hasViewpoint ? osgEarth::Viewpoint(viewpoints.child("viewpoint")) : osgEarth::Viewpoint();
    for (osgViewer::View* view : {view3d(), view2d()}) {
        const bool is2D = view == view2d();
        osg::ref_ptr<ZRManip> manip = new ZRManip(is2D);
        view->setCameraManipulator(manip.get());
        if (!hasViewpoint || !first.focalPoint().isSet()) {
            continue; // establishment's default home
        }
        osgEarth::Viewpoint vp = first;
        if (is2D) {
            // The map looks straight down on the same place, from a little higher,
            // as the toolbox's fly-to does.
            vp.heading() = osgEarth::Angle(0.0);
            vp.pitch() = osgEarth::Angle(-90.0);
            const double range = first.range().isSet() ? first.range()->as(osgEarth::Units::METERS) : 0.0;
            vp.range() = osgEarth::Distance(range + 2000.0);
            vp.focalPoint()->z() = 0.0;
        }
        manip->setHomeViewpoint(vp, 0.0);
        manip->setViewpoint(vp, 0.0);
    }
}
