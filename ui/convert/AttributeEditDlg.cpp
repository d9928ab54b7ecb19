#include "AttributeEditDlg.h"

#include <QHeaderView>
#include <QLabel>
#include <QSettings>
#include <QTreeWidget>
#include <QVBoxLayout>

AttributeEditDlg::AttributeEditDlg(QWidget* parent) : BaseDialog(parent)
{
    initTitle();
    titleLabel->setText(tr("Attribute Edit"));
    treeWidget = new QTreeWidget;
    treeWidget->setObjectName(QStringLiteral("treeWidget"));
    treeWidget->setColumnCount(2);
    treeWidget->setHeaderHidden(true);
    treeWidget->setIndentation(0);
    treeWidget->setMinimumSize(418, 343);
    auto* layout = new QVBoxLayout;
    layout->addWidget(treeWidget);
    setVerticalLayout(layout, 0, 0, 0);
    setLayout(layout);
}

AttributeEditDlg::~AttributeEditDlg() = default;

void AttributeEditDlg::setDescription(osgEarth::MapNode* map, osgEarth::Config element, int index, osg::Node* picked)
{
    mapNode = map;
    node = picked;
    annotationIndex = index;
    config = element;
    QString text = QString::fromStdString(config.value("description"));
    if (!config.hasChild("description")) {
        QSettings settings(QStringLiteral("Quorvia"), QStringLiteral("Attribute_Description"));
        text = settings.value(QStringLiteral("Description")).toString();
        config.set("description", text.toStdString());
    }
    names.clear();
    values.clear();
    treeWidget->clear();
    for (const QString& piece : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList parts = piece.split(QLatin1Char(':'));
        names.append(parts.first());
        values.insert(parts.first(), parts.last());
    }
    for (const QString& name : names) {
        treeWidget->addTopLevelItem(new QTreeWidgetItem(QStringList{name, values.value(name)}));
    }
}
