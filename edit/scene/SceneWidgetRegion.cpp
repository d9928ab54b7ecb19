// SceneWidget: the region tab. Administrative regions from the region
// database, flights to them, positions found once through the place search
// and cached, and the temporary marks with their store.
#include "SceneWidget.h"

#include "EditLog.h"
#include "ProgramFolder.h"
#include "PublicProperty.h"
#include "ResourceTreeView.h"
#include "SceneFlight.h"
#include "ZRCommon.h"
#include "ZRStringUtil.h"
#include "osgApp.h"

#include <QCursor>
#include <QDebug>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTreeWidgetItem>
#include <QVBoxLayout>
#include <osgEarth/MapNode>
#include <osgEarthAnnotation/PlaceNode>

namespace {

// One string serves twice: as the status tip that tells marks and their heading from region items,
// and as the prefix of the settings keys, for example "temporary_marking0". Changing it would
// leave marks already stored unread.
const char* const kMarking = "temporary_marking";

QString positionText(double lon, double lat)
{
    return QString::asprintf("%0.8lf %0.8lf", lon, lat);
}

QString nameColumn()
{
    return ZRStringUtil::isChinese() ? QStringLiteral("china_name") : QStringLiteral("english_name");
}

// Each language has its own column for cached positions, so a place found while one language is
// active is not cached for the other.
QString dataColumn()
{
    return ZRStringUtil::isChinese() ? QStringLiteral("china_data") : QStringLiteral("english_data");
}

// The table a region item's what's-this names (the part before "@"); only the
// four region tables are accepted, so the name can go into a statement.
QString tableOf(const QString& whatsThis)
{
    // For "province@name" this gives "province"; a text without "@" comes back whole, so a bare
    // table name passes through as well.
    const QString table = whatsThis.section(QLatin1Char('@'), 0, 0);
    for (const char* known : {"country", "province", "city", "area"}) {
        if (table == QLatin1String(known)) {
            return table;
        }
    }
    // The empty string is the refusal, and callers must test for it before they build a statement.
    return QString();
}

// One step down the chain country, province, city, area. The empty result for an area ends the
// recursion in readTable.
QString childTable(const QString& table)
{
    if (table == QLatin1String("country")) {
        return QStringLiteral("province");
    }
    if (table == QLatin1String("province")) {
        return QStringLiteral("city");
    }
    if (table == QLatin1String("city")) {
        return QStringLiteral("area");
    }
    return QString();
}

} // namespace

void SceneWidget::inteRegionTree()
{
    regionTree = new ResourceTreeView(this);
    searchLineEdit = new QLineEdit;
    searchLineEdit->setMinimumHeight(28);
    auto* button = new QPushButton(tr("search"));
    button->setAutoDefault(true);
    button->setMinimumHeight(25);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(1, 3, 1, 0);
    row->setSpacing(1);
    row->addWidget(searchLineEdit);
    row->addWidget(button);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(row);
    column->addWidget(regionTree);
    tabWidget->addTab(page, tr("region"));
    // Enter in the field and a click on the button run the same search.
    connect(searchLineEdit, &QLineEdit::returnPressed, this, &SceneWidget::on_search);
    connect(button, &QPushButton::clicked, this, &SceneWidget::on_search);
    // The mouse signals share the work: a press flies to a region, a release applies the tick of a
    // mark, and a double click marks a region or flies to a mark.
    connect(regionTree, &ResourceTreeView::mousePressItem, this, &SceneWidget::slotMousePressItemRegion);
    connect(regionTree, &ResourceTreeView::mouseReleaseItem, this, &SceneWidget::slotMouseReleaseItemRegion);
    connect(regionTree, &ResourceTreeView::rightButtonMenu, this, &SceneWidget::slotRightButtonMenuRegion);
    connect(regionTree, &ResourceTreeView::mouseDoubleClickItem, this, &SceneWidget::slotMouseDoubleClickItemRegion);
}

