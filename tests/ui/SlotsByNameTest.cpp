// The application dialogs whose form slots Qt connects by name: each finds a
// signal for every on_<object>_<signal> slot, and a renamed widget is reported
// (the shared test main fails any test during which that happens).
#include "AttributeEditDlg.h"
#include "ChooseAtmosDlg.h"
#include "FlightDlg.h"
#include "LocationDlg.h"
#include "MapTilerDlg.h"
#include "OsgConvDlg.h"
#include "OsgEarthConvDlg.h"
#include "ParticleDialog.h"
#include "ReadFlightFileDlg.h"
#include "StartFgDialog.h"
#include "TFSPackagerDlg.h"
#include "UnmatchedSlotWatch.h"
#include "VectorCuttingDlg.h"

#include <functional>
#include <gtest/gtest.h>
#include <osg/Group>
#include <osgViewer/View>

TEST(SlotsByName, EveryApplicationDialogFindsItsSignalsAndReportsARenamedWidget)
{
    osg::ref_ptr<osg::Group> group = new osg::Group;
    osg::ref_ptr<osgViewer::View> view = new osgViewer::View;
    const struct
    {
        const char* name;
        std::function<QWidget*()> make;
    } dialogs[] = {
        {"ParticleDialog", [] { return new ParticleDialog(nullptr); }},
        {"FlightDlg", [&] { return new FlightDlg(group, {}); }},
        {"ReadFlightFileDlg", [&] { return new ReadFlightFileDlg(group.get(), view.get()); }},
        {"StartFgDialog", [] { return new StartFgDialog(""); }},
        {"ChooseAtmosDlg", [] { return new ChooseAtmosDlg; }},
        {"LocationDlg", [] { return new LocationDlg; }},
        {"MapTilerDlg", [] { return new MapTilerDlg; }},
        {"TFSPackagerDlg", [] { return new TFSPackagerDlg; }},
        {"AttributeEditDlg", [] { return new AttributeEditDlg; }},
        {"OsgEarthConvDlg", [] { return new OsgEarthConvDlg(TmsToMbtiles); }},
        {"VectorCuttingDlg", [] { return new VectorCuttingDlg; }},
        {"OsgConvDlg", [] { return new OsgConvDlg(0); }},
    };
    for (const auto& d : dialogs) {
        UnmatchedSlotWatch::expectSlotsConnect(d.name, d.make);
    }
}
