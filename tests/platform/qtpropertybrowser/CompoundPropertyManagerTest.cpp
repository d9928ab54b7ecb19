// Sub-properties of the colour, font and flag managers: made with their
// property, deleted with it, and a sub-property deleted on its own leaves
// its property working with the rest.
#include "BrowserTestSupport.h"
#include "qtpropertymanager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

struct CompoundCase
{
    const char* name;
    int subCount;
    // Makes the manager, adds a property "p" with its sub-properties.
    std::function<QtAbstractPropertyManager*()> makeManager;
    std::function<QtProperty*(QtAbstractPropertyManager*)> addProperty;
    // The managers holding the sub-properties.
    std::function<QList<QtAbstractPropertyManager*>(QtAbstractPropertyManager*)> subManagers;
    // Sets a value that changes every remaining sub-property and checks it
    // was taken.
    std::function<void(QtAbstractPropertyManager*, QtProperty*)> setAndCheck;
};

int subPropertyCount(const QList<QtAbstractPropertyManager*>& managers)
{
    int n = 0;
    for (QtAbstractPropertyManager* m : managers) {
        n += m->properties().size();
    }
    return n;
}

QList<CompoundCase> compoundCases()
{
    return {
        {"colour", 4, [] { return new QtColorPropertyManager; },
         [](QtAbstractPropertyManager* m) { return m->addProperty("p"); },
         [](QtAbstractPropertyManager* m) {
             return QList<QtAbstractPropertyManager*>{static_cast<QtColorPropertyManager*>(m)->subIntPropertyManager()};
         },
         [](QtAbstractPropertyManager* m, QtProperty* p) {
             auto* colours = static_cast<QtColorPropertyManager*>(m);
             colours->setValue(p, QColor(1, 2, 3, 4));
             EXPECT_EQ(colours->value(p), QColor(1, 2, 3, 4));
         }},
        {"font", 7, [] { return new QtFontPropertyManager; },
         [](QtAbstractPropertyManager* m) { return m->addProperty("p"); },
         [](QtAbstractPropertyManager* m) {
             auto* fonts = static_cast<QtFontPropertyManager*>(m);
             return QList<QtAbstractPropertyManager*>{fonts->subIntPropertyManager(), fonts->subEnumPropertyManager(),
                                                      fonts->subBoolPropertyManager()};
         },
         [](QtAbstractPropertyManager* m, QtProperty* p) {
             auto* fonts = static_cast<QtFontPropertyManager*>(m);
             QFont f = fonts->value(p);
             f.setPointSize(f.pointSize() + 3);
             f.setBold(!f.bold());
             fonts->setValue(p, f);
             EXPECT_EQ(fonts->value(p), f);
         }},
        {"flags", 3, [] { return new QtFlagPropertyManager; },
         [](QtAbstractPropertyManager* m) {
             QtProperty* p = m->addProperty("p");
             static_cast<QtFlagPropertyManager*>(m)->setFlagNames(p, {"a", "b", "c"});
             return p;
         },
         [](QtAbstractPropertyManager* m) {
             return QList<QtAbstractPropertyManager*>{static_cast<QtFlagPropertyManager*>(m)->subBoolPropertyManager()};
         },
         [](QtAbstractPropertyManager* m, QtProperty* p) {
             auto* flags = static_cast<QtFlagPropertyManager*>(m);
             flags->setValue(p, 7);
             EXPECT_EQ(flags->value(p), 7);
         }},
    };
}

TEST(CompoundPropertyManagerTest, SubPropertiesLiveAndDieWithTheirProperty)
{
    browser_test::registerTypes();
    for (const CompoundCase& c : compoundCases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QtAbstractPropertyManager> manager(c.makeManager());
        const QList<QtAbstractPropertyManager*> subManagers = c.subManagers(manager.get());
        QtProperty* p = c.addProperty(manager.get());
        QtProperty* kept = c.addProperty(manager.get());
        ASSERT_EQ(p->subProperties().size(), c.subCount);
        EXPECT_EQ(subPropertyCount(subManagers), 2 * c.subCount);

        // A sub-property deleted on its own leaves its property.
        QtProperty* gone = p->subProperties().at(1);
        delete gone;
        EXPECT_EQ(p->subProperties().size(), c.subCount - 1);
        EXPECT_FALSE(p->subProperties().contains(gone));
        c.setAndCheck(manager.get(), p);

        // The property takes the rest of its sub-properties along.
        delete p;
        EXPECT_EQ(subPropertyCount(subManagers), c.subCount);
        c.setAndCheck(manager.get(), kept);
        // The manager deletes the property left and its sub-properties.
    }
}

} // namespace
