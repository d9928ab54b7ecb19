// Values, attributes, type ids and sub-managers of the variant manager.
#include "BrowserTestSupport.h"
#include "QtFilePathPropertyManager.h"
#include "qtpropertymanager.h"
#include "qtvariantproperty.h"

#include <QColor>
#include <QFont>
#include <QLocale>
#include <QRect>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Checks a variant manager through its public side: type ids, values, attributes, texts and
// sub-properties. A test adds a property of some type, changes it through the generic value and
// attribute calls, and reads it back, while the two spies show which changes were announced. Some
// tests also look into the typed sub-managers that hold the data, to see that both levels agree
// and are emptied together. The last test uses the file-path manager alone, without the variant
// layer. Many tests clear the spies after their setup, so the order of setup, clear and action
// matters.
class VariantManagerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { browser_test::registerTypes(); }
    QtVariantPropertyManager manager;
    QSignalSpy valueSpy{&manager, SIGNAL(valueChanged(QtProperty*, const QVariant&))};
    // In each entry, index 0 is the property, index 1 the attribute's name and index 2 its new
    // value.
    QSignalSpy attributeSpy{&manager, SIGNAL(attributeChanged(QtProperty*, const QString&, const QVariant&))};
};

TEST_F(VariantManagerTest, TypeIdsAreRegisteredUnderTheirNames)
{
    EXPECT_STREQ(QMetaType::typeName(QtVariantPropertyManager::enumTypeId()), "QtEnumPropertyType");
    EXPECT_STREQ(QMetaType::typeName(QtVariantPropertyManager::groupTypeId()), "QtGroupPropertyType");
    EXPECT_STREQ(QMetaType::typeName(QtVariantPropertyManager::flagTypeId()), "QtFlagPropertyType");
    EXPECT_STREQ(QMetaType::typeName(QtVariantPropertyManager::filePathTypeId()), "QFilePath");
    // The lookup by name must lead back to the same id, so code that knows only the text
    // "QFilePath" can create such a property.
    EXPECT_EQ(QMetaType::type("QFilePath"), QtVariantPropertyManager::filePathTypeId());
    // Asking twice must give the same id. A new id per call would break every comparison with a
    // type stored earlier.
    EXPECT_EQ(QtVariantPropertyManager::filePathTypeId(), QtVariantPropertyManager::filePathTypeId());
}

TEST_F(VariantManagerTest, TypeQueriesOfTheFilePathType)
{
    const int type = QtVariantPropertyManager::filePathTypeId();
    EXPECT_TRUE(manager.isPropertyTypeSupported(type));
    EXPECT_EQ(manager.valueType(type), 10);
    EXPECT_EQ(manager.attributes(type), QStringList{"filter"});
    EXPECT_EQ(manager.attributeType(type, "filter"), 10);
    // An attribute the type does not have gives 0 as its type and not an error.
    EXPECT_EQ(manager.attributeType(type, "minimum"), 0);
}

