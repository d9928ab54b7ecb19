// The editing library's dialogs whose form slots Qt connects by name: each
// finds a signal for every on_<object>_<signal> slot, and a renamed widget is
// reported (the shared test main fails any test during which that happens).
#include "AddModelDialog.h"
#include "AddPicDialog.h"
#include "CutFillAnalysis.h"
#include "DrawPictureWidget.h"
#include "FloodAnalysis.h"
#include "LosDialog.h"
#include "UnmatchedSlotWatch.h"
#include "colorramp.h"
#include "contourMap.h"
#include "verticalScale.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

struct Dialog
{
    const char* name;
    std::function<QWidget*()> make;
};

const Dialog kDialogs[] = {
    {"LosDialog", [] { return new LosDialog("line of sight"); }},
    {"colorramp", [] { return new colorramp(""); }},
    {"FloodAnalysis", [] { return new FloodAnalysis("flood analysis"); }},
    {"CutFillAnalysis", [] { return new CutFillAnalysis("cut-fill analysis"); }},
    {"contourMap", [] { return new contourMap("Nature Shader"); }},
    {"verticalScale", [] { return new verticalScale("vertical scale"); }},
    {"AddPicDialog", [] { return new AddPicDialog; }},
    {"AddModelDialog", [] { return new AddModelDialog; }},
    {"DrawPictureWidget", [] { return new DrawPictureWidget; }},
};

TEST(SlotsByName, EveryEditDialogFindsItsSignalsAndReportsARenamedWidget)
{
    for (const Dialog& d : kDialogs) {
        UnmatchedSlotWatch::expectSlotsConnect(d.name, d.make);
    }
}

} // namespace
