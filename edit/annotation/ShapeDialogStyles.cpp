// ShapeDialog: default style texts, the style tree in the style dock, the
// clamp texts, line stipples and the building modes.
#include "ShapeDialog.h"

#include "AddModelDialog.h"
#include "OptionPath.h"
#include "PublicProperty.h"
#include "StylePropertyWidget.h"
#include "StylesPropertMaps.h"
#include "UserDefineClass.h"
#include "qtvariantproperty.h"
#include "ui_ShapeDialog.h"

#include <QMenu>
#include <QTreeWidgetItem>
#include <osgEarthSymbology/AltitudeSymbol>
#include <osgEarthSymbology/LineSymbol>

using osgEarth::Config;
using osgEarth::Symbology::AltitudeSymbol;

namespace {

// Returns the option without a closing semicolon, so callers add it themselves where the next
// option or the end follows. Keys containing lower-case "curve" get one segment, all others five.
QString tessellation(const QString& key)
{
    return key.contains(QLatin1String("curve")) ? QStringLiteral("stroke-tessellation-segments:1")
                                                : QStringLiteral("stroke-tessellation-segments:5");
}

// Spacing of a style text as the panels keep it: icon texts lose the blank
// of "{ ", ": ", " :", "; " and " ;", other texts every blank; texts with a
// stipple factor stay as they are.
QString normalisedSpacing(QString style)
{
    // Tested before the icon case, so a text with both a stipple factor and an icon is returned
    // untouched, blanks included.
    if (style.contains(QLatin1String("stroke-stipple-factor"))) {
        return style;
    }
    // Only blanks next to braces, colons and semicolons go, since a quoted icon path may hold
    // blanks of its own: icon: "/images/my pin.png"; text-size: 25; becomes icon:"/images/my
    // pin.png";text-size:25; with the file name intact.
    if (style.contains(QLatin1String("icon"))) {
        style.replace(QLatin1String("{ "), QLatin1String("{"));
        style.replace(QLatin1String(": "), QLatin1String(":"));
        style.replace(QLatin1String(" :"), QLatin1String(":"));
        style.replace(QLatin1String("; "), QLatin1String(";"));
        style.replace(QLatin1String(" ;"), QLatin1String(";"));
        return style;
    }
    style.remove(QLatin1Char(' '));
    return style;
}

} // namespace

// Gives the text a shape starts with before the user has edited it. The key matters only for lines
// and areas, where it picks the tessellation. Kinds without a case return a null string, which
// callers store and parse like any other text.
QString ShapeDialog::defaultStyleText(int kind, const QString& key)
{
    const QString t = tessellation(key);
    switch (kind) {
    case PlaceKind:
    case 3:
        return QStringLiteral("altitude-clamping:terrain;text-declutter:false;icon:\"/images/marker.png\";"
                              "icon-declutter:false;text-size:25;text-fill-opacity:0;icon-align:center-center;"
                              "icon-scale:0.5;render-lighting: false;");
    case LineKind:
        return QStringLiteral(
                   "stroke:#0f57ff;stroke-width:2px;stroke-stipple-factor:1;stroke-stipple-pattern:_______;") +
               t +
               QStringLiteral(";altitude-clamping:terrain-gpu;render-depth-offset:true;render-depth-offset-auto:true;"
                              "render-lighting: false;");
    case AreaKind:
        return QStringLiteral("fill:#0f57ff;stroke:#0f57ff;stroke-width:2px;altitude-clamping:terrain-drape;"
                              "render-depth-offset:true;render-depth-offset-auto:true;render-lighting:false;") +
               t + QStringLiteral(";");
    case LabelKind:
        return QStringLiteral("text-fill:#ffff00;text-size:25;text-align:center-center;");
    case ModelKind:
        // The ending .45.scale is OpenSceneGraph's scale pseudo-loader syntax: tree1.osgb is
        // loaded and enlarged by 45, so the name is not that of a file on disk.
        return QStringLiteral("model:\"/models/tree1.osgb.45.scale\";model-scale: auto;");
    case CircleKind:
        return QStringLiteral("stroke:#ffffff;stroke-width:2px;altitude-clamping:terrain-gpu;altitude-binding:vertex;");
    case EllipseKind:
    case RectangleKind:
        return QStringLiteral("fill:#ff00ff7f;stroke:#ffffff;");
    case LocalGeometryKind:
        return QStringLiteral("fill:#00ff00;stroke:#ffff00;stroke-width:2px;render-lighting:false;");
    default:
        return QString();
    }
}