TEST_F(VariantManagerTest, ValueTypesOfTheTableTypes)
{
    // One row per property type: the type of the value it carries and its attribute names in
    // alphabetical order. An enum or flag property has its own type id, but its value is a plain
    // int.
    struct Case
    {
        int type;
        int valueType;
        QStringList attributes;
    };
    const QList<Case> cases = {
        {QVariant::Bool, QVariant::Bool, {"textVisible"}},
        {QVariant::Int, QVariant::Int, {"maximum", "minimum", "readOnly", "singleStep"}},
        {QVariant::Double, QVariant::Double, {"decimals", "maximum", "minimum", "readOnly", "singleStep"}},
        {QVariant::String, QVariant::String, {"echoMode", "readOnly", "regExp"}},
        {QVariant::Color, QVariant::Color, {}},
        {QtVariantPropertyManager::enumTypeId(), QVariant::Int, {"enumIcons", "enumNames"}},
        {QtVariantPropertyManager::flagTypeId(), QVariant::Int, {"flagNames"}},
        {QtVariantPropertyManager::groupTypeId(), 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_TRUE(manager.isPropertyTypeSupported(c.type));
        EXPECT_EQ(manager.valueType(c.type), c.valueType);
        QStringList attributes = manager.attributes(c.type);
        // The order in which the manager lists attributes is not part of the check, so they are
        // sorted to match the alphabetical rows of the table.
        attributes.sort();
        EXPECT_EQ(attributes, c.attributes);
    }
    EXPECT_FALSE(manager.isPropertyTypeSupported(QVariant::Rect));
    // An unsupported type gives no property at all, so callers that take the type from outside
    // must check for null.
    EXPECT_EQ(manager.addProperty(QVariant::Rect, "rect"), nullptr);
}

TEST_F(VariantManagerTest, SubManagersAreCreatedInOrderWithFilePathBetweenFontAndCursor)
{
    QStringList order;
    for (QObject* child : manager.children()) {
        order << child->metaObject()->className();
    }
    const int font = order.indexOf("QtFontPropertyManager");
    const int filePath = order.indexOf("QtFilePathPropertyManager");
    const int cursor = order.indexOf("QtCursorPropertyManager");
    // Guarding font is enough for the next check: with font at 0 or more, a missing file-path
    // manager gives -1, which cannot equal font + 1.
    ASSERT_GE(font, 0);
    EXPECT_EQ(filePath, font + 1);
    EXPECT_EQ(cursor, filePath + 1);
    EXPECT_EQ(order.first(), "QtIntPropertyManager");
    EXPECT_TRUE(order.contains("QtGroupPropertyManager"));
}

TEST_F(VariantManagerTest, FilePathPropertyBelongsToTheFilePathManager)
{
    QtVariantProperty* p = manager.addProperty(QtVariantPropertyManager::filePathTypeId(), "url");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->propertyName(), "url");
    EXPECT_EQ(p->propertyType(), QtVariantPropertyManager::filePathTypeId());
    EXPECT_EQ(p->valueType(), 10);
    // The default is a valid variant holding an empty text. That differs from the invalid variant
    // returned below for an attribute the type does not have.
    EXPECT_EQ(p->value(), QVariant(QString()));
    EXPECT_EQ(p->attributeValue("filter"), QVariant(QString()));
    EXPECT_FALSE(p->attributeValue("minimum").isValid());

    auto* fileManager = manager.findChild<QtFilePathPropertyManager*>();
    ASSERT_NE(fileManager, nullptr);
    // Exactly one entry is required before begin() is dereferenced. It also makes sure that the
    // property found is the counterpart of p and not some other one.
    ASSERT_EQ(fileManager->properties().size(), 1);
    QtProperty* internal = *fileManager->properties().begin();

    p->setValue(QString("/data/world.tif"));
    // The path set on the variant property is stored in the file-path manager under the internal
    // property, and reading p must give the same text.
    EXPECT_EQ(fileManager->value(internal), "/data/world.tif");
    EXPECT_EQ(p->value().toString(), "/data/world.tif");
    EXPECT_EQ(p->valueText(), "/data/world.tif");
    EXPECT_EQ(p->displayText(), "/data/world.tif");
    ASSERT_EQ(valueSpy.count(), 1);
    // The announcement must name p, the property the caller knows, and not the internal one that
    // holds the path.
    EXPECT_EQ(valueSpy.at(0).at(0).value<QtProperty*>(), p);
    EXPECT_EQ(valueSpy.at(0).at(1).value<QVariant>().toString(), "/data/world.tif");

    // The same path again announces nothing.
    p->setValue(QString("/data/world.tif"));
    EXPECT_EQ(valueSpy.count(), 1);

    p->setAttribute("filter", QString("*.tif;;*.img"));
    // The generic attribute "filter" ends up as the filter name of the internal property, so both
    // ways of reading it must agree.
    EXPECT_EQ(fileManager->filterName(internal), "*.tif;;*.img");
    EXPECT_EQ(p->attributeValue("filter").toString(), "*.tif;;*.img");
    ASSERT_EQ(attributeSpy.count(), 1);
    EXPECT_EQ(attributeSpy.at(0).at(0).value<QtProperty*>(), p);
    EXPECT_EQ(attributeSpy.at(0).at(1).toString(), "filter");
    EXPECT_EQ(attributeSpy.at(0).at(2).value<QVariant>().toString(), "*.tif;;*.img");
}