// Opens the region database as the default connection. If the file is missing, regionDatabase
// stays closed, and the reading and writing methods test isOpen() and do nothing.
void SceneWidget::initDataBase()
{
    OpenThreads::ScopedLock<OpenThreads::Mutex> lock(regionMutex);
    // The connection of an earlier binding goes before the new one is added.
    if (regionDatabase.isValid()) {
        // The name is copied first because the handle is about to be emptied. Qt wants no
        // QSqlDatabase object to refer to a connection when removeDatabase is called, so the
        // member is reset before that call.
        const QString connection = regionDatabase.connectionName();
        regionDatabase.close();
        regionDatabase = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection);
    } else if (QSqlDatabase::contains(QLatin1String(QSqlDatabase::defaultConnection))) {
        // Here the member holds no connection but one is registered under the default name, which
        // addDatabase below is going to use.
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    }
    const QString file = ProgramFolder::path() + QStringLiteral("/../data/system/global_area.db");
    regionDatabase = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    regionDatabase.setDatabaseName(file);
    // SQLite would make an empty database in place of a missing one.
    if (QFileInfo::exists(file)) {
        regionDatabase.open();
    }
}

// Adds the top item for the chosen region set and fills everything below it. The lock is held
// through the whole recursion, so readTable takes none itself and must be called with regionMutex
// held.
void SceneWidget::readDataBase()
{
    OpenThreads::ScopedLock<OpenThreads::Mutex> lock(regionMutex);
    if (!regionDatabase.isOpen()) {
        return;
    }
    // Without a stored choice the China set is shown; a value other than "china_region" leads to
    // the world set.
    const QString choice = getSettingVal(QStringLiteral("choose_region"), QStringLiteral("china_region")).toString();
    auto* top = new QTreeWidgetItem;
    QString table, parentCode;
    if (choice == QLatin1String("china_region")) {
        top->setText(0, tr("china region"));
        table = QStringLiteral("province");
        // The China tree starts at the provinces whose parent code is "CN", so the country level
        // is left out.
        parentCode = QStringLiteral("CN");
    } else {
        top->setText(0, tr("world region"));
        // parentCode stays empty here, and readTable therefore keeps the countries whose own
        // parentCode is empty or NULL.
        table = QStringLiteral("country");
    }
    // slotRightButtonMenuRegion reads this status tip to offer the other region set.
    top->setStatusTip(0, choice);
    regionTree->addTopLevelItem(top);
    // An item can be expanded only once it is in a tree, so this has to follow addTopLevelItem.
    top->setExpanded(true);
    readTable(table, top, parentCode);
}

// Reads the rows under parentCode, makes an item for each and calls itself for the next table, so
// the tree is loaded to its full depth at once. A failed statement is logged and leaves that
// branch empty.
void SceneWidget::readTable(QString table, QTreeWidgetItem* parent, QString parentCode)
{
    // The table name is put into the statement as text and cannot be bound as a value, so it must
    // be one of the known four.
    if (tableOf(table).isEmpty()) {
        return;
    }
    const bool chinese = ZRStringUtil::isChinese();
    // Columns 0 to 3 are the same in both languages; column 4 exists only outside Chinese. For a
    // province in English this becomes "SELECT code, parentCode, english_name, english_data,
    // china_name FROM province", followed by the WHERE part.
    QString statement =
        QStringLiteral("SELECT code, parentCode, %1, %2%3 FROM %4")
            .arg(nameColumn(), dataColumn(), chinese ? QString() : QStringLiteral(", china_name"), table);
    // Countries are read without a condition and without a bound value; the comparison in the loop
    // below does the filtering for them.
    if (table != QLatin1String("country")) {
        statement += QStringLiteral(" WHERE parentCode = ?");
    }
    QSqlQuery query(regionDatabase);
    bool ok = query.prepare(statement);
    if (ok && table != QLatin1String("country")) {
        query.addBindValue(parentCode);
    }
    ok = ok && query.exec();
    if (!ok) {
        qCWarning(lcEdit).noquote() << statement << " --:" << parentCode << query.lastError().text();
        return;
    }
    const QString next = childTable(table);
    struct Row
    {
        QString code, name, data, chinaName;
    };
    // The rows are copied out and the query finished before any recursion, so a statement is not
    // left open at each level while the deeper tables are read.
    QList<Row> rows;
    while (query.next()) {
        // An empty and a null QString compare equal, so a country with NULL as its parent code
        // matches the empty parentCode from readDataBase.
        if (query.value(1).toString() != parentCode) {
            continue;
        }
        rows.append({query.value(0).toString(), query.value(2).toString(), query.value(3).toString(),
                     chinese ? QString() : query.value(4).toString()});
    }
    query.finish();
    for (const Row& row : rows) {
        auto* item = new QTreeWidgetItem(parent);
        item->setText(0, row.name);
        // An item carries its data in hidden texts: the tool tip holds the cached position, the
        // status tip the region code, and the what's-this the table name.
        item->setToolTip(0, row.data);
        item->setStatusTip(0, row.code);
        // Outside Chinese the Chinese name follows the table after "@". tableOf reads the part
        // before it, and updateDB searches with the part after it.
        item->setWhatsThis(0, chinese ? table : table + QLatin1Char('@') + row.chinaName);
        if (!next.isEmpty()) {
            readTable(next, item, row.code);
        }
    }
}

