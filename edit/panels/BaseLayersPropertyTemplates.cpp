// BaseLayersProperty: layer templates of the program's resources (":/earths/")
// read as layer Configs with their source switched to the interface
// language, the copy of a template into the data folder, style text
// normalisation, and the pieces the online-template adds of the image,
// elevation and model panels share.
#include "BaseLayersProperty.h"

#include "SceneDock.h"
#include "ZRCommon.h"
#include "ZRStringUtil.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <osgEarth/URI>
#include <osgEarth/XmlUtils>
#include <sstream>

using osgEarth::Config;

namespace {

const char* const kTemplatePrefix = ":/earths/";

// Replaces every occurrence of each (from, to) in turn, ignoring case.
void replaceAll(QString& text, std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    // The pairs run in list order, so a later pair also sees what an earlier one wrote.
    for (const auto& p : pairs) {
        text.replace(QLatin1String(p.first), QLatin1String(p.second), Qt::CaseInsensitive);
    }
}

// Replaces from by to until none is left.
void replaceToFixedPoint(QString& text, const QString& from, const QString& to)
{
    // One pass turns "{  a" into "{ a", so the search starts again until "{a" is left. The
    // replacement must not contain the searched text, or the loop would not end.
    while (text.contains(from)) {
        text.replace(from, to);
    }
}

} // namespace

QString BaseLayersProperty::readQRCFile(QString name)
{
    QFile file(kTemplatePrefix + name);
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    QTextStream in(&file);
    QString text = in.readAll();
    // An unescaped "&" in a URL would break the XML; an escaped one is not doubled.
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    // Escaped ampersands are undone first and then all are escaped, so "a&amp;b&c" goes through
    // "a&b&c" to "a&amp;b&amp;c". The quote entity has to be gone before this step, or its own
    // ampersand would be escaped too.
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    text.replace(QLatin1String("&"), QLatin1String("&amp;"));
    file.close();
    return text;
}

// Gives the first block named blockKey below the top element, or an empty Config when the text
// does not parse or holds no such block.
Config BaseLayersProperty::readFileConfig(QString name, std::string blockKey)
{
    const QString text = readQRCFile(name);
    std::istringstream in(text.toUtf8().toStdString());
    const osg::ref_ptr<osgEarth::XmlDocument> doc = osgEarth::XmlDocument::load(in, osgEarth::URIContext(), true);
    if (!doc.valid()) {
        return Config();
    }
    // The document's Config holds the top element, whose children are the
    // layer blocks.
    const Config root = doc->getConfig();
    const Config top = root.children().empty() ? Config() : root.children().front();
    Config conf = top.child(blockKey);

    QString url = QString::fromStdString(conf.value("url"));
    // Adding a url to an absent block would make the Config non-empty, and addOnlineTemplate
    // recognises a missing template by empty().
    if (!url.isEmpty()) {
        // The "=" and "&" tie a match to a whole parameter value: "hl=en&x=1" becomes "hl=zh&x=1",
        // while "hl=eng&x=1" stays.
        if (ZRStringUtil::isChinese()) {
            replaceAll(url, {{"=en&", "=zh&"}, {"strava.blprdx6r", "strava.j80kjk5o"}});
        } else {
            replaceAll(url, {{"=zh-CN&", "=en&"}, {"=zh_cn&", "=en&"}, {"=zh&", "=en&"}, {"=chi&", "=en&"}});
        }
        // add appends a child and value reads the first one of that key, so the old url has to go
        // first.
        conf.remove("url");
        conf.add("url", url.toStdString());
    }
    return conf;
}

// Writes the template anew on each call, over an existing file, and returns the destination path
// whether or not the copy was made.
QString BaseLayersProperty::readQRCFilePath(QString name)
{
    const QString destination = QCoreApplication::applicationDirPath() + "/../data/system/" + name;
    QFile source(kTemplatePrefix + name);
    if (source.open(QIODevice::ReadOnly)) {
        QFile target(destination);
        if (target.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            QTextStream in(&source);
            QTextStream out(&target);
            out << in.readAll();
            // The stream buffers its text, which must reach target before target is closed.
            out.flush();
            target.close();
        }
        source.close();
    }
    return destination;
}