TEST_F(VariantManagerTest, FilePathChecksOfSetValueAndSetAttribute)
{
    QtVariantProperty* p = manager.addProperty(QtVariantPropertyManager::filePathTypeId(), "url");
    p->setValue(QString("a.shp"));
    p->setAttribute("filter", QString("*.shp"));
    // The two setup calls above have announced their changes. Clearing both spies lets the zero
    // counts below speak for the four refused calls alone.
    valueSpy.clear();
    attributeSpy.clear();

    p->setValue(QVariant());                  // empty
    p->setValue(QVariant(QRect(0, 0, 1, 1))); // no text
    p->setAttribute("filter", QVariant());    // empty
    p->setAttribute("regExp", QString("x"));  // not an attribute of the type
    // None of the four calls may touch what is stored: the path and the filter are as they were,
    // and neither spy has an entry.
    EXPECT_EQ(p->value().toString(), "a.shp");
    EXPECT_EQ(p->attributeValue("filter").toString(), "*.shp");
    EXPECT_EQ(valueSpy.count(), 0);
    EXPECT_EQ(attributeSpy.count(), 0);

    // A value that does not convert to text gives an empty filter.
    p->setAttribute("filter", QVariant(QRect(1, 2, 3, 4)));
    EXPECT_EQ(p->attributeValue("filter").toString(), "");
    // Unlike the empty variant above, a rectangle is a valid variant, so it goes through as an
    // empty text. The filter changes from "*.shp" to "" and this counts as one announced change.
    EXPECT_EQ(attributeSpy.count(), 1);

    // A number converts to text and is committed unchanged.
    p->setValue(42);
    EXPECT_EQ(p->value().toString(), "42");
}

TEST_F(VariantManagerTest, SetValueIgnoresPropertiesOfOtherManagers)
{
    QtVariantPropertyManager other;
    QtVariantProperty* foreign = other.addProperty(QVariant::Int, "n");
    // The property belongs to another manager, so this call finds nothing to change: the value
    // stays 0 and this manager announces nothing.
    manager.setValue(foreign, 5);
    EXPECT_EQ(foreign->value().toInt(), 0);
    EXPECT_EQ(valueSpy.count(), 0);
}

TEST_F(VariantManagerTest, IntAndDoubleClampToTheirLimits)
{
    QtVariantProperty* i = manager.addProperty(QVariant::Int, "level");
    i->setAttribute("minimum", 0);
    i->setAttribute("maximum", 23);
    i->setAttribute("singleStep", 2);
    i->setValue(40);
    // 40 is cut to the maximum 23. The step of 2 is stored for later use but does not round the
    // value, as the odd 23 shows.
    EXPECT_EQ(i->value().toInt(), 23);
    i->setValue(-5);
    EXPECT_EQ(i->value().toInt(), 0);
    EXPECT_EQ(i->attributeValue("singleStep").toInt(), 2);
    EXPECT_EQ(i->valueText(), "0");
    // Text that reads as a number is accepted, other text is not.
    i->setValue(QString("7"));
    EXPECT_EQ(i->value().toInt(), 7);
    i->setValue(QString("seven"));
    // "seven" does not convert to an int, so the write is dropped and the 7 from the call before
    // stays. It does not fall back to 0.
    EXPECT_EQ(i->value().toInt(), 7);

    QtVariantProperty* d = manager.addProperty(QVariant::Double, "lat");
    d->setAttribute("minimum", -90.0);
    d->setAttribute("maximum", 90.0);
    d->setAttribute("decimals", 6);
    d->setValue(123.5);
    EXPECT_DOUBLE_EQ(d->value().toDouble(), 90.0);
    EXPECT_EQ(d->attributeValue("decimals").toInt(), 6);
    // The text uses the number of decimals from the attribute and the default locale, so the
    // expected text is built the same way and holds with any decimal separator.
    EXPECT_EQ(d->valueText(), QLocale().toString(90.0, 'f', 6));
    // Narrowing the range moves the value inside it and announces it.
    valueSpy.clear();
    d->setAttribute("maximum", 10.0);
    // 90.0 lies above the new maximum of 10.0, so it moves to that limit. The single signal below
    // comes from a change of an attribute, not from a call of setValue.
    EXPECT_DOUBLE_EQ(d->value().toDouble(), 10.0);
    EXPECT_EQ(valueSpy.count(), 1);
}

TEST_F(VariantManagerTest, SettingAValueFromCodeEmitsValueChangedOnce)
{
    QtVariantProperty* b = manager.addProperty(QVariant::Bool, "enabled");
    b->setValue(true);
    b->setValue(true);
    // The second call brings the value already held, so two calls make one announcement.
    EXPECT_EQ(valueSpy.count(), 1);
    EXPECT_EQ(b->value().toBool(), true);
    EXPECT_EQ(b->valueText(), "True");
    b->setAttribute("textVisible", false);
    // With textVisible off, the text of the property is empty, although the value set above is
    // true.
    EXPECT_EQ(b->valueText(), "");
}

