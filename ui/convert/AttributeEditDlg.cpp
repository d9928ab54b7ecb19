#include "AttributeEditDlg.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <osg/Node>
#include <osgEarth/Map>
#include <osgEarth/MapNode>

namespace {

QSettings* templateStore(QObject* parent)
{
    return new QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quorvia"),
                         QStringLiteral("Attribute_Description"), parent);
}

QPushButton* button(const char* name, const QString& text, bool autoDefault)
{
    auto* b = new QPushButton(text);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(autoDefault);
    return b;
}

} // namespace

AttributeEditDlg::AttributeEditDlg(QWidget* parent) : BaseDialog(parent)
{
    buildForm();
    initChangeDlg();
    QMetaObject::connectSlotsByName(this);
}

AttributeEditDlg::~AttributeEditDlg() = default;

void AttributeEditDlg::buildForm()
{
    setObjectName(QStringLiteral("AttributeEditDlg"));
    setWindowTitle(QStringLiteral("Dialog"));
    resize(442, 515);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout_title"));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* row1 = new QHBoxLayout;
    row1->addWidget(new QLabel(tr("Name")));
    nameLineEdit = new QLineEdit;
    nameLineEdit->setObjectName(QStringLiteral("nameLineEdit"));
    row1->addWidget(nameLineEdit);
    row1->addStretch();
    row1->addWidget(new QLabel(tr("Value")));
    valueLineEdit = new QLineEdit;
    valueLineEdit->setObjectName(QStringLiteral("valueLineEdit"));
    row1->addWidget(valueLineEdit);
    row1->addWidget(button("addPushButton", tr("Add"), false));
    layout->addLayout(row1);

    treeWidget = new QTreeWidget;
    treeWidget->setObjectName(QStringLiteral("treeWidget"));
    treeWidget->setColumnCount(2);
    treeWidget->setHeaderLabels({QStringLiteral("Color"), QStringLiteral("Value")});
    treeWidget->setHeaderHidden(true);
    treeWidget->setIndentation(0);
    treeWidget->setMinimumSize(418, 343);
    layout->addWidget(treeWidget);

    auto* row2 = new QHBoxLayout;
    row2->addWidget(button("changeNamePushButton", tr("Change Name"), false));
    row2->addWidget(button("changeValuePushButton", tr("Change Value"), false));
    row2->addWidget(button("deletePushButton", tr("Delete"), false));
    layout->addLayout(row2);
    auto* row3 = new QHBoxLayout;
    row3->addStretch();
    row3->addWidget(button("cancelPushButton", tr("Cancel"), false));
    row3->addWidget(button("OKPushButton", tr("OK"), true));
    layout->addLayout(row3);

    initTitle();
    titleLabel->setText(tr("Attribute Edit"));
    setVerticalLayout(layout, 0, 10, 5);
}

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

QMap<QString, QString> AttributeEditDlg::parse(const QString& text, QStringList& names)
{
    QMap<QString, QString> result;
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
    if (names.isEmpty()) {
        QSettings* store = templateStore(nullptr);
        parse(store->value(QStringLiteral("Description")).toString(), names);
        delete store;
    }
    addValueToTreeWidget();
}

void AttributeEditDlg::addValueToTreeWidget()
{
    treeWidget->clear();
    for (const QString& name : names) {
        if (!values.contains(name)) {
            values.insert(name, QString());
        }
        treeWidget->addTopLevelItem(new QTreeWidgetItem(QStringList{name, values.value(name)}));
    }
}

void AttributeEditDlg::on_addPushButton_clicked()
{
    insertValue(nameLineEdit->text(), valueLineEdit->text());
}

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
    const int row = treeWidget->currentItem() ? treeWidget->indexOfTopLevelItem(treeWidget->currentItem()) : -1;
    if (row < 0 || row >= names.size()) {
        return;
    }
    editIndex = row;
    changingName = true;
    changeDialog->setWindowTitle(tr("Change Name"));
    changeEdit->setText(names[row]);
    changeLabel->setText(tr("Name"));
    runChangeDialog();
}

void AttributeEditDlg::on_changeValuePushButton_clicked()
{
    const int row = treeWidget->currentItem() ? treeWidget->indexOfTopLevelItem(treeWidget->currentItem()) : -1;
    if (row < 0 || row >= names.size()) {
        return;
    }
    editIndex = row;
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

void AttributeEditDlg::on_textChanged(const QString& text)
{
    if (editIndex < 0 || editIndex >= names.size()) {
        return;
    }
    if (changingName) {
        values[text] = values.value(names[editIndex]);
        names[editIndex] = text;
    } else {
        values[names[editIndex]] = text;
    }
    addValueToTreeWidget();
    treeWidget->setCurrentItem(treeWidget->topLevelItem(editIndex));
}

void AttributeEditDlg::on_deletePushButton_clicked()
{
    const int row = treeWidget->currentItem() ? treeWidget->indexOfTopLevelItem(treeWidget->currentItem()) : -1;
    if (row < 0 || row >= names.size()) {
        return;
    }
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

void AttributeEditDlg::writeConfig()
{
    const QString text = compose(names, values);
    QSettings* store = templateStore(nullptr);
    store->setValue(QStringLiteral("Description"), text);
    delete store;
    config.remove("description");
    config.add("description", text.toStdString());
    if (node) {
        node->setUserValue("description", text.toStdString());
    }
    editAnnotationLayer(config);
}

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
