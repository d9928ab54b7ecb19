// Browser items made from schema rows: labels, tags, types and attributes.
#include "PropertyMapsTestSupport.h"
#include "PropertyTypes.h"
#include "PublicPropertMaps.h"
#include "PublicProperty.h"
#include "StylesPropertMaps.h"

#include "qtvariantproperty.h"

#include <QCoreApplication>
#include <QTranslator>
#include <gtest/gtest.h>

using namespace schema_test;

namespace {

// Translates the keys it knows in the context "PublicProperty".
class KeyTranslator : public QTranslator
{
public:
    QString translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                      int /*n*/) const override
    {
        if (QString::fromLatin1(context) != QLatin1String("PublicProperty")) {
            return QString();
        }
        const QString source = QString::fromUtf8(sourceText);
        if (source == QLatin1String("imagelayers-")) {
            return QStringLiteral("Image layers ");
        }
        if (source == QLatin1String("max_level")) {
            return QStringLiteral("Max level");
        }
        return QString();
    }
    bool isEmpty() const override { return false; }
};

class PublicPropertyItems : public ::testing::Test
{
protected:
    void SetUp() override { QCoreApplication::installTranslator(&translator); }
    void TearDown() override { QCoreApplication::removeTranslator(&translator); }

    KeyTranslator translator;
    QtVariantPropertyManager manager;
};

} // namespace

TEST_F(PublicPropertyItems, BlockItemIsATranslatedGroupTaggedWithTheKey)
{
    QtProperty* item = PublicProperty::setPropertyName("max_level", &manager);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(manager.propertyType(item), QtVariantPropertyManager::groupTypeId());
    EXPECT_EQ(item->propertyName(), "Max level");
    EXPECT_EQ(item->whatsThis(), "max_level");

    QtProperty* unknown = PublicProperty::setPropertyName("no_such_key", &manager);
    EXPECT_EQ(unknown->propertyName(), "no_such_key");
}

TEST_F(PublicPropertyItems, LayerAndListElementItems)
{
    // A layer's top item: the index joins the label, "-" becomes "@" in the tag.
    QtProperty* layer = PublicProperty::setPropertyName("imagelayers-", &manager, 3, QString());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->propertyName(), "Image layers 3");
    EXPECT_EQ(layer->whatsThis(), "imagelayers@3");
    EXPECT_EQ(manager.propertyType(layer), QtVariantPropertyManager::groupTypeId());

    // One occurrence of a repeated block: the label is the key alone.
    QtProperty* element = PublicProperty::setPropertyName("coverage", &manager, 2, "*");
    EXPECT_EQ(element->propertyName(), "coverage");
    EXPECT_EQ(element->whatsThis(), "coverage*2");

    QtProperty* dashed = PublicProperty::setPropertyName("a-b-c", &manager, 0, "+x");
    EXPECT_EQ(dashed->propertyName(), "a-b-c");
    EXPECT_EQ(dashed->whatsThis(), "a@b@c+x0");
}

TEST_F(PublicPropertyItems, ValueItemTagCarriesTheOccurrence)
{
    QtVariantProperty* once = PublicProperty::setPropertyName("max_level", QVariant::Int, &manager, -1);
    ASSERT_NE(once, nullptr);
    EXPECT_EQ(once->whatsThis(), "max_level");
    EXPECT_EQ(once->propertyName(), "Max level");
    EXPECT_EQ(once->propertyType(), int(QVariant::Int));

    QtVariantProperty* first = PublicProperty::setPropertyName("url", QVariant::String, &manager, 0);
    EXPECT_EQ(first->whatsThis(), "url*0");
}

TEST_F(PublicPropertyItems, ValueIsSetTranslated)
{
    QtVariantProperty* item = PublicProperty::setPropertyName("usage", QVariant::String, &manager, -1);
    PublicProperty::setPropertyValue(item, "max_level");
    EXPECT_EQ(item->value().toString(), "Max level");
    PublicProperty::setPropertyValue(item, "plain text");
    EXPECT_EQ(item->value().toString(), "plain text");
    PublicProperty::setPropertyValue(nullptr, "max_level");
}