TEST_F(VariantManagerTest, ReadOnlyStrings)
{
    QtVariantProperty* s = manager.addProperty(QVariant::String, "driver");
    s->setValue(QString("gdal"));
    s->setAttribute("readOnly", true);
    EXPECT_TRUE(s->attributeValue("readOnly").toBool());
    // Read-only limits the editor, not the code.
    s->setValue(QString("tms"));
    EXPECT_EQ(s->value().toString(), "tms");
}

TEST_F(VariantManagerTest, PasswordStringsShowMaskedText)
{
    QtVariantProperty* s = manager.addProperty(QVariant::String, "password");
    // The attribute carries the echo mode as a number, hence the cast from the QLineEdit
    // enumeration.
    s->setAttribute("echoMode", int(QLineEdit::Password));
    s->setValue(QString("secret"));
    EXPECT_EQ(s->valueText(), "secret");
    // displayText has one masking character for each of the six letters of "secret", while
    // valueText above gives the stored text. Code that shows such a property on screen has to use
    // displayText.
    EXPECT_EQ(s->displayText().size(), 6);
    EXPECT_FALSE(s->displayText().contains("secret"));
}

TEST_F(VariantManagerTest, EnumIgnoresAnIndexOutsideItsNames)
{
    QtVariantProperty* e = manager.addProperty(QtVariantPropertyManager::enumTypeId(), "usage");
    // Without names there is no valid index, so the value is -1. Setting the names below moves it
    // to the first one, index 0.
    EXPECT_EQ(e->value().toInt(), -1);
    const QStringList names = {"read_write", "read_only", "cache_only", "no_cache"};
    e->setAttribute("enumNames", names);
    EXPECT_EQ(e->attributeValue("enumNames").toStringList(), names);
    EXPECT_EQ(e->value().toInt(), 0);
    e->setValue(3);
    EXPECT_EQ(e->valueText(), "no_cache");
    // A text that is no option is looked up as its count (or -1): ignored.
    e->setValue(names.size());
    e->setValue(names.indexOf("default"));
    // With four names the valid range is 0 to 3. The size 4 and the -1 for an unknown name both
    // fall outside it, so the earlier 3 stays.
    EXPECT_EQ(e->value().toInt(), 3);
}

