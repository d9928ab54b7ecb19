/*
 * Edits the name and value pairs that a map annotation keeps as one "description" text.
 * setDescription splits the text into names, which holds the order, and values, which is looked up
 * by name; the tree is rebuilt from both after each change. OK joins them again and writes the
 * text to the user settings, the element's config, the picked node and the map's document. Nothing
 * is written before that, so Cancel only has to close. setDescription must come first, as it sets
 * the map, node and index that OK writes to.
 */
#include "AttributeEditDlg.h"

#include "ui_AttributeEditDlg.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTreeWidget>
#include <osg/Node>
#include <osgEarth/Map>
#include <osgEarth/MapNode>

namespace {

// Holds the text last confirmed with OK, whose names serve as a template for elements without a
// description. With a null parent the caller has to delete the store, which also writes pending
// changes out.
QSettings* templateStore(QObject* parent)
{
    return new QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quorvia"),
                         QStringLiteral("Attribute_Description"), parent);
}

} // namespace

AttributeEditDlg::AttributeEditDlg(QWidget* parent) : BaseDialog(parent), ui(new Ui::AttributeEditDlg)
{
    buildForm();
    initChangeDlg();
}

AttributeEditDlg::~AttributeEditDlg()
{
    delete ui;
}

void AttributeEditDlg::buildForm()
{
    ui->setupUi(this);
    addTitleRow(tr("Attribute Edit"), ui->verticalLayout_title, 10, 5);
}