TEST_F(PublicPropertyItems, NoManagerOrUnsupportedTypeGivesNoItem)
{
    EXPECT_EQ(PublicProperty::setPropertyName("k", nullptr), nullptr);
    EXPECT_EQ(PublicProperty::setPropertyName("k", nullptr, 1, QString()), nullptr);
    EXPECT_EQ(PublicProperty::setPropertyName("k", QVariant::String, nullptr, -1), nullptr);
    EXPECT_EQ(PublicProperty::setPropertyName("k", 987654, &manager, -1), nullptr);
}

TEST_F(PublicPropertyItems, EveryRowTypeMakesItsKindOfItem)
{
    const PropertyMaps image = PublicPropertMaps::initImageLayerOptionsPropertyMaps("image");
    const PropertyMaps line = StylesPropertMaps::initLinePropertyMaps("stroke", false);
    const struct
    {
        keyPropert row;
        int valueType;
        QStringList attributes;
    } cases[] = {
        {rowOf(image, "image", "enabled"), QVariant::Bool, {"textVisible"}},
        {rowOf(image, "image", "max_level"), QVariant::Int, {"maximum", "minimum", "singleStep"}},
        {rowOf(image, "image", "opacity"), QVariant::Double, {"decimals", "maximum", "minimum", "singleStep"}},
        {rowOf(image, "image", "name"), QVariant::String, {"regExp"}},
        {rowOf(line, "stroke", "stroke"), QVariant::Color, {}},
        {rowOf(image, "image", "blend"), QVariant::Int, {"enumNames"}},
        {rowOf(image, "image", "nodata_image"), QVariant::String, {"filter"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row.name.toStdString());
        ASSERT_NE(c.row.kind, keyPropert::NotFound);
        EXPECT_TRUE(manager.isPropertyTypeSupported(c.row.type));
        QtVariantProperty* item = PublicProperty::setPropertyName(c.row.name, c.row.type, &manager, -1);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->propertyType(), c.row.type);
        EXPECT_EQ(manager.valueType(c.row.type), c.valueType);
        const QStringList attributes = manager.attributes(c.row.type);
        for (const QString& name : c.attributes) {
            EXPECT_TRUE(attributes.contains(name)) << name.toStdString();
        }
    }

    // The schema's type ids are the kit's.
    EXPECT_EQ(PropertyTypes::enumType(), QtVariantPropertyManager::enumTypeId());
    EXPECT_EQ(PropertyTypes::groupType(), QtVariantPropertyManager::groupTypeId());
    EXPECT_EQ(PropertyTypes::filePathType(), QtVariantPropertyManager::filePathTypeId());
    EXPECT_EQ(PropertyTypes::colourType(), 67);

    // Enum and file-path items take the row's options as their attributes.
    const keyPropert blend = rowOf(image, "image", "blend");
    QtVariantProperty* choice = PublicProperty::setPropertyName(blend.name, blend.type, &manager, -1);
    choice->setAttribute("enumNames", blend.options);
    choice->setValue(blend.options.indexOf(blend.defaultText));
    EXPECT_EQ(choice->value().toInt(), 1);
    EXPECT_EQ(choice->valueText(), "interpolate");

    QtVariantProperty* path =
        PublicProperty::setPropertyName("nodata_image", PropertyTypes::filePathType(), &manager, -1);
    path->setAttribute("filter", "*.*");
    path->setValue("/tmp/a.png");
    EXPECT_EQ(path->attributeValue("filter").toString(), "*.*");
    EXPECT_EQ(path->value().toString(), "/tmp/a.png");

    const keyPropert block = rowOf(image, "image", "color_filters");
    EXPECT_EQ(block.type, QtVariantPropertyManager::groupTypeId());
    QtProperty* group = PublicProperty::setPropertyName(block.name, &manager);
    EXPECT_EQ(manager.propertyType(group), block.type);
}