// Fetches the cached position of one region. An empty result may mean a closed database, an
// unknown table, a failed statement, no such row or an empty cell; the callers treat all of these
// as not yet found.
QString SceneWidget::selectDataBase(QString whatsThis, QString code)
{
    OpenThreads::ScopedLock<OpenThreads::Mutex> lock(regionMutex);
    const QString table = tableOf(whatsThis);
    if (!regionDatabase.isOpen() || table.isEmpty()) {
        return QString();
    }
    const QString statement = QStringLiteral("SELECT %1 FROM %2 WHERE code = ?").arg(dataColumn(), table);
    QSqlQuery query(regionDatabase);
    if (!query.prepare(statement)) {
        qCWarning(lcEdit).noquote() << statement << " --:" << query.lastError().text();
        return QString();
    }
    query.addBindValue(code);
    if (!query.exec()) {
        qCWarning(lcEdit).noquote() << statement << " --:" << query.lastError().text();
        return QString();
    }
    QString data;
    // If several rows share the code, the last one read decides.
    while (query.next()) {
        data = query.value(0).toString();
    }
    return data;
}

// Caches a position in the column of the current language. Only the database changes; the item's
// tool tip stays as it was, which is why the slots ask selectDataBase when the tool tip is empty.
void SceneWidget::updateDataBase(QString whatsThis, QString data, QString code)
{
    OpenThreads::ScopedLock<OpenThreads::Mutex> lock(regionMutex);
    const QString table = tableOf(whatsThis);
    if (!regionDatabase.isOpen() || table.isEmpty()) {
        return;
    }
    const QString statement = QStringLiteral("UPDATE %1 SET %2 = ? WHERE code = ?").arg(table, dataColumn());
    QSqlQuery query(regionDatabase);
    if (!query.prepare(statement)) {
        qCWarning(lcEdit).noquote() << statement << " --:" << query.lastError().text();
        return;
    }
    // Values are bound by position, so data must come before code, as in the statement.
    query.addBindValue(data);
    query.addBindValue(code);
    if (!query.exec()) {
        qCWarning(lcEdit).noquote() << statement << " --:" << query.lastError().text();
    }
}

// Looks a region up through the place search, marks it or flies to it, and then caches the
// position under the region's code. If nothing is found, nothing is cached and the next click
// searches again.
void SceneWidget::updateDB(QTreeWidgetItem* item, bool mark)
{
    if (!item || !item->parent()) {
        return;
    }
    QTreeWidgetItem* parent = item->parent();
    QString name = item->text(0);
    QString parentName = parent->text(0);
    // Outside Chinese the search still uses the Chinese names that readTable stored after "@";
    // without an "@" the displayed name is used.
    if (!ZRStringUtil::isChinese()) {
        if (item->whatsThis(0).contains(QLatin1Char('@'))) {
            name = item->whatsThis(0).section(QLatin1Char('@'), -1);
        }
        if (parent->whatsThis(0).contains(QLatin1Char('@'))) {
            parentName = parent->whatsThis(0).section(QLatin1Char('@'), -1);
        }
    }
    // The parent's name is put in front only if the parent is itself a region. A province sits
    // directly under the top item, whose label is no place name, so it is searched by its own
    // name; a city is searched as province name plus city name.
    const QString key = parent->parent() ? parentName + name : name;
    QList<SearchRegionResult> results;
    if (!ZRCommon::getRegionInfo(key, results, true) || results.isEmpty()) {
        results.clear();
        // The joined name found nothing, so the region's own name is tried alone before giving up.
        if (!ZRCommon::getRegionInfo(name, results, true) || results.isEmpty()) {
            return;
        }
    }
    const SearchRegionResult& found = results.first();
    if (mark) {
        addPlaceNode(found.lon, found.lat, found.name, true, true);
    } else {
        SceneFlight::flyTo(osg::Vec3d(found.lon, found.lat, 0.0));
    }
    // The cached text has the form "name@lon lat", which both mouse slots take apart again.
    updateDataBase(item->whatsThis(0), found.name + QLatin1Char('@') + positionText(found.lon, found.lat),
                   item->statusTip(0));
}

