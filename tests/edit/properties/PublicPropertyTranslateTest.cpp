// Key translation: the stage chain, exact matching and unknown keys.
#include "PublicProperty.h"

#include <QCoreApplication>
#include <QHash>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

// A translator that knows a few texts of one context.
class MapTranslator : public QTranslator
{
public:
    MapTranslator(QString context, QHash<QString, QString> texts) : m_context(std::move(context)), m_texts(texts) {}

    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override
    {
        Q_UNUSED(n);
        if (disambiguation && *disambiguation) {
            return QString();
        }
        if (QString::fromLatin1(context) != m_context) {
            return QString();
        }
        return m_texts.value(QString::fromUtf8(sourceText));
    }
    bool isEmpty() const override { return false; }

private:
    QString m_context;
    QHash<QString, QString> m_texts;
};

// Installs a translator for the lifetime of a test.
class InstalledTranslator
{
public:
    InstalledTranslator(QString context, QHash<QString, QString> texts) : m_translator(std::move(context), texts)
    {
        QCoreApplication::installTranslator(&m_translator);
    }
    ~InstalledTranslator() { QCoreApplication::removeTranslator(&m_translator); }

private:
    MapTranslator m_translator;
};

using Stage = QString (*)(QString);

const Stage emptyStages[] = {&PublicProperty::getTranslateString17, &PublicProperty::getTranslateString18,
                             &PublicProperty::getTranslateString19, &PublicProperty::getTranslateString20};

} // namespace

TEST(PublicPropertyTranslate, WithoutTranslationEveryTextComesBackUnchanged)
{
    for (const char* key : {"imagelayers-", "max_level", "Sure to delete?", "no such key", "", "tile_size"}) {
        EXPECT_EQ(PublicProperty::getTranslateString(key), QString(key)) << key;
    }
}

TEST(PublicPropertyTranslate, KnownKeysTranslateInTheirContextOnly)
{
    InstalledTranslator translator("PublicProperty", {{"max_level", "Max level"},
                                                      {"imagelayers-", "Image layers"},
                                                      {"Sure to delete?", "Delete it?"},
                                                      {"text-bbox-geom", "Label box shape"},
                                                      {"scan_angle", "Scan angle"},
                                                      {"not_a_key", "never"}});
    EXPECT_EQ(PublicProperty::getTranslateString("max_level"), "Max level");
    EXPECT_EQ(PublicProperty::getTranslateString("imagelayers-"), "Image layers");
    EXPECT_EQ(PublicProperty::getTranslateString("Sure to delete?"), "Delete it?");
    EXPECT_EQ(PublicProperty::getTranslateString("text-bbox-geom"), "Label box shape");
    EXPECT_EQ(PublicProperty::getTranslateString("scan_angle"), "Scan angle");
    // A text that no stage lists is not offered to the translator at all.
    EXPECT_EQ(PublicProperty::getTranslateString("not_a_key"), "not_a_key");
    // A known key without an entry stays as it is.
    EXPECT_EQ(PublicProperty::getTranslateString("min_level"), "min_level");

    InstalledTranslator other("ZRStringUtil", {{"name", "wrong context"}});
    EXPECT_EQ(PublicProperty::getTranslateString("name"), "name");
}

TEST(PublicPropertyTranslate, MatchingIsExactAndCaseSensitive)
{
    InstalledTranslator translator("PublicProperty", {{"imagelayers-", "Image layers"}, {"max_level", "Max level"}});
    for (const char* text : {"Max_level", "max_level ", " max_level", "imagelayers", "IMAGELAYERS-"}) {
        EXPECT_EQ(PublicProperty::getTranslateString(text), QString(text)) << text;
    }
}

TEST(PublicPropertyTranslate, EachStageSeesThePreviousResult)
{
    // Stage 1 turns "level" into "name", a key of stage 3, which translates it
    // once more. Stage 3 turns "driver" into "add", a key of stage 1 only: no
    // later stage knows it, so it stays.
    InstalledTranslator translator("PublicProperty",
                                   {{"level", "name"}, {"name", "Layer name"}, {"driver", "add"}, {"add", "Add"}});
    EXPECT_EQ(PublicProperty::getTranslateString("level"), "Layer name");
    EXPECT_EQ(PublicProperty::getTranslateString("driver"), "add");
    EXPECT_EQ(PublicProperty::getTranslateString("add"), "Add");
    EXPECT_EQ(PublicProperty::getTranslateString1("level"), "name");
    EXPECT_EQ(PublicProperty::getTranslateString2("level"), "level");
}

TEST(PublicPropertyTranslate, KeysListedTwiceTranslateOnce)
{
    InstalledTranslator translator("PublicProperty", {{"tile_size", "Tile size"},
                                                      {"model", "Model"},
                                                      {"lod_blending", "LOD blending"},
                                                      {"altitude", "Altitude"},
                                                      {"render_order", "Render order"}});
    EXPECT_EQ(PublicProperty::getTranslateString("tile_size"), "Tile size");
    EXPECT_EQ(PublicProperty::getTranslateString("model"), "Model");
    EXPECT_EQ(PublicProperty::getTranslateString("lod_blending"), "LOD blending");
    EXPECT_EQ(PublicProperty::getTranslateString("altitude"), "Altitude");
    EXPECT_EQ(PublicProperty::getTranslateString("render_order"), "Render order");
    EXPECT_EQ(PublicProperty::getTranslateString2("tile_size"), "Tile size");
    EXPECT_EQ(PublicProperty::getTranslateString3("tile_size"), "Tile size");
}

TEST(PublicPropertyTranslate, LastStagesKnowNoKey)
{
    InstalledTranslator translator("PublicProperty", {{"name", "Layer name"}});
    for (Stage stage : emptyStages) {
        EXPECT_EQ(stage("name"), "name");
        EXPECT_EQ(stage(""), "");
    }
}