// Builds a complete replacement text for lines and areas, with fixed colours and width, so nothing
// of an earlier text is carried over. Clamped lines use the gpu technique and clamped areas drape;
// unclamped ones get absolute heights with the scene technique and no depth offset. Other kinds
// return a null string.
QString ShapeDialog::clampStyleText(int kind, const QString& key, bool clamp)
{
    const QString t = tessellation(key);
    if (kind == LineKind) {
        const QString head =
            QStringLiteral("stroke:#0f57ff;stroke-width:3px;stroke-stipple-factor:1;stroke-stipple-pattern:_______;");
        return head + t +
               (clamp ? QStringLiteral(";altitude-clamping:terrain;altitude-technique:gpu;render-depth-offset:true;"
                                       "render-depth-offset-auto:true;render-lighting: false;")
                      : QStringLiteral(";altitude-clamping:absolute;altitude-technique:scene;render-lighting: false;"));
    }
    if (kind == AreaKind) {
        return (clamp
                    ? QStringLiteral("fill:#0f57ff;stroke:#0f57ff;stroke-width:3px;altitude-clamping:terrain;"
                                     "altitude-technique:drape;render-depth-offset:true;render-depth-offset-auto:true;"
                                     "render-lighting: false;")
                    : QStringLiteral("fill:#0f57ff;stroke:#0f57ff;stroke-width:3px;altitude-clamping:absolute;"
                                     "altitude-technique:scene;render-lighting: false;")) +
               t + QStringLiteral(";");
    }
    return QString();
}

