// BaseLayersProperty: the right-button menus of scene-tree items and of
// property rows, and the check-box and "add" entries behind them.
#include "BaseLayersProperty.h"

#include "OptionPath.h"
#include "PublicPropertMaps.h"
#include "PublicProperty.h"
#include "SceneCategories.h"
#include "SceneDock.h"
#include "UserDefineClass.h"

#include <QAction>
#include <QCursor>
#include <QDebug>
#include <QMenu>
#include <QTreeWidgetItem>
#include <osgViewer/View>

using osgEarth::Config;

namespace {

QString tr_(const char* text)
{
    return PublicProperty::getTranslateString(QString::fromLatin1(text));
}

// The add command of the scene dock that a category's "insert" entry runs;
// null where none.
using DockCommand = void (SceneDock::*)();
DockCommand insertCommand(int category)
{
    switch (category) {
    case 0:
        return &SceneDock::on_addImage;
    case 1:
        return &SceneDock::on_addElevation;
    case 2:
        return &SceneDock::on_addFeatureModel;
    case 3:
        return &SceneDock::on_addFeatureSource;
    case 4:
        return &SceneDock::on_addVector;
    case 7:
        return &SceneDock::on_addSimpleModel;
    case 9:
        return &SceneDock::on_addMask;
    case 10:
        return &SceneDock::on_addViewPoint;
    default:
        return nullptr;
    }
}

} // namespace

QAction* BaseLayersProperty::addMenuEntry(QMenu* menu, const QString& text, const QString& key, MenuSlot slot)
{
    auto* action = new QAction(text, this);
    action->setWhatsThis(key);
    if (slot) {
        connect(action, &QAction::triggered, this, slot);
    }
    menu->addAction(action);
    return action;
}

void BaseLayersProperty::runMenu(QMenu* menu)
{
    if (!menu->actions().isEmpty()) {
        menu->exec(QCursor::pos());
    }
    const QList<QAction*> actions = menu->actions();
    delete menu;
    qDeleteAll(actions);
}

void BaseLayersProperty::fillItemMenu(QMenu* menu, QString key, int index, QTreeWidgetItem* item)
{
    if (SceneCategories::byKey(key)) {
        layIndex = -1;
        currentItem = nullptr;
        addMenuEntry(menu, tr_("delete"), QStringLiteral("delete"), &BaseLayersProperty::on_delNode);
        addMenuEntry(menu, tr_("hide"), QStringLiteral("hide"), &BaseLayersProperty::on_hideNode);
        if (DockCommand command = insertCommand(category)) {
            QAction* insert = addMenuEntry(menu, tr_("insert"), QStringLiteral("insert"), nullptr);
            SceneDock* dock = sceneWidget;
            connect(insert, &QAction::triggered, this, [dock, command] {
                if (dock) {
                    (dock->*command)();
                }
            });
            if (category == 7) {
                addMenuEntry(menu, tr_("merge"), QStringLiteral("merge"), &BaseLayersProperty::on_mergeNode);
            }
        }
        addMenuToResource(menu);
        return;
    }
    if (key == QLatin1String("workgroup")) {
        layIndex = -1;
        currentItem = item;
        addMenuEntry(menu, tr_("delete"), QStringLiteral("delete"), &BaseLayersProperty::on_delNode);
        if (category == 5 && item) {
            for (int i = 0; i < item->childCount(); ++i) {
                if (getLayConfig(item->child(i)->statusTip(0).toInt()).key() == "feature") {
                    addMenuEntry(menu, tr_("export model"), QStringLiteral("export model"),
                                 &BaseLayersProperty::on_exportModel);
                    break;
                }
            }
        }
        return;
    }
    layIndex = index;
    currentItem = nullptr;
    addMenuEntry(menu, tr_("delete"), QStringLiteral("delete"), &BaseLayersProperty::on_delNode);
    if (category == 7) {
        const Config conf = getLayConfig(layIndex);
        const QString url = QString::fromStdString(conf.value("url"));
        for (const char* ending : {"xml", "desc", "json"}) {
            if (url.endsWith(QLatin1String(ending), Qt::CaseInsensitive)) {
                addMenuEntry(menu, tr_("model flatten"), QStringLiteral("model flatten"),
                             &BaseLayersProperty::on_modelFlatten);
                addMenuEntry(menu, tr_("model flatten clear"), QStringLiteral("model flatten clear"),
                             &BaseLayersProperty::on_modelFlattenClear);
                break;
            }
        }
        const Config animation = conf.child("animation");
        if (!animation.empty() && !animation.value("path_name").empty()) {
            addMenuEntry(menu, tr_("following"), QStringLiteral("following"), &BaseLayersProperty::on_followingNode);
        }
    }
    if (category == 5 && getLayConfig(layIndex).key() == "feature") {
        addMenuEntry(menu, tr_("export model"), QStringLiteral("export model"), &BaseLayersProperty::on_exportModel);
    }
    if (key == QLatin1String("splat")) {
        addMenuEntry(menu, tr_("set parameters"), QStringLiteral("set parameters"),
                     &BaseLayersProperty::on_setParameters);
    }
    if (category == 5) {
        // The annotation's free attributes (name/value pairs) open in their editor.
        if (layIndex >= 0) {
            addMenuEntry(menu, tr_("attribute edit"), QStringLiteral("attribute edit"),
                         &BaseLayersProperty::on_editAttributes);
        }
        editAnnoMenu(menu);
    }
}