TEST_F(VariantManagerTest, ColourFromTextAndItsChannels)
{
    QtVariantProperty* c = manager.addProperty(QVariant::Color, "fill");
    c->setValue(QColor(0x11, 0x22, 0x33, 0x44));
    EXPECT_EQ(c->value().value<QColor>(), QColor(0x11, 0x22, 0x33, 0x44));
    c->setValue(QString("#ff0000"));
    // A text that names a colour is converted on the way in. "#ff0000" has no alpha part and
    // becomes opaque, which the text below shows as (255).
    EXPECT_EQ(c->value().value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(c->valueText(), "[255, 0, 0] (255)");

    // The channels are variant properties of their own.
    const QList<QtProperty*> channels = c->subProperties();
    ASSERT_EQ(channels.size(), 4);
    // subProperties() returns plain properties. variantProperty() finds the variant property for
    // one of them, which is needed to set a channel through the generic interface.
    auto* green = manager.variantProperty(channels.at(1));
    ASSERT_NE(green, nullptr);
    EXPECT_EQ(green->propertyName(), "Green");
    EXPECT_EQ(green->propertyType(), int(QVariant::Int));
    valueSpy.clear();
    green->setValue(128);
    // Setting one channel rebuilds the colour from the channel's new value and the others: (255,
    // 0, 0) with green 128 gives (255, 128, 0).
    EXPECT_EQ(c->value().value<QColor>(), QColor(255, 128, 0));
    // Both the channel and the colour announce their change.
    QList<QtProperty*> announced;
    for (const QList<QVariant>& args : valueSpy) {
        announced << args.at(0).value<QtProperty*>();
    }
    EXPECT_TRUE(announced.contains(green));
    EXPECT_TRUE(announced.contains(c));
    green->setValue(999);
    // The channel is limited to the range of a colour component, so 999 ends at 255.
    EXPECT_EQ(c->value().value<QColor>().green(), 255);
}

TEST_F(VariantManagerTest, FontStyleSubPropertiesSetTheirOwnStyle)
{
    QtVariantProperty* f = manager.addProperty(QVariant::Font, "font");
    QFont plain;
    // Kerning is on in a default QFont. Switching it off gives a starting font with none of the
    // five styles set, so the count at the end of the loop can be exactly one.
    plain.setKerning(false);
    f->setValue(plain);
    const QList<QtProperty*> subs = f->subProperties();
    ASSERT_EQ(subs.size(), 7); // family, point size, then the styles
    const struct
    {
        int index;
        const char* name;
        // A pointer to the QFont getter for the style, so that one loop can check each row with
        // its own getter.
        bool (QFont::*style)() const;
    } cases[] = {
        {2, "Bold", &QFont::bold},           {3, "Italic", &QFont::italic},   {4, "Underline", &QFont::underline},
        {5, "Strikeout", &QFont::strikeOut}, {6, "Kerning", &QFont::kerning},
    };
    for (const auto& c : cases) {
        // Every round starts from the plain font again. Otherwise the style set in the round
        // before would still be on and the count would grow.
        f->setValue(plain);
        auto* sub = manager.variantProperty(subs.at(c.index));
        ASSERT_NE(sub, nullptr) << c.name;
        EXPECT_EQ(sub->propertyName(), c.name);
        sub->setValue(true);
        const QFont font = f->value().value<QFont>();
        EXPECT_TRUE((font.*c.style)()) << c.name;
        int set = 0;
        for (auto style : {&QFont::bold, &QFont::italic, &QFont::underline, &QFont::strikeOut, &QFont::kerning}) {
            set += (font.*style)() ? 1 : 0;
        }
        // The check above shows that the right style is on. A count of one adds that no other
        // style was switched on with it, as would happen if two sub-properties were mixed up.
        EXPECT_EQ(set, 1) << c.name;
    }
}

TEST_F(VariantManagerTest, FlagsWithFlagNames)
{
    QtVariantProperty* f = manager.addProperty(QtVariantPropertyManager::flagTypeId(), "propertylist");
    f->setAttribute("flagNames", QStringList{"name", "height", "width"});
    ASSERT_EQ(f->subProperties().size(), 3);
    // Each name stands for one bit in list order: name is 1, height 2 and width 4. The value 5 is
    // 1 + 4, so the text lists name and width.
    f->setValue(5);
    EXPECT_EQ(f->value().toInt(), 5);
    EXPECT_EQ(f->valueText(), "name|width");
    EXPECT_TRUE(manager.value(f->subProperties().at(2)).toBool());
    manager.variantProperty(f->subProperties().at(1))->setValue(true);
    // Switching on the second sub-property adds its bit, 2, to the 5 already set.
    EXPECT_EQ(f->value().toInt(), 7);
    f->setValue(8);
    // Three names allow values from 0 to 7. The value 8 needs a fourth bit and is ignored as a
    // whole, so 7 stays.
    EXPECT_EQ(f->value().toInt(), 7);
    // New names make new sub-properties.
    f->setAttribute("flagNames", QStringList{"a"});
    EXPECT_EQ(f->subProperties().size(), 1);
    // The value does not carry over to the new names but starts again at 0. Pointers to the old
    // sub-properties must not be kept across such a change.
    EXPECT_EQ(f->value().toInt(), 0);
}

TEST_F(VariantManagerTest, GroupsHaveNoValueAndHoldChildrenInOrder)
{
    QtVariantProperty* g = manager.addProperty(QtVariantPropertyManager::groupTypeId(), "image");
    EXPECT_FALSE(g->hasValue());
    EXPECT_FALSE(g->value().isValid());
    // A group has no value to set, so the call is ignored without a signal.
    g->setValue(3);
    EXPECT_EQ(valueSpy.count(), 0);

    QtVariantProperty* a = manager.addProperty(QVariant::String, "a");
    QtVariantProperty* b = manager.addProperty(QVariant::String, "b");
    QtVariantProperty* c = manager.addProperty(QVariant::String, "c");
    g->addSubProperty(b);
    g->addSubProperty(c);
    // The second argument is the property to insert after. Null means no predecessor, so a goes to
    // the front, before b and c.
    g->insertSubProperty(a, nullptr);
    EXPECT_EQ(g->subProperties(), (QList<QtProperty*>{a, b, c}));
    g->removeSubProperty(b);
    EXPECT_EQ(g->subProperties(), (QList<QtProperty*>{a, c}));
    // No cycles.
    a->addSubProperty(g);
    // At this point a is a child of g, so taking g as a child of a would close a loop. The call is
    // refused and a stays without children.
    EXPECT_TRUE(a->subProperties().isEmpty());

    delete c;
    // Deleting a property takes it out of its parent's list and out of the manager, so neither is
    // left with a pointer to it.
    EXPECT_EQ(g->subProperties(), (QList<QtProperty*>{a}));
    EXPECT_FALSE(manager.properties().contains(c));
}

TEST_F(VariantManagerTest, WhatsThisCarriesTheTag)
{
    QtVariantProperty* p = manager.addProperty(QVariant::String, "Url");
    p->setWhatsThis("url*0");
    EXPECT_EQ(p->whatsThis(), "url*0");
    // The tag goes into the help text alone, so the name shown to the user stays "Url".
    EXPECT_EQ(p->propertyName(), "Url");
}

TEST_F(VariantManagerTest, DeletingAPropertyDeletesItsInternalProperty)
{
    // The sub-managers are looked up before anything is created, so the same two objects can be
    // checked again after the deletions.
    auto* fileManager = manager.findChild<QtFilePathPropertyManager*>();
    auto* colorManager = manager.findChild<QtColorPropertyManager*>();
    QtVariantProperty* p = manager.addProperty(QtVariantPropertyManager::filePathTypeId(), "url");
    QtVariantProperty* c = manager.addProperty(QVariant::Color, "color");
    EXPECT_EQ(manager.properties().size(), 6); // two plus four channels
    delete p;
    delete c;
    EXPECT_TRUE(fileManager->properties().isEmpty());
    EXPECT_TRUE(colorManager->properties().isEmpty());
    // The channels live in an int manager inside the colour manager, a level below the colour's
    // own internal property. Deleting the colour has to clear that level too.
    EXPECT_TRUE(colorManager->subIntPropertyManager()->properties().isEmpty());
    EXPECT_TRUE(manager.properties().isEmpty());
}

TEST_F(VariantManagerTest, StorageOfADeletedPropertyIsNotReusedBeforeTheEventLoop)
{
    // A pointer still travelling in a signal must not name a newer property.
    QtVariantProperty* old = manager.addProperty(QVariant::Int, "old");
    // Kept as a bare address, because the object ends on the next line. From then on it may be
    // compared but not followed.
    const void* address = old;
    delete old;
    QList<QtVariantProperty*> created;
    // An allocator tends to hand out storage of the same size soon after it is freed. Creating 64
    // objects of the same type without returning to the event loop gives such a reuse many chances
    // to show.
    for (int i = 0; i < 64; ++i) {
        created << manager.addProperty(QVariant::Int, "new");
        EXPECT_NE(static_cast<const void*>(created.last()), address);
    }
    QCoreApplication::processEvents();
    qDeleteAll(created);
    QCoreApplication::processEvents();
}

TEST(FilePathPropertyManagerTest, PathAndFilterAnnounceChangesOnce)
{
    browser_test::registerTypes();
    QtFilePathPropertyManager manager;
    QSignalSpy changed(&manager, SIGNAL(propertyChanged(QtProperty*)));
    QSignalSpy value(&manager, SIGNAL(valueChanged(QtProperty*, const QString&)));
    QSignalSpy filter(&manager, SIGNAL(filterNameChanged(QtProperty*, const QString&)));
    QtProperty* p = manager.addProperty("file");
    // Drops whatever adding the property has announced, so the count of two further down covers
    // the path and the filter.
    changed.clear();
    EXPECT_EQ(manager.value(p), "");
    EXPECT_EQ(manager.filterName(p), "");
    EXPECT_TRUE(p->hasValue());

    manager.setValue(p, "x.png");
    manager.setValue(p, "x.png");
    manager.setFilterName(p, "*.png");
    manager.setFilterName(p, "*.png");
    EXPECT_EQ(value.count(), 1);
    EXPECT_EQ(filter.count(), 1);
    // propertyChanged is sent for both kinds of change: once for the path and once for the filter.
    // The repeated calls with equal values add nothing.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(manager.value(p), "x.png");
    EXPECT_EQ(manager.filterName(p), "*.png");

    // A property that the manager does not hold changes nothing.
    QtFilePathPropertyManager other;
    QtProperty* q = other.addProperty("other");
    manager.setValue(q, "y");
    // Reading a property the manager does not hold gives an empty text. The check after this one
    // asks the owner, to show that the path did not reach it either.
    EXPECT_EQ(manager.value(q), "");
    EXPECT_EQ(other.value(q), "");
}

} // namespace