// Turns a row of the building combo box into a style text: 2 to 16 give an extruded body with wall
// and roof pictures, 17 and 18 scatter tree models, and anything else returns a null string.
QString ShapeDialog::modeStyleText(int entry)
{
    struct Mode
    {
        int height;
        const char* wall;
        int width;
        int wallHeight;
        const char* roof;
    };
    // Row order is the combo box order, starting at entry 2. From entry 8 on, the wall picture
    // height equals the extrusion height, so one picture spans the full wall; the earlier rows use
    // a fixed 15.
    static const Mode modes[] = {
        {4, "images/wall/wall1.jpg", 15, 15, "models/resources/textures_us/rooftop/tiled/roof_tiled2.jpg"},
        {5, "images/wall/wall2.jpg", 15, 15, "models/resources/textures_us/rooftop/tiled/roof_tiled2.jpg"},
        {7, "images/wall/wall3.jpg", 15, 15, "models/resources/textures_us/rooftop/tiled/roof_tiled2.jpg"},
        {6, "images/wall/wall4.jpg", 15, 15, "models/resources/textures_us/rooftop/tiled/roof_tiled2.jpg"},
        {5, "images/wall/wall5.jpg", 15, 15, "models/resources/textures_us/rooftop/tiled/roof_tiled2.jpg"},
        {20, "models/resources/textures_us/commercial/5storywhite.jpg", 15, 15,
         "models/resources/textures_us/rooftop/tiled/roof_tiled1.jpg"},
        {44, "models/resources/textures_us/commercial/11storymodernsq.jpg", 8, 44,
         "models/resources/textures_us/rooftop/roof_misc2.jpg"},
        {56, "models/resources/textures_us/commercial/14storyconcrwhite.jpg", 56, 56,
         "models/resources/textures_us/rooftop/tiled/roof_tiled2.jpg"},
        {112, "models/resources/textures_us/commercial/28storymodern.jpg", 50, 112,
         "models/resources/textures_us/rooftop/roof_misc3.jpg"},
        {186, "models/resources/textures_us/commercial/45storyglassmodern.jpg", 186, 186,
         "models/resources/textures_us/rooftop/tiled/roof_tiled3.jpg"},
        {32, "models/resources/textures_us/commercial/US-dcofficeconcrwhite8st.jpg", 32, 32,
         "models/resources/textures_us/rooftop/roof_misc4.jpg"},
        {16, "models/resources/textures_us/commercial/US-Town_StoreFront4_3st.jpg", 16, 16,
         "models/resources/textures_us/rooftop/roof_misc5.jpg"},
        {12, "models/resources/textures_us/commercial/US-dccommstrfrontgtown3st.jpg", 12, 12,
         "models/resources/textures_us/rooftop/roof_misc4.jpg"},
        {16, "models/resources/textures_us/commercial/US-Office_4st.jpg", 16, 16,
         "models/resources/textures_us/rooftop/roof_misc3.jpg"},
        {16, "models/resources/textures_us/commercial/US-dcgovtconcrtan4st.jpg", 16, 16,
         "models/resources/textures_us/rooftop/roof_misc5.jpg"}};
    // The bounds match the 15 rows of the table and must move with it. Entry 2 reads modes[0] and
    // entry 16 reads modes[14]; entry 8 reads modes[6], giving height 44, picture width 8 and
    // picture height 44.
    if (entry >= 2 && entry <= 16) {
        const Mode& m = modes[entry - 2];
        // Each arg() call fills the lowest-numbered place marker left, so the calls must keep the
        // order height, wall, width, wall height, roof.
        return QStringLiteral("altitude-clamping:none;extrusion-height:%1;skin-vertical-img:\"%2\";"
                              "skin-vertical-width:%3;skin-vertical-height:%4;skin-horizontal-img:\"%5\";"
                              "skin-horizontal-width:10;skin-horizontal-height:10;skin-own-mode:false;skin-tiled:true;")
            .arg(m.height)
            .arg(QLatin1String(m.wall))
            .arg(m.width)
            .arg(m.wallHeight)
            .arg(QLatin1String(m.roof));
    }
    if (entry == 17 || entry == 18) {
        return QStringLiteral("altitude-clamping:terrain;altitude-resolution:0.000085;model-density:30;"
                              "model-placement:vertex;render-lighting:false;stroke-opacity:0;"
                              "stroke-tessellation-segments:3;model-scale:2.5;model:\"%1\";")
            .arg(entry == 17 ? QLatin1String("/models/tree1.osgb") : QLatin1String("/models/tree3.osgb"));
    }
    return QString();
}

// Maps an option name to its 16-bit line stipple through the name's position in the schema's
// option list. A set bit is drawn and a clear bit is a gap: 0x3F3F repeats six drawn and two
// empty.
unsigned short ShapeDialog::stipplePattern(const QString& name)
{
    // Parallel to the options of stroke-stipple-pattern, so reordering or inserting an option
    // there shifts the patterns here.
    static const unsigned short patterns[] = {0xFFFF, 0x1111, 0x27FF, 0x33FF, 0x3F3F, 0x24FF, 0x55FF, 0xFFFF};
    const keyPropert row = UserDefineClass::getKeyPropert(QStringLiteral("stroke-stipple-pattern"),
                                                          StylesPropertMaps::initLinePropertyMaps("stroke", false));
    const int position = row.options.indexOf(name);
    // An unknown name gives position -1 and ends as a solid line, as does an option beyond the
    // eighth.
    return position >= 0 && position < 8 ? patterns[position] : 0xFFFF;
}

// Returns a reference into styles, so assigning to the result replaces the stored style. Kinds
// outside 0 to 10 fall back to slot 0 instead of reading past the array.
osgEarth::Symbology::Style& ShapeDialog::kindStyle(int kind)
{
    return styles[kind >= 0 && kind <= 10 ? kind : 0];
}

const osgEarth::Symbology::Style& ShapeDialog::getKindStyle(int kind) const
{
    return styles[kind >= 0 && kind <= 10 ? kind : 0];
}