// A left press on a region flies to it. The position comes from the tool tip, then from the
// database, and last from the place search through updateDB.
void SceneWidget::slotMousePressItemRegion(QTreeWidgetItem* item, Qt::MouseButton button)
{
    // Items without a parent are headings and have no position. Marks are left out here because
    // they fly on a double click instead.
    if (button != Qt::LeftButton || !item || !item->parent() || item->statusTip(0) == QLatin1String(kMarking)) {
        return;
    }
    QString data = item->toolTip(0);
    if (data.isEmpty()) {
        data = selectDataBase(item->whatsThis(0), item->statusTip(0));
    }
    if (data.isEmpty()) {
        updateDB(item, false);
        return;
    }
    const QStringList position = data.split(QLatin1Char('@')).last().split(QLatin1Char(' '));
    if (position.size() >= 2) {
        SceneFlight::flyTo(osg::Vec3d(position.first().toDouble(), position.last().toDouble(), 0.0));
    }
}

// On a region this sets a stored, visible mark, using the same lookup order as a press; on a mark
// it flies there.
void SceneWidget::slotMouseDoubleClickItemRegion(QTreeWidgetItem* item)
{
    if (!item || !item->parent()) {
        return;
    }
    if (item->statusTip(0) != QLatin1String(kMarking)) {
        QString data = item->toolTip(0);
        if (data.isEmpty()) {
            data = selectDataBase(item->whatsThis(0), item->statusTip(0));
        }
        if (data.isEmpty()) {
            updateDB(item, true);
            return;
        }
        const QStringList parts = data.split(QLatin1Char('@'));
        const QStringList position = parts.last().split(QLatin1Char(' '));
        if (position.size() >= 2) {
            addPlaceNode(position.first().toDouble(), position.last().toDouble(), parts.first(), true, true);
        }
        return;
    }
    // The tool tip of a mark is the bare "lon lat" text without a name, so there is no "@" to
    // split off.
    const QStringList position = item->toolTip(0).split(QLatin1Char(' '));
    if (position.size() >= 2) {
        SceneFlight::flyTo(osg::Vec3d(position.first().toDouble(), position.last().toDouble(), 0.0));
    }
}

// Adds one mark to the map, the tree and the lists. The children of markingItem, placeNodes and
// markStoreIndices run in step: entry i of each belongs to the same mark, and code that adds or
// removes one must change all three.
void SceneWidget::addPlaceNode(double lon, double lat, QString name, bool save, bool show)
{
    const QString position = positionText(lon, lat);
    for (int i = 0; markingItem && i < markingItem->childCount(); ++i) {
        // Two positions count as the same when their texts agree to eight decimals. Then no second
        // mark is made and the view flies to the existing place.
        if (markingItem->child(i)->toolTip(0) == position) {
            SceneFlight::flyTo(osg::Vec3d(lon, lat, 0.0));
            return;
        }
    }
    osgEarth::Annotation::PlaceNode* node =
        SceneFlight::placeMark(osg::Vec3d(lon, lat, 0.0),
                               ProgramFolder::path() + QStringLiteral("/../data/images/placemark32.png"), name, save);
    if (!node) {
        return;
    }
    // This must come before the append, because addMarkItem takes an empty placeNodes as the sign
    // that the heading has to be put into the tree.
    addMarkItem(name, position, show);
    placeNodes.append(node);
    node->setNodeMask(show ? 1 : 0);
    // The index left by the overload for stored text is used once and cleared; otherwise it is -1,
    // which stands for a mark with no stored entry.
    int stored = pendingStoreIndex;
    pendingStoreIndex = -1;
    if (save) {
        // A new mark goes to the end of the stored marks, whatever the list
        // holds besides (adopted marks are not stored).
        stored = getSettingVal(QStringLiteral("temporary_marking_count"), 0).toInt();
        // With a count of 2 the new mark gets the keys ending in 2 and the count becomes 3, so
        // stored marks run from 0 to count - 1.
        setSettingVal(QStringLiteral("temporary_marking_count"), stored + 1);
        setSettingVal(QLatin1String(kMarking) + QString::number(stored), name + QLatin1Char('@') + position);
        setSettingVal(QStringLiteral("temporary_marking_show") + QString::number(stored), show);
    }
    markStoreIndices.append(stored);
}

