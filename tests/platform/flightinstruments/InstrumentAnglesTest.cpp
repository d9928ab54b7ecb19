// The instruments keep their angles within one turn, so any value draws in
// bounded time (a heading of 2.2e9 or infinity once looped for ever).
#include "qfi_NAV.h"
#include "qfi_PFD.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

TEST(InstrumentAngles, AnglesWrapIntoOneTurnAndNonNumbersGiveZero)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float value;
        float heading; // 0..360
        float roll;    // -180..180
    } cases[] = {
        {45.0f, 45.0f, 45.0f}, {370.0f, 10.0f, 10.0f}, {-90.0f, 270.0f, -90.0f}, {190.0f, 190.0f, -170.0f},
        {720.0f, 0.0f, 0.0f},  {inf, 0.0f, 0.0f},      {-inf, 0.0f, 0.0f},       {std::nanf(""), 0.0f, 0.0f},
    };
    qfi_PFD pfd;
    qfi_NAV nav;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        pfd.setHeading(c.value);
        pfd.setRoll(c.value);
        pfd.setPitch(c.value);
        nav.setHeading(c.value);
        EXPECT_FLOAT_EQ(pfd.heading(), c.heading);
        EXPECT_FLOAT_EQ(pfd.roll(), c.roll);
        EXPECT_FLOAT_EQ(pfd.pitch(), c.roll);
        EXPECT_FLOAT_EQ(nav.heading(), c.heading);
    }
    // Huge values: some angle within one turn.
    for (float huge : {2.2e9f, -3.0e9f, 1.0e30f}) {
        pfd.setHeading(huge);
        EXPECT_GE(pfd.heading(), 0.0f);
        EXPECT_LT(pfd.heading(), 360.0f);
    }
}

TEST(InstrumentAngles, HostileValuesDrawInBoundedTime)
{
    const float inf = std::numeric_limits<float>::infinity();
    qfi_PFD pfd;
    pfd.resize(240, 240);
    for (float v : {2.2e9f, inf, -inf, std::nanf(""), 1.0e30f}) {
        pfd.setHeading(v);
        pfd.setRoll(v);
        pfd.setPitch(v);
        pfd.setAltitude(v);
        pfd.setAirspeed(v);
        pfd.setClimbRate(v);
        pfd.grab(); // returns: the heading scale and tapes draw a bounded number of ticks
    }
    SUCCEED();
}