// Brings the dock and the drawn features in line with the current shape. The text must be in
// styleTexts first, because setShapeStyle builds the tree from there; getShapeStyle then parses
// the same text into the style.
void ShapeDialog::onChickShape()
{
    if (shapeIndex < 0 || geometryKind == 3) {
        styleDock->deleteProperty();
        return;
    }
    // The default is inserted only once per index, so coming back to a shape shows the text as it
    // was last stored.
    if (!styleTexts.contains(shapeIndex)) {
        styleTexts.insert(shapeIndex, defaultStyleText(geometryKind, typeKey));
    }
    setLayIndex(shapeIndex);
    setShapeStyle();
    getShapeStyle(styleTexts.value(shapeIndex));
}

// Central path from text to drawing: stores the text under the current shape, parses it into the
// style of the current kind and hands that style to the feature nodes. It does not rebuild the
// tree in the dock.
void ShapeDialog::getShapeStyle(QString text)
{
    if (!editMode) {
        // The match is exact, so it works only while these three options stand together, in this
        // order and without blanks, as they do in the default marker text. The shortened text is
        // what gets stored below.
        text.remove(QStringLiteral("text-fill-opacity:0;icon-align:center-center;icon-scale:0.5;"));
    }
    if (shapeIndex >= 0) {
        styleTexts.insert(shapeIndex, text);
    }
    // Relative names in the style (wall and roof pictures, models) are read
    // against the map document, as the saved annotation reads them.
    Config conf;
    conf.setReferrer(documentConfig().referrer());
    updataStyle(conf, text);
    // Replaces the whole style of the kind, so symbols set on it earlier, such as by
    // applyClampStyle, are lost unless the text holds them too.
    kindStyle(geometryKind) = osgEarth::Symbology::Style(conf.child("style"));
    // Has to follow the assignment above, which would otherwise discard the pattern, and precede
    // the refresh that passes the style on.
    if (geometryKind == LineKind) {
        setLineStipplePattern(conf);
    }
    if (geometryKind == ModelKind && fromAnnotation) {
        modelPicker->setModelStyle(text);
    }
    refreshFeatureNode();
}

// Takes the config by value, so what changeStyleConfig does stays in this copy. The pattern is
// looked up by its option name and written straight into the line symbol.
void ShapeDialog::setLineStipplePattern(Config conf)
{
    changeStyleConfig(conf);
    const QString name = QString::fromStdString(conf.child("style").value("stroke-stipple-pattern"));
    auto* line = styles[LineKind].getOrCreate<osgEarth::Symbology::LineSymbol>();
    line->stroke()->stipplePattern() = stipplePattern(name);
}

// Works on the parsed style alone: styleTexts keeps its text and the nodes keep their style until
// refreshFeatureNode runs. The clamping and technique pairs are those of clampStyleText, with
// every kind other than lines draped when clamped.
void ShapeDialog::applyClampStyle(bool checked)
{
    auto* altitude = kindStyle(geometryKind).getOrCreate<AltitudeSymbol>();
    if (checked) {
        altitude->clamping() = AltitudeSymbol::CLAMP_TO_TERRAIN;
        altitude->technique() =
            geometryKind == LineKind ? AltitudeSymbol::TECHNIQUE_GPU : AltitudeSymbol::TECHNIQUE_DRAPE;
    } else {
        altitude->clamping() = AltitudeSymbol::CLAMP_ABSOLUTE;
        altitude->technique() = AltitudeSymbol::TECHNIQUE_SCENE;
    }
}