// Restores a mark from its stored "name@lon lat" text. It passes save as false, since saving would
// append the same mark to the store again.
void SceneWidget::addPlaceNode(QString text, bool show, int storedIndex)
{
    // Keeping empty parts means that even an empty text yields one part, so first() and last() are
    // valid; the size test below then rejects it.
    const QStringList parts = text.split(QLatin1Char('@'), Qt::KeepEmptyParts);
    const QStringList position = parts.last().split(QLatin1Char(' '), Qt::KeepEmptyParts);
    if (position.size() > 1) {
        pendingStoreIndex = storedIndex;
        addPlaceNode(position.first().toDouble(), position.last().toDouble(), parts.first(), false, show);
        // The other overload can return before it has used the index, so it is cleared here too
        // and cannot stick to a later mark.
        pendingStoreIndex = -1;
    }
}

// Rebuilds the marks from the settings: old nodes leave the map, the lists and the heading start
// afresh, and each stored entry is added again. Marks without a stored entry do not come back.
void SceneWidget::initTempMarking()
{
    osgEarth::MapNode* mapNode = app ? app->_mapNode.get() : nullptr;
    for (osgEarth::Annotation::PlaceNode* node : placeNodes) {
        if (mapNode) {
            mapNode->removeChild(node);
        }
    }
    placeNodes.clear();
    markStoreIndices.clear();
    if (markingItem) {
        // Deleting the group takes it and its marks out of the tree.
        delete markingItem;
    }
    markingItem = new QTreeWidgetItem;
    markingItem->setText(0, tr("Temporary marking"));
    markingItem->setStatusTip(0, QLatin1String(kMarking));
    markingItem->setFlags(Qt::ItemFlags(113));
    markingItem->setCheckState(0, Qt::Checked);
    // It may point at a mark that was just deleted with the old heading.
    currentMarkItem = nullptr;
    const int n = getSettingVal(QStringLiteral("temporary_marking_count"), 0).toInt();
    // With no stored marks the heading stays out of the tree until addMarkItem inserts it for the
    // first mark.
    if (n > 0) {
        regionTree->addTopLevelItem(markingItem);
        markingItem->setExpanded(true);
    }
    // The loop index is passed on as the store index, so later ticks and deletions reach the right
    // settings.
    for (int i = 0; i < n; ++i) {
        addPlaceNode(getSettingVal(QLatin1String(kMarking) + QString::number(i), QString()).toString(),
                     getSettingVal(QStringLiteral("temporary_marking_show") + QString::number(i), true).toBool(), i);
    }
}

// The marks come first so that their heading is added before the regions, and the database must be
// opened before readDataBase, which returns at once if it is closed.
void SceneWidget::readRegionFile()
{
    initTempMarking();
    initDataBase();
    readDataBase();
}

void SceneWidget::on_search()
{
    QList<SearchRegionResult> results;
    if (!ZRCommon::getRegionInfo(searchLineEdit->text(), results, false) || results.isEmpty()) {
        QMessageBox::warning(this, tr("Warning"), tr("The place name you searched does not exist, please re-enter!"),
                             QMessageBox::Ok);
        return;
    }
    // Results are added from last to first, so with three results the order is 2, 1, 0 and the
    // first result is handled last.
    for (int i = results.size() - 1; i >= 0; --i) {
        addPlaceNode(results.at(i).lon, results.at(i).lat, results.at(i).name, true, true);
    }
}

// Takes over a mark node that already exists instead of creating one. Its store index is -1, so
// hiding or deleting it leaves the settings alone.
void SceneWidget::on_recPlaceNode(osgEarth::Annotation::PlaceNode* node)
{
    if (!node) {
        return;
    }
    addMarkItem(QString::fromStdString(node->getText()), positionText(node->getPosition().x(), node->getPosition().y()),
                true);
    placeNodes.append(node);
    markStoreIndices.append(-1);
}

void SceneWidget::slotMouseReleaseItemRegion(QTreeWidgetItem* item)
{
    if (!item || item->statusTip(0) != QLatin1String(kMarking) || !markingItem) {
        return;
    }
    const bool shown = item->checkState(0) == Qt::Checked;
    // Shows or hides mark i and stores the choice if the mark is stored. The range test also
    // catches the -1 that indexOfChild returns for an item that is not under the heading.
    auto apply = [this](int i, bool show) {
        if (i < 0 || i >= placeNodes.size()) {
            return;
        }
        placeNodes.at(i)->setNodeMask(show ? 1 : 0);
        const int stored = markStoreIndex(i);
        if (stored >= 0) {
            setSettingVal(QStringLiteral("temporary_marking_show") + QString::number(stored), show);
        }
    };
    // For the heading, each mark's own tick is read rather than the heading's, so a partly ticked
    // group is applied correctly.
    if (item == markingItem) {
        for (int i = 0; i < markingItem->childCount(); ++i) {
            apply(i, markingItem->child(i)->checkState(0) == Qt::Checked);
        }
    } else {
        apply(markingItem->indexOfChild(item), shown);
    }
}