void BaseLayersProperty::replaceSpace(QString& style)
{
    if (style.contains(QLatin1String("stroke-stipple-factor"))) {
        return;
    }
    if (style.contains(QLatin1String("icon"))) {
        // Blanks inside values (an icon path) stay; only those around the
        // separators go.
        replaceToFixedPoint(style, "{ ", "{");
        // For example "icon : a b.png ; x:1" ends as "icon:a b.png;x:1", with the blank inside the
        // file name kept.
        replaceToFixedPoint(style, ": ", ":");
        replaceToFixedPoint(style, " :", ":");
        replaceToFixedPoint(style, "; ", ";");
        replaceToFixedPoint(style, " ;", ";");
        return;
    }
    style.remove(' ');
}

QString BaseLayersProperty::onlineDisplayName(const QString& name)
{
    if (!ZRStringUtil::isChinese()) {
        return name;
    }
    QString out;
    for (const QString& word : name.split(' ', Qt::KeepEmptyParts)) {
        // The translated words are joined without blanks between them.
        out += ZRStringUtil::getBarTranslate(word);
    }
    return out;
}

void BaseLayersProperty::setOnlineDisplayName(Config& layer)
{
    const QString display = onlineDisplayName(QString::fromStdString(layer.value("name")));
    layer.remove("name");
    layer.add("name", display.toStdString());
}

Config BaseLayersProperty::readOnlineTemplate(const QString& templatePath, const std::string& blockKey)
{
    const Config layer = readFileConfig(templatePath, blockKey);
    if (!layer.empty() && sceneWidget) {
        sceneWidget->setStatusBar();
    }
    return layer;
}

// The driver name identifies a google layer, and a tdt layer when tdt is set; otherwise the url
// does. findOnlineSource compares by the same two kinds of text, so both must keep to this rule.
QString BaseLayersProperty::onlineSource(const Config& layer, bool tdt)
{
    const std::string driver = layer.value("driver");
    if (driver == "google" || (tdt && driver == "tdt")) {
        return QString::fromStdString(driver);
    }
    return QString::fromStdString(layer.value("url"));
}

void BaseLayersProperty::addOnlineTemplate(const QString& templatePath, const std::string& kind, bool tdt,
                                           const OnlineFound& found,
                                           const std::function<void(osgEarth::Config& layer)>& add)
{
    Config layer = readOnlineTemplate(templatePath, kind);
    if (layer.empty()) {
        return;
    }
    if (found) {
        const QString source = onlineSource(layer, tdt);
        const std::string selector = layer.value("is2d3d");
        // A hit in the 3D map decides that nothing is added. The 2D map is then searched as well,
        // but that result is not used here.
        if (found(source, map3d, "map_3d", selector)) {
            found(source, map2d, "map_2d", selector);
            return;
        }
    }
    // The name is replaced before add receives the layer, so add sees the display name.
    setOnlineDisplayName(layer);
    add(layer);
    ZRCommon::setViewpoint(layer.child("viewpoint"));
}

int BaseLayersProperty::findOnlineSource(const QString& source, const osgEarth::LayerVector& layers)
{
    // A layer without a url would give an empty text and match an empty source.
    if (source.isEmpty()) {
        return -1;
    }
    const bool byDriver = source == QLatin1String("google") || source == QLatin1String("tdt");
    for (size_t i = 0; i < layers.size(); ++i) {
        const Config conf = layers[i]->getConfig();
        QString text = QString::fromStdString(conf.value(byDriver ? "driver" : "url"));
        if (!byDriver) {
            // The layer's url is brought to plain ampersands before comparing; source is taken as
            // it is, so it must already have them.
            text.replace(QLatin1String("&amp;"), QLatin1String("&"));
        }
        if (text == source) {
            return int(i);
        }
    }
    return -1;
}
