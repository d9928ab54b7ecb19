// Style blocks: the CSS text the engine reads (text form) and one child per
// declaration while a panel shows or edits it (tree form), carried out by
// StyleBlocks for the panel's state.
#include "BaseLayersProperty.h"
#include "OptionPath.h"

#include "StyleBlocks.h"

#include <QTreeWidgetItem>

using osgEarth::Config;

// Built anew on each call, because the menu path, the selected item and the category change
// between calls; a kept object would work from an old selection.
StyleBlocks BaseLayersProperty::styleBlocks() const
{
    const QLatin1String graticule("utm_graticule");
    const bool onGraticule =
        menuPath.contains(graticule) || (!layerKey.isEmpty() && currentItem && currentItem->toolTip(0) == graticule);
    return StyleBlocks(onGraticule, category);
}

std::string BaseLayersProperty::getCurrentStyleKey(Config conf)
{
    return styleBlocks().styleKey(conf);
}

// Derives the style key from the panel state, where the overload taking a Config asks StyleBlocks.
// The graticule tests come last and win: category 4 gives "stylesub", but "gzd_style" once the
// path or the selected item names the graticule.
QString BaseLayersProperty::getCurrentStyleKey()
{
    QString key = QStringLiteral("style");
    if (category == 0 || category == 1 || category == 4) {
        key = QStringLiteral("stylesub");
    }
    if (menuPath.contains(QLatin1String("utm_graticule"))) {
        key = QStringLiteral("gzd_style");
    }
    if (currentItem && currentItem->toolTip(0) == QLatin1String("utm_graticule")) {
        key = QStringLiteral("gzd_style");
    }
    return key;
}

void BaseLayersProperty::changeStyleConfig(Config& conf)
{
    changeStyleOrConfig(conf, true);
}

void BaseLayersProperty::changeConfigStyle(Config& conf)
{
    changeStyleOrConfig(conf, false);
}

// Converts in place: true expands CSS text into children, false folds them back. Code that edits
// declarations calls it as a pair around the change, so that stored blocks hold text.
void BaseLayersProperty::changeStyleOrConfig(Config& conf, bool toTree)
{
    styleBlocks().convert(conf, toTree);
}

void BaseLayersProperty::addStyleConfig(Config& conf, bool flat)
{
    styleBlocks().toTree(conf, flat);
}

void BaseLayersProperty::addConfigStyle(Config& conf, bool flat)
{
    styleBlocks().toText(conf, flat);
}

Config BaseLayersProperty::getStyleConfig(const Config& rule, bool flat)
{
    return styleBlocks().ruleTree(rule, flat);
}

// The last flag tells StyleBlocks that the path lies under the annotations; it is read from
// lastPath, not from the path argument.
Config BaseLayersProperty::getCurentStyleConfig(QString path, Config conf)
{
    return styleBlocks().blockAt(path, conf, lastPath.contains(QLatin1String("annotations+")));
}

void BaseLayersProperty::setCurentStyleConfig(QString path, Config& conf, Config style)
{
    styleBlocks().setBlockAt(path, conf, style, lastPath.contains(QLatin1String("annotations+")));
}

void BaseLayersProperty::on_editStyleNode()
{
    const int index = OptionPath::index(menuPath);
    const QString path = OptionPath::path(menuPath);
    Config conf = getParentLayConfig(index);
    changeStyleOrConfig(conf, true);
    Config block = getCurentStyleConfig(path, conf);
    // A cancelled edit returns here. Just local copies have been converted so far, so the layer
    // keeps its text form.
    if (!runStyleEditor(block)) {
        return;
    }
    setCurentStyleConfig(path, conf, block);
    // The edited block was put back as a tree, so it is folded into text before the layer is
    // updated.
    changeStyleOrConfig(conf, false);
    updataCurentLayer(conf, path, index);
    updataAllLayer();
}

// Replaces the style block as a whole. The old one is removed first, since add would otherwise
// leave two blocks under the same key.
void BaseLayersProperty::updataStyle(Config& conf, QString css)
{
    const std::string key = getCurrentStyleKey(conf);
    conf.remove(key);
    Config block(key, css.toUtf8().toStdString());
    block.add("type", "text/css");
    conf.add(block);
}

osgEarth::Symbology::Style BaseLayersProperty::getSymbologyStyle(QString css)
{
    // Relative names in the style are read against the map document.
    Config holder;
    holder.setReferrer(documentConfig().referrer());
    updataStyle(holder, css);
    // The style is read back as a child of the holder, under the key that updataStyle chose for
    // that same holder.
    return osgEarth::Symbology::Style(holder.child(getCurrentStyleKey(holder)));
}