// One small dialog serves for names and values alike. It has no buttons: each change of the text
// is applied at once through on_textChanged.
void AttributeEditDlg::initChangeDlg()
{
    changeDialog = new QDialog(this);
    changeDialog->setObjectName(QStringLiteral("changeDialog"));
    changeDialog->setWindowFlags(changeDialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* row = new QHBoxLayout(changeDialog);
    changeLabel = new QLabel(tr("Value"));
    changeEdit = new QLineEdit;
    changeEdit->setObjectName(QStringLiteral("changeEdit"));
    row->addWidget(changeLabel);
    row->addWidget(changeEdit);
    connect(changeEdit, &QLineEdit::textChanged, this, &AttributeEditDlg::on_textChanged);
}

// "a:1;b:2:3;c" gives the names a, b, c with the values 1, 2:3 and c, as a piece without a colon
// is its own value. Names are appended to the list, so the caller clears it first.
QMap<QString, QString> AttributeEditDlg::parse(const QString& text, QStringList& names)
{
    QMap<QString, QString> result;
    // Skipping empty parts makes an empty text yield no names and lets a trailing ";" pass.
    for (const QString& piece : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Names cannot hold a ":", values can (a web address): the value is
        // everything after the first one.
        const int colon = piece.indexOf(QLatin1Char(':'));
        const QString name = colon < 0 ? piece : piece.left(colon);
        names.append(name);
        result.insert(name, colon < 0 ? piece : piece.mid(colon + 1));
    }
    return result;
}

// Goes by names because a QMap is sorted by key and would lose the user's order. A name without a
// value comes out as "name:".
QString AttributeEditDlg::compose(const QStringList& names, const QMap<QString, QString>& values)
{
    QStringList pairs;
    for (const QString& name : names) {
        pairs.append(name + QLatin1Char(':') + values.value(name));
    }
    return pairs.join(QLatin1Char(';'));
}

QMap<QString, QString> AttributeEditDlg::getMap(const osgEarth::Config& element, QStringList& list)
{
    return parse(QString::fromStdString(element.value("description")), list);
}

void AttributeEditDlg::setDescription(osgEarth::MapNode* map, osgEarth::Config element, int index, osg::Node* picked)
{
    mapNode = map;
    node = picked;
    annotationIndex = index;
    config = element;
    values.clear();
    names.clear();
    values = getMap(config, names);
    // An element without attributes is offered the names of the template. The parsed values are
    // dropped on purpose of this call: only names is filled, and the tree shows empty values.
    if (names.isEmpty()) {
        QSettings* store = templateStore(nullptr);
        parse(store->value(QStringLiteral("Description")).toString(), names);
        delete store;
    }
    addValueToTreeWidget();
}

// Keeps row i of the tree equal to names[i], which the row lookups in the button handlers rely on.
// Clearing the tree also drops the selection.
void AttributeEditDlg::addValueToTreeWidget()
{
    ui->treeWidget->clear();
    for (const QString& name : names) {
        if (!values.contains(name)) {
            values.insert(name, QString());
        }
        ui->treeWidget->addTopLevelItem(new QTreeWidgetItem(QStringList{name, values.value(name)}));
    }
}

void AttributeEditDlg::on_addPushButton_clicked()
{
    insertValue(ui->nameLineEdit->text(), ui->valueLineEdit->text());
}

// Names are the keys of values, so an empty or repeated one is refused before anything changes.
void AttributeEditDlg::insertValue(const QString& name, const QString& value)
{
    if (name.isEmpty()) {
        return;
    }
    if (names.contains(name)) {
        warnRepeatedName();
        return;
    }
    names.append(name);
    values[name] = value;
    addValueToTreeWidget();
}

void AttributeEditDlg::warnRepeatedName()
{
    QMessageBox::information(this, tr("Attribute Edit"), tr("You can't repeat the name!"), QMessageBox::Ok);
}

void AttributeEditDlg::on_changeNamePushButton_clicked()
{
    // With nothing selected the row is -1, and the check below ends the call.
    const int row =
        ui->treeWidget->currentItem() ? ui->treeWidget->indexOfTopLevelItem(ui->treeWidget->currentItem()) : -1;
    if (row < 0 || row >= names.size()) {
        return;
    }
    // Row and mode have to be set before setText, which emits textChanged and so runs
    // on_textChanged at once. With the mode left over from a value edit, the name would be stored
    // as the value.
    editIndex = row;
    changingName = true;
    changeDialog->setWindowTitle(tr("Change Name"));
    changeEdit->setText(names[row]);
    changeLabel->setText(tr("Name"));
    runChangeDialog();
}

void AttributeEditDlg::on_changeValuePushButton_clicked()
{
    const int row =
        ui->treeWidget->currentItem() ? ui->treeWidget->indexOfTopLevelItem(ui->treeWidget->currentItem()) : -1;
    if (row < 0 || row >= names.size()) {
        return;
    }
    editIndex = row;
    // Set before setText for the same reason: in name mode the value shown would become the row's
    // name.
    changingName = false;
    changeDialog->setWindowTitle(tr("Change Value"));
    changeLabel->setText(tr("Value"));
    changeEdit->setText(values.value(names[row]));
    runChangeDialog();
}

void AttributeEditDlg::runChangeDialog()
{
    changeDialog->exec();
}

// Runs for each change of the text while the dialog is open, and also when a button handler fills
// the field. An index outside names, as before the first edit, is ignored.
void AttributeEditDlg::on_textChanged(const QString& text)
{
    if (editIndex < 0 || editIndex >= names.size()) {
        return;
    }
    if (changingName) {
        // The value is fetched under the old name, so this has to come before the name is
        // replaced.
        values[text] = values.value(names[editIndex]);
        names[editIndex] = text;
    } else {
        values[names[editIndex]] = text;
    }
    addValueToTreeWidget();
    // The rebuild dropped the selection; setting it again lets the next button press act on the
    // same row.
    ui->treeWidget->setCurrentItem(ui->treeWidget->topLevelItem(editIndex));
}

void AttributeEditDlg::on_deletePushButton_clicked()
{
    const int row =
        ui->treeWidget->currentItem() ? ui->treeWidget->indexOfTopLevelItem(ui->treeWidget->currentItem()) : -1;
    if (row < 0 || row >= names.size()) {
        return;
    }
    // The value goes first, because its key is read from the name that the next line removes.
    values.remove(names[row]);
    names.removeAt(row);
    addValueToTreeWidget();
}

void AttributeEditDlg::on_cancelPushButton_clicked()
{
    close();
}

void AttributeEditDlg::on_OKPushButton_clicked()
{
    writeConfig();
    close();
}

// The text is composed once and stored in each place. The config must be updated before the last
// call, which puts it into the map's document.
void AttributeEditDlg::writeConfig()
{
    const QString text = compose(names, values);
    QSettings* store = templateStore(nullptr);
    store->setValue(QStringLiteral("Description"), text);
    delete store;
    // Config::add appends a child, so without the removal the element would hold two descriptions.
    config.remove("description");
    config.add("description", text.toStdString());
    if (node) {
        node->setUserValue("description", text.toStdString());
    }
    editAnnotationLayer(config);
}

// Works on a copy and returns it. With the annotations a, b, c and index 1 the new block holds a,
// the edited element and c. An index that matches no element leaves the elements as they were.
osgEarth::Config AttributeEditDlg::rebuildAnnotations(const osgEarth::Config& document, const osgEarth::Config& edited,
                                                      int index)
{
    osgEarth::Config result = document;
    const osgEarth::ConfigSet children = document.children();
    int i = 0;
    for (const osgEarth::Config& child : children) {
        if (child.key() != "annotations") {
            continue;
        }
        // The block is replaced as a whole: the old one is removed and the new one is added after
        // the remaining children.
        result.remove("annotations");
        osgEarth::Config block("annotations");
        for (const osgEarth::Config& element : child.children()) {
            block.add(i == index ? edited : element);
            ++i;
        }
        result.add(block);
    }
    return result;
}

// Without a map node there is no document to change, and the call does nothing. mapChange follows
// the new document, so whatever it triggers finds the edit in place.
void AttributeEditDlg::editAnnotationLayer(osgEarth::Config edited)
{
    if (!mapNode) {
        return;
    }
    mapNode->setDocumentConfig(rebuildAnnotations(mapNode->getDocumentConfig(), edited, annotationIndex));
    if (mapNode->getMap()) {
        mapNode->getMap()->mapChange();
    }
}