void SceneWidget::slotRightButtonMenuRegion(QTreeWidgetItem* item)
{
    if (!item) {
        return;
    }
    const QString tag = item->statusTip(0);
    QMenu menu(this);
    if (tag == QLatin1String(kMarking)) {
        // The delete slot receives no item, so the clicked one is remembered here.
        currentMarkItem = item;
        connect(menu.addAction(PublicProperty::getTranslateString(QStringLiteral("delete"))), &QAction::triggered, this,
                &SceneWidget::on_delNodeRegion);
    } else if (tag == QLatin1String("world_region")) {
        connect(menu.addAction(tr("china region")), &QAction::triggered, this, &SceneWidget::on_chinaRegion);
    } else if (tag == QLatin1String("china_region")) {
        connect(menu.addAction(tr("world region")), &QAction::triggered, this, &SceneWidget::on_worldRegion);
    } else {
        return;
    }
    // The chosen slot runs inside exec and may delete the item or clear the tree, so item must not
    // be used after this call.
    menu.exec(QCursor::pos());
}

// Deletes the remembered mark, or all marks if the heading was clicked, from the map, the lists,
// the tree and the settings.
void SceneWidget::on_delNodeRegion()
{
    if (!currentMarkItem || !markingItem) {
        return;
    }
    osgEarth::MapNode* mapNode = app ? app->_mapNode.get() : nullptr;
    if (currentMarkItem == markingItem) {
        for (osgEarth::Annotation::PlaceNode* node : placeNodes) {
            if (mapNode) {
                mapNode->removeChild(node);
            }
        }
        placeNodes.clear();
        markStoreIndices.clear();
        qDeleteAll(markingItem->takeChildren());
        removeAllSettingVal();
    } else {
        // The row is looked up while the item is still in the tree, since it is also the index
        // into both lists.
        const int i = markingItem->indexOfChild(currentMarkItem);
        if (i < 0 || i >= placeNodes.size()) {
            return;
        }
        if (mapNode) {
            mapNode->removeChild(placeNodes.at(i));
        }
        placeNodes.removeAt(i);
        const int stored = markStoreIndices.takeAt(i);
        delete currentMarkItem;
        if (stored >= 0) {
            removeSingeSettingVal(stored);
            // Later entries move down to close the gap: if the store indices are 0, 1, 2, -1 and
            // entry 1 is deleted, 0, 1, -1 remain.
            for (int& index : markStoreIndices) {
                if (index > stored) {
                    --index;
                }
            }
        }
    }
    currentMarkItem = nullptr;
    // When the last mark is gone the tree is rebuilt, and initTempMarking adds the heading only if
    // the stored count is above zero.
    if (placeNodes.isEmpty()) {
        reloadRegionTree();
    }
}

void SceneWidget::on_chinaRegion()
{
    // The setting must be written before the reload, because readDataBase reads the choice back
    // from it.
    setSettingVal(QStringLiteral("choose_region"), QStringLiteral("china_region"));
    reloadRegionTree();
}

void SceneWidget::on_worldRegion()
{
    setSettingVal(QStringLiteral("choose_region"), QStringLiteral("world_region"));
    reloadRegionTree();
}

void SceneWidget::reloadRegionTree()
{
    regionTree->clear();
    // clear() has deleted a heading that was in the tree, and initTempMarking would delete it a
    // second time if the pointer were kept.
    markingItem = nullptr;
    initTempMarking();
    readDataBase();
}

// Adds the tree item of a mark. Callers must append to placeNodes afterwards, because the empty
// list marks the first mark, for which the heading is inserted at the top.
void SceneWidget::addMarkItem(const QString& name, const QString& position, bool checked)
{
    if (placeNodes.isEmpty()) {
        regionTree->insertTopLevelItem(0, markingItem);
        markingItem->setExpanded(true);
    }
    auto* item = new QTreeWidgetItem(markingItem);
    item->setText(0, PublicProperty::getTranslateString(name));
    item->setToolTip(0, position);
    // Marks and their heading share this tag; the slots tell them apart by comparing with
    // markingItem.
    item->setStatusTip(0, QLatin1String(kMarking));
    item->setFlags(Qt::ItemFlags(57));
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}
