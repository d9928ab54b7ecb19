// The host's flight commands: an earth flight (with the flight-dynamics
// program), a UDP flight (with the pose sender) and "Stop flight". Started
// with "--csvpath=FILE", either flight replays that log instead of listening.
#include "MainWindow.h"

#include "BaseFly.h"
#include "EarthFly.h"
#include "HandleSolts.h"
#include "RibbonBar.h"
#include "RibbonGroup.h"
#include "RibbonPage.h"
#include "UdpFly.h"

#include <QAction>
#include <QFileInfo>
#include <QStatusBar>
#include <functional>
#include <osg/Group>
#include <osgEarth/MapNode>
#include <osgGA/CameraManipulator>

void MainWindow::buildFlightRibbon()
{
    Qtitan::RibbonPage* page = m_ribbon->addPage(tr("Flight"));
    Qtitan::RibbonGroup* group = page->addGroup(tr("Flight monitor"));
    addRibbonCommands(group, {
                                 // Through the command object, whose signals start the flight.
                                 {"actionAddEarthFly", tr("Earth flight"), &HandleSolts::on_addEarthFly},
                                 {"actionUdpFlight", tr("UDP flight"), &HandleSolts::on_udpFlight},
                                 {"actionStopFlight", tr("Stop flight"), nullptr, [this] { stopFlight(); }},
                             });
    buildFlightObjectsRibbon(page);
}

bool MainWindow::startFlight(bool earth)
{
    if (!m_app._mapNode.valid()) {
        statusBar()->showMessage(tr("Open a map before starting a flight."), 5000);
        return false;
    }
    stopFlight(); // one flight at a time
    m_flightGroup = new osg::Group;
    m_flightGroup->setName("flight");
    m_app._mapNode->addChild(m_flightGroup.get());
    // The local aircraft takes the camera with its tracker; the globe's own
    // manipulator comes back when the flight stops.
    m_manipulatorBeforeFlight = view3d()->getCameraManipulator();
    if (earth) {
        m_flight = new EarthFly(m_flightGroup.get(), view3d());
    } else {
        m_flight = new UdpFly(m_flightGroup.get(), view3d());
    }
    if (m_flight->isUdp() && m_flight->listeningPort() == 0) {
        // Another program holds the port of Quorviafly.ini (or it may not be used).
        statusBar()->showMessage(tr("Can not listen for flight records: the port is in use or not allowed"), 8000);
    } else if (m_flight->isUdp()) {
        statusBar()->showMessage(tr("Flight started"), 3000);
    } else if (!QFileInfo(m_flight->getCSVPath()).isReadable()) {
        statusBar()->showMessage(tr("Can not read the flight log %1").arg(m_flight->getCSVPath()), 8000);
    } else {
        statusBar()->showMessage(tr("Replaying %1").arg(m_flight->getCSVPath()), 3000);
    }
    return true;
}

void MainWindow::stopFlight()
{
    if (!m_flight) {
        return;
    }
    auto* before = dynamic_cast<osgGA::CameraManipulator*>(m_manipulatorBeforeFlight.get());
    if (before && view3d()->getCameraManipulator() != before) {
        view3d()->setCameraManipulator(before, false);
    }
    m_manipulatorBeforeFlight = nullptr;
    delete m_flight; // takes the aircraft off and flies home
    m_flight = nullptr;
    for (unsigned i = m_flightGroup->getNumParents(); i > 0; --i) {
        m_flightGroup->getParent(i - 1)->removeChild(m_flightGroup.get());
    }
    m_flightGroup = nullptr;
    if (statusBar()) {
        statusBar()->showMessage(tr("Flight stopped"), 3000);
    }
}