// Pushes the line and area styles into the nodes that exist; nodes not yet created or without a
// feature are skipped.
void ShapeDialog::refreshFeatureNode()
{
    auto refresh = [](osg::ref_ptr<osgEarth::Annotation::FeatureNode>& node, const osgEarth::Symbology::Style& style) {
        if (node.valid() && node->getFeature()) {
            // Holds a reference of its own, so the feature survives while the node swaps it.
            // Setting the same feature again is what makes the node rebuild its geometry with the
            // new style.
            osg::ref_ptr<osgEarth::Features::Feature> feature = node->getFeature();
            feature->style() = style;
            node->setFeature(feature.get());
        }
    };
    refresh(lineNode, styles[LineKind]);
    refresh(lineNode3, styles[LineKind]);
    refresh(areaNode, styles[AreaKind]);
    refresh(areaNode3, styles[AreaKind]);
}

// Rebuilds the property tree from the stored text. The old tree is taken out of the dock and
// released before the new root is registered; layerKey then records the key the rows were built
// with, which fillRowMenu needs to resolve a clicked row.
void ShapeDialog::setShapeStyle()
{
    styleDock->deleteProperty();
    releaseTree();
    const Config layer = getShapeStyleConfig();
    rootProperty = PublicProperty::setPropertyName(typeKey, variantManager);
    registerRoot(rootProperty);
    layerKey = typeKey;
    const PropertyMaps maps = getPropertyMaps(typeKey, QString());
    setKeyNode(getLayIndex(), layer, rootProperty, typeKey + QStringLiteral("+"), typeKey, maps, QString());
    styleDock->addStyleProperty(this);
}

// Wraps the stored text in a config named after the type key, with the style as a child.
// updataCurentLayer expects the same layout when an edited tree comes back.
Config ShapeDialog::getShapeStyleConfig()
{
    Config conf(typeKey.toStdString());
    updataStyle(conf, styleTexts.value(shapeIndex));
    return conf;
}

// Both arguments are ignored; the schema always follows the current typeKey.
PropertyMaps ShapeDialog::getPropertyMaps(QString, QString)
{
    return StylesPropertMaps::initStylePropertyMaps(typeKey, QString(), QString());
}

// Takes an edit made in the tree back into the drawing. The config may be the shape's element
// itself or a parent holding it, so the key decides which one is read.
void ShapeDialog::updataCurentLayer(Config conf, QString, int)
{
    const Config element = conf.key() == typeKey.toStdString() ? conf : conf.child(typeKey.toStdString());
    getShapeStyle(normalisedSpacing(QString::fromStdString(element.child("style").value()).trimmed()));
    refreshFeatureNode();
    redrawFromFirstPoint();
}

// The tree is rebuilt from styleTexts, so edits already stored there reappear while the parsed
// style stays as it is.
void ShapeDialog::updataAllLayer()
{
    deleteProperty();
    setShapeStyle();
}

// An empty menu is deleted here and never shown; a filled one is handed to runMenu.
void ShapeDialog::rightButtonMenu(QTreeWidgetItem* row)
{
    auto* menu = new QMenu;
    if (!fillRowMenu(menu, row)) {
        delete menu;
        return;
    }
    runMenu(menu);
}

// Adds the entries that fit the row and reports whether any were added. It also sets menuPath and
// lastPath for the clicked row, even when the result is false.
bool ShapeDialog::fillRowMenu(QMenu* menu, QTreeWidgetItem* row)
{
    // The root row is the shape itself; the channel rows of a colour have no
    // key of their own, so nothing to edit or delete.
    if (!row || !row->parent() || row->whatsThis(0).isEmpty()) {
        return false;
    }
    const QString path = getRBMenuPropertyName(row, layerKey);
    // Keeps what follows the last @ of the row's path and appends the shape index: a result ending
    // in @b becomes b@12 for shape 12.
    menuPath = path.section(QLatin1Char('@'), -1) + QStringLiteral("@") + QString::number(shapeIndex);
    lastPath = menuPath;
    // The schema row of the option path, without the shape index.
    const keyPropert entry = getCurrentKeyPropert(OptionPath::path(menuPath), getPropertyMaps(QString(), QString()));
    const int before = menu->actions().size();
    if (entry.name == QLatin1String("style")) {
        addMenuEntry(menu, PublicProperty::getTranslateString(QStringLiteral("edit style")), QString(),
                     &ShapeDialog::on_editStyleNode);
    }
    // Deleting is offered only for options found in the schema that are neither required nor mere
    // groups.
    if (entry.kind >= 0 && !entry.required && entry.type != QtVariantPropertyManager::groupTypeId()) {
        addMenuEntry(menu, PublicProperty::getTranslateString(QStringLiteral("delete")), QString(),
                     &ShapeDialog::on_delNodeFromLayer);
    }
    // Compares with the count on entry, so actions the caller had already put in the menu do not
    // count.
    return menu->actions().size() > before;
}

