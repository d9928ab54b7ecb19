// Range, step and read-only handling of the int and double managers, which
// must behave alike.
#include "BrowserTestSupport.h"
#include "qtpropertymanager.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <limits>

namespace {

// Runs one set of tests against both the int and the double manager, so a difference in behaviour
// between them fails for one type. Each test gets a fresh manager with one property, and spies
// count what the manager announces. The tests change range, value, step or read-only state, then
// compare both the stored result and the number of signals. State must settle before it is
// announced, and a call that changes nothing stays silent.
template <class Manager>
class NumberManagerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { browser_test::registerTypes(); }
    Manager manager;
    // Members are initialised in this order: the manager must exist before the property and the
    // spies, and adding the property comes before the spies start counting.
    QtProperty* property = manager.addProperty("n");
    QSignalSpy changedSpy{&manager, SIGNAL(propertyChanged(QtProperty*))};
    QSignalSpy valueSpy{&manager, &Manager::valueChanged};
    QSignalSpy rangeSpy{&manager, &Manager::rangeChanged};
    QSignalSpy stepSpy{&manager, &Manager::singleStepChanged};
    QSignalSpy readOnlySpy{&manager, &Manager::readOnlyChanged};
};

using Managers = ::testing::Types<QtIntPropertyManager, QtDoublePropertyManager>;
TYPED_TEST_SUITE(NumberManagerTest, Managers);

TYPED_TEST(NumberManagerTest, ValuesAreClampedIntoTheRangeAndAnnouncedOnce)
{
    auto& m = this->manager;
    m.setRange(this->property, 20, -10); // the wrong way round
    EXPECT_EQ(m.minimum(this->property), -10);
    EXPECT_EQ(m.maximum(this->property), 20);
    ASSERT_EQ(this->rangeSpy.count(), 1);
    // Signal arguments are read as doubles so that one check serves both managers.
    EXPECT_EQ(this->rangeSpy.at(0).at(1).toDouble(), -10);
    EXPECT_EQ(this->rangeSpy.at(0).at(2).toDouble(), 20);
    EXPECT_EQ(this->valueSpy.count(), 0); // 0 was inside already

    m.setValue(this->property, 50);
    EXPECT_EQ(m.value(this->property), 20);
    // The second 50 is clamped to 20 again, which equals the stored value, so neither signal fires
    // a second time.
    m.setValue(this->property, 50);
    EXPECT_EQ(this->valueSpy.count(), 1);
    EXPECT_EQ(this->changedSpy.count(), 1);

    // The same range again says nothing.
    m.setRange(this->property, -10, 20);
    EXPECT_EQ(this->rangeSpy.count(), 1);
}

TYPED_TEST(NumberManagerTest, OneBoundPushesTheOtherAndMovesTheValue)
{
    auto& m = this->manager;
    m.setRange(this->property, 0, 10);
    m.setValue(this->property, 5);
    this->valueSpy.clear();

    // 30 lies above the maximum of 10, so the maximum is pushed up to 30, and the value 5 follows
    // into the range 30..30.
    m.setMinimum(this->property, 30);
    EXPECT_EQ(m.minimum(this->property), 30);
    EXPECT_EQ(m.maximum(this->property), 30);
    EXPECT_EQ(m.value(this->property), 30);
    ASSERT_EQ(this->valueSpy.count(), 1);
    EXPECT_EQ(this->valueSpy.at(0).at(1).toDouble(), 30);

    m.setMaximum(this->property, -4);
    EXPECT_EQ(m.minimum(this->property), -4);
    EXPECT_EQ(m.maximum(this->property), -4);
    EXPECT_EQ(m.value(this->property), -4);
    // One signal each for setRange, setMinimum and setMaximum, even though the last two moved both
    // bounds.
    EXPECT_EQ(this->rangeSpy.count(), 3);
    EXPECT_EQ(this->valueSpy.count(), 2);
}

TYPED_TEST(NumberManagerTest, StepAndReadOnly)
{
    auto& m = this->manager;
    EXPECT_EQ(m.singleStep(this->property), 1);
    m.setSingleStep(this->property, -3);
    // A negative step is stored as 0, so setting 0 afterwards is no change and the step signal
    // stays at one.
    EXPECT_EQ(m.singleStep(this->property), 0);
    m.setSingleStep(this->property, 0);
    EXPECT_EQ(this->stepSpy.count(), 1);
    EXPECT_EQ(this->changedSpy.count(), 0); // a step shows nowhere in the row

    EXPECT_FALSE(m.isReadOnly(this->property));
    m.setReadOnly(this->property, true);
    m.setReadOnly(this->property, true);
    EXPECT_TRUE(m.isReadOnly(this->property));
    EXPECT_EQ(this->readOnlySpy.count(), 1);
    EXPECT_EQ(this->changedSpy.count(), 1);
}

TYPED_TEST(NumberManagerTest, PropertiesOfOtherManagersAreIgnored)
{
    TypeParam other;
    QtProperty* foreign = other.addProperty("f");
    auto& m = this->manager;
    m.setValue(foreign, 3);
    m.setRange(foreign, 1, 2);
    m.setMinimum(foreign, 1);
    m.setMaximum(foreign, 2);
    m.setSingleStep(foreign, 2);
    m.setReadOnly(foreign, true);
    EXPECT_EQ(other.value(foreign), 0);
    // decltype picks the limit of int or double, whichever the manager's value has.
    EXPECT_EQ(other.maximum(foreign), std::numeric_limits<decltype(other.value(foreign))>::max());
    EXPECT_EQ(other.singleStep(foreign), 1);
    EXPECT_FALSE(other.isReadOnly(foreign));
    EXPECT_EQ(this->changedSpy.count() + this->valueSpy.count() + this->rangeSpy.count() + this->stepSpy.count() +
                  this->readOnlySpy.count(),
              0);
}

} // namespace
