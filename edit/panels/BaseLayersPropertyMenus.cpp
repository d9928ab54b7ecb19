// BaseLayersProperty: the right-button menus of scene-tree items and of
// property rows: the entries LayerMenus offers turned into actions, and the
// slots that add block keys and switch keys on and off.
#include "BaseLayersProperty.h"

#include "LayerMenus.h"
#include "OptionPath.h"
#include "SceneDock.h"

#include <QAction>
#include <QCursor>
#include <QDebug>
#include <QMenu>
#include <QTreeWidgetItem>
#include <osgViewer/View>

using osgEarth::Config;

// The action is parented to the panel and not to the menu, so deleting the menu leaves it alive;
// runMenu deletes it explicitly. Its key is kept in whatsThis, where the slots read it back
// through sender().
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

void BaseLayersProperty::addMenuEntries(QMenu* menu, const std::vector<LayerMenus::Entry>& entries)
{
    // The slot behind each action; null for "insert", which runs the dock's
    // add command.
    auto slotOf = [](LayerMenus::Action action) -> MenuSlot {
        using A = LayerMenus::Action;
        using P = BaseLayersProperty;
        switch (action) {
        case A::Delete:
            return &P::on_delNode;
        case A::Hide:
            return &P::on_hideNode;
        case A::Insert:
            return nullptr;
        case A::Merge:
            return &P::on_mergeNode;
        case A::ModelFlatten:
            return &P::on_modelFlatten;
        case A::ModelFlattenClear:
            return &P::on_modelFlattenClear;
        case A::Following:
            return &P::on_followingNode;
        case A::ExportModel:
            return &P::on_exportModel;
        case A::SetParameters:
            return &P::on_setParameters;
        case A::AttributeEdit:
            return &P::on_editAttributes;
        case A::AddBlock:
            return &P::on_addKeyMenuAction;
        case A::DeleteFromLayer:
            return &P::on_delNodeFromLayer;
        case A::EditDocument:
            return &P::on_editNodeDoc;
        case A::EditStyle:
            return &P::on_editStyleNode;
        case A::SwitchKey:
            return &P::on_editSubMenuAction;
        case A::AddToLayer:
            return &P::on_addNodeToLayer;
        }
        return nullptr;
    };
    for (const LayerMenus::Entry& entry : entries) {
        QAction* action = addMenuEntry(menu, entry.text, entry.key, slotOf(entry.action));
        if (entry.action == LayerMenus::Action::Insert) {
            SceneDock* dock = sceneWidget;
            // The add command is chosen from the category while the menu is built. The lambda
            // holds plain copies of dock and command and does nothing when either is null.
            const LayerMenus::DockCommand command = LayerMenus::insertCommand(category);
            connect(action, &QAction::triggered, this, [dock, command] {
                if (dock && command) {
                    (dock->*command)();
                }
            });
        }
        // The tick is display only: editSubMenuProperty decides between adding and deleting from
        // the keys that exist, not from the checked state.
        if (entry.checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
    }
}

// Takes ownership of the menu and its actions. exec blocks until the menu closes, and the chosen
// action's slot runs within it, so everything can be deleted afterwards. An empty menu is not
// shown but still deleted.
void BaseLayersProperty::runMenu(QMenu* menu)
{
    if (!menu->actions().isEmpty()) {
        menu->exec(QCursor::pos());
    }
    // The list is taken before the menu is deleted, as it could not be asked for afterwards.
    const QList<QAction*> actions = menu->actions();
    delete menu;
    qDeleteAll(actions);
}

void BaseLayersProperty::fillItemMenu(QMenu* menu, QString key, int index, QTreeWidgetItem* item)
{
    const LayerMenus::ItemKind kind = LayerMenus::itemKind(key);
    // The slots act on these two members, so they are set for every click. Anything but a single
    // entry gives index -1, which also stands for the whole category when on_mergeNode deletes,
    // and a tree item is remembered for workgroups alone.
    layIndex = kind == LayerMenus::ItemKind::Entry ? index : -1;
    currentItem = kind == LayerMenus::ItemKind::Workgroup ? item : nullptr;
    addMenuEntries(menu, LayerMenus(category).itemEntries(
                             key, index, item, [this](int i) { return getLayConfig(i); }, blockKeys));
    if (kind == LayerMenus::ItemKind::Entry && category == 5) {
        editAnnoMenu(menu);
    }
}

void BaseLayersProperty::rightButtonMenuItem(QString key, int index, QTreeWidgetItem* item)
{
    auto* menu = new QMenu;
    fillItemMenu(menu, key, index, item);
    // Set before the menu opens, because the slot of the chosen entry runs before runMenu returns.
    itemChosen = true;
    runMenu(menu);
}

QString BaseLayersProperty::getRBMenuPropertyName(QTreeWidgetItem* row, QString suffix)
{
    return LayerMenus::rowPath(row, suffix);
}

// Records the clicked row for the menu slots, which read block, key and index back from menuPath.
// For category 10 or a null row it returns false and leaves the earlier path in place.
bool BaseLayersProperty::setMenuPath(QTreeWidgetItem* row)
{
    if (category == 10 || !row) {
        return false;
    }
    menuPath = LayerMenus(category).menuPath(row, layerKey);
    // Kept beside menuPath because getCurentStyleConfig and setCurentStyleConfig look in it to
    // tell whether the block belongs to an annotation.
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
    // When no entries are offered, the actions are deleted and the menu is cleared, so runMenu has
    // nothing to show and just deletes the menu.
    if (!rightButtonMenuProperty(menu)) {
        qDeleteAll(menu->actions());
        menu->clear();
    }
    runMenu(menu);
}

bool BaseLayersProperty::rightButtonMenuProperty(QMenu* menu)
{
    // The index is stripped for the schema lookups, while rowTable and rowEntries get the full
    // menuPath. The result says whether there were entries, which rightButtonMenu uses to drop an
    // unwanted menu.
    const QString p = OptionPath::path(menuPath);
    const PropertyMaps table = LayerMenus::rowTable(menuPath, getCurPropertyMaps(p));
    const keyPropert row = getCurrentKeyPropert(p, table);
    const std::vector<LayerMenus::Entry> entries =
        LayerMenus(category).rowEntries(menuPath, table, row, getCurrentStyleKey(), getExistMenuPropert(false));
    addMenuEntries(menu, entries);
    return !entries.empty();
}

QStringList BaseLayersProperty::getExistMenuPropert(bool withElements)
{
    // The present keys come from layerPaths, filed under the index in menuPath. releaseTree clears
    // that table, so this has to be asked while the tree of the clicked row is still there.
    return LayerMenus::existingKeys(menuPath, layerPaths.value(OptionPath::index(menuPath)), withElements);
}

void BaseLayersProperty::addMenuProperty(QMenu* menu, QString key, QStringList existing)
{
    addMenuEntries(menu, {LayerMenus::switchEntry(key, existing)});
}

void BaseLayersProperty::addMenuToResource(QMenu* menu)
{
    addMenuEntries(menu, LayerMenus(category).blockEntries(blockKeys));
}

void BaseLayersProperty::addKeyMenuToResource(QMenu* menu, QString key)
{
    addMenuEntries(menu, {LayerMenus::blockEntry(key)});
}

// Builds a new block with its required children and stores it as a new entry. The category decides
// which outer block the schema path starts with, and the key comes from the action that sent the
// signal.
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
        // Annotation paths carry an ordinal, since several annotations may share a key. The
        // current count is used, so with three entries the new one gets ordinal 3.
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
    // Style declarations that addKeyConf added as children are turned into CSS text before the
    // block is stored.
    changeStyleOrConfig(conf, false);
    // The holder is dropped and its child alone is stored, with the layer count as index.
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
    // Element keys are requested too, unlike for the menu itself, so the on or off decision below
    // is made on the fuller list.
    editSubMenuProperty(action->whatsThis(), getExistMenuPropert(true));
}

// Switches one key: a key missing from existing is added, a present one is deleted. Choosing the
// same entry twice therefore adds the key and then removes it again.
void BaseLayersProperty::editSubMenuProperty(QString key, QStringList existing)
{
    const int n = OptionPath::index(menuPath);
    const QString path = OptionPath::path(menuPath) + QLatin1Char('+') + key;
    Config conf = getParentLayConfig(n);
    // Worked out once, before the layer changes, because the camera step at the end needs the same
    // answer.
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