void BaseLayersProperty::rightButtonMenuItem(QString key, int index, QTreeWidgetItem* item)
{
    auto* menu = new QMenu;
    fillItemMenu(menu, key, index, item);
    itemChosen = true;
    runMenu(menu);
}

QString BaseLayersProperty::getRBMenuPropertyName(QTreeWidgetItem* row, QString suffix)
{
    if (!row) {
        return QString();
    }
    const QString text = row->whatsThis(0);
    if (row->parent()) {
        return getRBMenuPropertyName(row->parent(), suffix) + QLatin1Char('+') + text;
    }
    const QStringList parts = text.split(QLatin1Char('@'), Qt::SkipEmptyParts);
    return parts.value(parts.size() - 1) + QLatin1Char('@') + suffix;
}

bool BaseLayersProperty::setMenuPath(QTreeWidgetItem* row)
{
    if (category == 10 || !row) {
        return false;
    }
    const QStringList parts = getRBMenuPropertyName(row, layerKey).split(QLatin1Char('@'), Qt::SkipEmptyParts);
    if (category == 100) {
        menuPath = QStringLiteral("options") + parts.value(parts.size() - 1) + QLatin1Char('@');
    } else {
        menuPath = parts.value(parts.size() - 1) + QLatin1Char('@') + parts.value(0);
    }
    lastPath = menuPath;
    qDebug().noquote() << "--:" << menuPath;
    return true;
}

void BaseLayersProperty::rightButtonMenu(QTreeWidgetItem* row)
{
    if (!setMenuPath(row)) {
        return;
    }
    auto* menu = new QMenu;
    if (!rightButtonMenuProperty(menu)) {
        qDeleteAll(menu->actions());
        menu->clear();
    }
    runMenu(menu);
}

bool BaseLayersProperty::rightButtonMenuProperty(QMenu* menu)
{
    const QString p = OptionPath::path(menuPath);
    PropertyMaps table = getCurPropertyMaps(p);
    if (menuPath.contains(QLatin1String("features"))) {
        table = PropertyMaps();
        PublicPropertMaps::addFeaturesQPropertMaps(table, QString());
        if (menuPath.contains(QLatin1String("filters+intersect+features"))) {
            table =
                UserDefineClass::removeKeyPropert(QStringLiteral("filters"), QStringLiteral("features"), table, false);
        }
    }
    const keyPropert row = getCurrentKeyPropert(p, table);
    bool added = false;
    if ((row.kind != keyPropert::NotFound && !row.required) ||
        (menuPath.contains(QLatin1String("features")) && category == 2)) {
        addMenuEntry(menu, tr_("delete"), QStringLiteral("delete"), &BaseLayersProperty::on_delNodeFromLayer);
        added = true;
    }
    if (row.document) {
        addMenuEntry(menu, tr_("edit"), QStringLiteral("edit"), &BaseLayersProperty::on_editNodeDoc);
        return true;
    }
    if (row.kind == keyPropert::Value) {
        return added;
    }
    if (row.name == getCurrentStyleKey()) {
        addMenuEntry(menu, tr_("edit style"), QStringLiteral("edit style"), &BaseLayersProperty::on_editStyleNode);
        return true;
    }
    const QStringList existing = getExistMenuPropert(false);
    for (const keyPropert& sub : table.value(getCurPropertyName(p, false))) {
        if (sub.single && !sub.required) {
            addMenuProperty(menu, sub.name, existing);
            added = true;
        } else if (!sub.single) {
            addMenuEntry(menu, tr_("add") + PublicProperty::getTranslateString(sub.name), sub.name,
                         &BaseLayersProperty::on_addNodeToLayer);
            added = true;
        }
    }
    return added;
}