// Switches the current shape between plain line, plain area and the building modes, then rebuilds
// text, tree and drawing in that order. Entry -1, no selection, reapplies the stored text.
void ShapeDialog::on_comboBoxbuildingStyles_currentIndexChanged(int entry)
{
    if (shapeIndex < 0 || geometryKind == 3) {
        styleDock->deleteProperty();
        return;
    }
    if (shapeIndex == 0 || shapeIndex > 45) {
        return;
    }
    if (entry == 0) {
        geometryKind = LineKind;
        // Shape indexes 8 to 26 and 27 to 45 are paired 19 apart, the first block for lines and
        // the second for areas. Entry 0 turns 30 into 11, and entry 1 turns 11 back into 30.
        if (shapeIndex >= 27) {
            shapeIndex -= 19;
        }
    } else if (entry == 1) {
        geometryKind = AreaKind;
        if (shapeIndex >= 8 && shapeIndex <= 26) {
            shapeIndex += 19;
        }
    } else if (entry == -1 || (entry >= 2 && entry <= 6)) {
        // These entries keep the shape index, so the kind is derived from the block it lies in.
        // Entries 7 to 18 leave geometryKind as it was.
        geometryKind = shapeIndex <= 26 ? LineKind : AreaKind;
    }
    QString text = styleTexts.value(shapeIndex);
    if (entry >= 2 && entry <= 18) {
        text = modeStyleText(entry);
    } else if (entry == 0 || entry == 1) {
        // The index may just have moved to the other block, so the key is read again before the
        // default text, whose tessellation depends on it.
        typeKey = shapeKeys().at(shapeIndex);
        text = defaultStyleText(geometryKind, typeKey);
        proposeName();
    }
    // Stored under the possibly shifted index before setShapeStyle reads it; getShapeStyle later
    // overwrites it with the normalised spacing.
    styleTexts.insert(shapeIndex, text);
    setLayIndex(shapeIndex);
    setShapeStyle();
    getShapeStyle(normalisedSpacing(text));
    refreshFeatureNode();
    redrawFromFirstPoint();
    // The mode texts fix their own altitude clamping, so the check box is usable only for the
    // plain entries and for no selection.
    if (entry > 1) {
        ui->clampToTerrainCheckBox->setEnabled(false);
    } else {
        ui->clampToTerrainCheckBox->setEnabled(true);
        ui->clampToTerrainCheckBox->show();
        ui->heightLabel->show();
        ui->heightSpinBox->show();
    }
}

// Reads one style value from the property tree by its path, in the form key+style+styleKey@index.
// A path not in the tree gives an invalid QVariant, which callers can tell from a real value with
// isValid().
QVariant ShapeDialog::getBuildingValue(QString key, QString styleKey)
{
    const QString path =
        key + QStringLiteral("+style+") + styleKey + QStringLiteral("@") + QString::number(getNameEnumListIndex(key));
    QtVariantProperty* property = getQtVariantPropertys().value(path);
    return property ? property->value() : QVariant();
}

// Counterpart of getBuildingValue with the same path form. A path not in the tree is ignored
// without notice, so the value is lost if the tree has not been built for this key.
void ShapeDialog::editBuildingModel(QString key, QString styleKey, const QVariant& value)
{
    const QString path =
        key + QStringLiteral("+style+") + styleKey + QStringLiteral("@") + QString::number(getNameEnumListIndex(key));
    if (QtVariantProperty* property = getQtVariantPropertys().value(path)) {
        property->setValue(value);
    }
}
