// BaseLayersProperty: exporting annotation outlines as a model file with its
// origin beside it, the shader parameter dialog, and editing a document row
// in the document editor.
#include "BaseLayersProperty.h"

#include "EditDocDlg.h"
#include "SceneDock.h"
#include "qtvariantproperty.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QTreeWidgetItem>
#include <QUrl>
#include <memory>
#include <osg/Geode>
#include <osg/Group>
#include <osgDB/Registry>
#include <osgDB/WriteFile>

using osgEarth::Config;

namespace {

// One set of hooks shared by all panels, created on first use, so it can be filled before a panel
// exists. Each hook left empty falls back to the Qt dialog or service.
BaseLayersProperty::ExportHooks& exportHooks()
{
    static BaseLayersProperty::ExportHooks hooks;
    return hooks;
}

// While no factory is set, on_setParameters does nothing.
BaseLayersProperty::ParametersDialogFactory& parametersFactory()
{
    static BaseLayersProperty::ParametersDialogFactory factory;
    return factory;
}

// While no editor is set, on_editNodeDoc opens an EditDocDlg.
BaseLayersProperty::DocumentEditor& documentEditor()
{
    static BaseLayersProperty::DocumentEditor editor;
    return editor;
}

// One outline of an export: its world points, kind and origin (geographic).
struct Outline
{
    std::unique_ptr<std::vector<osg::Vec3d>> points;
    // Stays 0 when readGeometryPropert finds no kind it can give; such an outline is not exported.
    int kind = 0;
    osg::Vec3d origin;
};

} // namespace

// Replaces all hooks at once, for every panel. Passing default-constructed hooks brings the Qt
// dialogs back.
void BaseLayersProperty::setExportHooks(ExportHooks hooks)
{
    exportHooks() = std::move(hooks);
}

void BaseLayersProperty::setParametersDialogFactory(ParametersDialogFactory factory)
{
    parametersFactory() = std::move(factory);
}

void BaseLayersProperty::setDocumentEditor(DocumentEditor editor)
{
    documentEditor() = std::move(editor);
}