QStringList BaseLayersProperty::getExistMenuPropert(bool withElements)
{
    const QString p = OptionPath::path(menuPath);
    QStringList out;
    for (const QString& q : layerPaths.value(OptionPath::index(menuPath))) {
        QString f = OptionPath::path(q);
        if (!f.contains(p)) {
            continue;
        }
        f.remove(p + QLatin1Char('+'));
        const QString s = f.split(QLatin1Char('+'), Qt::SkipEmptyParts).value(0);
        if (s.isEmpty() || out.contains(s) || (!withElements && s.contains(QLatin1Char('*')))) {
            continue;
        }
        out << s;
    }
    return out;
}

void BaseLayersProperty::addMenuProperty(QMenu* menu, QString key, QStringList existing)
{
    QAction* action =
        addMenuEntry(menu, PublicProperty::getTranslateString(key), key, &BaseLayersProperty::on_editSubMenuAction);
    const bool present = existing.contains(key);
    action->setCheckable(present);
    action->setChecked(present);
}

void BaseLayersProperty::addMenuToResource(QMenu* menu)
{
    if (category != 5 && category != 6 && category != 8) {
        return;
    }
    for (const QString& key : blockKeys) {
        addKeyMenuToResource(menu, key);
    }
}

void BaseLayersProperty::addKeyMenuToResource(QMenu* menu, QString key)
{
    addMenuEntry(menu, tr_("add") + PublicProperty::getTranslateString(key), key,
                 &BaseLayersProperty::on_addKeyMenuAction);
}

void BaseLayersProperty::on_addKeyMenuAction()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action) {
        return;
    }
    const QString key = action->whatsThis();
    QString root;
    QString path;
    if (category == 5) {
        root = QStringLiteral("annotations");
        path = QStringLiteral("annotations+") + OptionPath::element(key, getLayerCount());
    } else if (category == 8) {
        root = QStringLiteral("extensions");
        path = QStringLiteral("extensions+") + key;
    } else if (category == 6) {
        root = QStringLiteral("otherlayers");
        path = QStringLiteral("otherlayers+") + key;
    }
    Config conf(root.toStdString());
    addKeyConf(conf, path);
    changeStyleOrConfig(conf, false);
    setLayConfig(getLayerCount(), conf.child(key.toStdString()));
}

void BaseLayersProperty::on_editSubMenuAction()
{
    editSubMenuAction(OptionPath::index(menuPath));
}

void BaseLayersProperty::editSubMenuAction(int)
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action) {
        return;
    }
    editSubMenuProperty(action->whatsThis(), getExistMenuPropert(true));
}

void BaseLayersProperty::editSubMenuProperty(QString key, QStringList existing)
{
    const int n = OptionPath::index(menuPath);
    const QString path = OptionPath::path(menuPath) + QLatin1Char('+') + key;
    Config conf = getParentLayConfig(n);
    const bool switchedOn = !existing.contains(key);
    if (switchedOn) {
        addKeyNode(conf, path, path, n);
    } else {
        delKeyNode(conf, path, path, n);
    }
    updataCurentLayer(conf, path, n);
    updataAllLayer();

    // A simple model being followed: the rebuilt model is followed again, or
    // with the key gone the view gets its globe manipulator back.
    osgViewer::View* view = category == 7 ? publishedView() : nullptr;
    if (view && view->getCameraManipulator() != earthManipulator.get()) {
        if (switchedOn) {
            on_followingNode();
        } else {
            restoreEarthManipulator();
        }
    }
}