// Collects the outlines, picks one common origin, builds a geode for each and asks for a file
// name. It then writes the origin file and the model, and reports the result. No dialog opens when
// there is nothing to export.
void BaseLayersProperty::on_exportModel()
{
    std::vector<Outline> outlines;
    const auto collect = [&](const Config& conf) {
        Outline outline;
        outline.points.reset(readGeometryPropert(conf, outline.kind));
        if (outline.kind != 0) {
            outline.origin = getOriginVec3(outline.points.get(), false);
            // The outline is moved because it owns its points through a unique_ptr and cannot be
            // copied.
            outlines.push_back(std::move(outline));
        }
    };
    // With a current item its "feature" children are exported together; otherwise only the entry
    // at layIndex is.
    if (currentItem) {
        for (int i = 0; i < currentItem->childCount(); ++i) {
            const Config conf = getLayConfig(currentItem->child(i)->statusTip(0).toInt());
            if (conf.key() == "feature") {
                collect(conf);
            }
        }
    } else {
        collect(getLayConfig(layIndex));
    }
    if (outlines.empty()) {
        return;
    }
    // The southern-most origin (the first of equals) is the origin of all.
    osg::Vec3d origin = outlines.front().origin;
    for (const Outline& o : outlines) {
        // The strict comparison keeps the first of equals: for y values of 30.2, 30.1 and 30.1 the
        // second outline gives the origin.
        if (o.origin.y() < origin.y()) {
            origin = o.origin;
        }
    }
    osg::ref_ptr<osg::Group> group = new osg::Group;
    for (Outline& o : outlines) {
        // All geodes get the same origin, not their own, so the outlines keep their positions
        // relative to each other in the one model.
        group->addChild(creatGeode(o.points.get(), origin, o.kind));
    }

    const QString title = tr("Export Model File");
    const ExportHooks& hooks = exportHooks();
    const QString filter = QStringLiteral("*.osgb;;*.flt");
    const QString fileName = hooks.saveFileName ? hooks.saveFileName(this, title, filter)
                                                : QFileDialog::getSaveFileName(this, title, QString(), filter);
    // An empty name means the dialog was cancelled; nothing has been written yet.
    if (fileName.isEmpty()) {
        return;
    }

    const QFileInfo info(fileName);
    // Only the last suffix is replaced: a.b.osgb gets a.b.txt beside it.
    QFile originFile(info.dir().filePath(info.completeBaseName() + QStringLiteral(".txt")));
    // Written before the model and independent of it: if the file cannot be opened the export goes
    // on, and the reported result covers the model alone.
    if (originFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        originFile.write(
            QString::asprintf("Origin Longtitude Lattitude:%0.12lf %0.12lf", origin.x(), origin.y()).toLatin1());
        originFile.close();
    }

    // The writer is chosen by the extension of the file name. Calling the registry directly gives
    // a status to check, and the name is passed in the local 8-bit encoding.
    const osgDB::ReaderWriter::WriteResult result = osgDB::Registry::instance()->writeNode(
        *group, fileName.toLocal8Bit().toStdString(), osgDB::Registry::instance()->getOptions());
    const bool saved = result.status() == osgDB::ReaderWriter::WriteResult::FILE_SAVED;
    const QString text = saved ? tr("Export model file success!") : tr("Export model file failure!");
    if (hooks.report) {
        hooks.report(this, title, text, saved);
    } else if (saved) {
        QMessageBox::information(this, title, text, QMessageBox::Ok);
    } else {
        QMessageBox::critical(this, title, text, QMessageBox::Ok);
    }
    // The folder is opened only after a successful export, once the report has been shown.
    if (saved) {
        const QString folder = info.absolutePath();
        if (hooks.openFolder) {
            hooks.openFolder(folder);
        } else {
            QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
        }
    }
}

// The dialog is created on the first call and then kept, so later calls show the same one again.
// If the factory returns null, the next call tries again.
void BaseLayersProperty::on_setParameters()
{
    if (!parametersDialog) {
        if (!parametersFactory()) {
            return;
        }
        // Without a scene dock the factory gets a null parent, a case the code below provides for.
        parametersDialog = parametersFactory()(root3d, root2d, sceneWidget ? sceneWidget->getContentWidget() : nullptr);
        if (!parametersDialog) {
            return;
        }
        // Forgotten when its parent takes it away; a dialog without a parent
        // goes with the panel.
        connect(parametersDialog, &QObject::destroyed, this, [this] { parametersDialog = nullptr; });
        if (!parametersDialog->parent()) {
            connect(this, &QObject::destroyed, parametersDialog, &QObject::deleteLater);
        }
    }
    parametersDialog->show();
}

// Edits the text of the property at menuPath, with docKind telling the editor which kind of
// document it is.
void BaseLayersProperty::on_editNodeDoc()
{
    QtVariantProperty* item = variantPropertys.value(menuPath, nullptr);
    if (!item) {
        return;
    }
    QString text = item->value().toString();
    bool accepted = false;
    if (documentEditor()) {
        // The replacement editor changes text in place and returns whether the change was
        // accepted.
        accepted = documentEditor()(docKind, text);
    } else {
        EditDocDlg editor(docKind, nullptr);
        editor.setEditorString(text);
        // 1 is the value of QDialog::Accepted; the text is read back only in that case.
        accepted = editor.exec() == 1;
        if (accepted) {
            text = editor.getEditorString();
            editor.close();
        }
    }
    // A cancelled edit must not reach the property, even if a replacement editor has already
    // changed text.
    if (accepted) {
        item->setValue(text);
    }
    // Reset after a cancelled edit too, so the kind does not carry over to the next one.
    docKind = 0;
}
