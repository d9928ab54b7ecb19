/*
 * Edits a colour ramp, a list of heights with a colour each, and puts ramps on the map as image
 * layers. The stops live in heightList and colorList, which run in parallel and are mirrored row
 * by row in the tree. Presets and the edited ramp take the same path: the text is written to a
 * .clr file, then addShader asks judgeShader to clear earlier ramps and passes the file's path to
 * the layer panel. init has to supply the panel, the dock and the map node before a layer can be
 * added.
 */
#include "colorramp.h"

#include "ImageLayersProperty.h"
#include "SceneDock.h"
#include "ZRStringUtil.h"
#include "ui_colorramp.h"

#include <QColorDialog>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPixmap>
#include <QPushButton>
#include <QStatusBar>
#include <QTextStream>
#include <QTimer>
#include <QTreeWidget>
#include <osgEarth/ImageLayer>
#include <osgEarth/Map>

namespace {

// One built-in ramp: file is both the key presetBytes looks up and the name the ramp is written
// under, text is the whole content.
struct Preset
{
    const char* file;
    const char* text;
};

// The preset files byte for byte; four of them carry a tab on their first line.
const Preset kPresets[] = {
    {"atlas.clr", "-10888 0\t1 255 255\n-10000 0 173 255 255\n-7500 0 255 49 255\n-5000 97 255 0 255\n"
                  "-2500 221 255 0 255\n0 255 210 0 255\n2500 255 148 0 255\n5000 255 88 0 255\n"
                  "7500 255 25 0 255\n8564 255 0 0 255\n"},
    {"colorRamp.clr", "-10888 0\t0 255 255\n-10000 0 45 255 255\n-7500 0 176 255 255\n-5000 0 255 200 255\n"
                      "-2500 0 255 69 255\n0 60 255 0 255\n2500 192 255 0 255\n5000 255 188 0 255\n"
                      "7500 255 56 0 255\n8564 255 0 0 255\n"},
    {"contourmap.clr", "-2500 0 0 128 255\n-625 0 0 255 255\n0 0 128 255 255\n15.5 214 214 64 255\n"
                       "312.5 32 158 0 255\n812.5 204 178 120 255\n1875 128 128 128 255\n2500 255 255 255 255\n"},
    {"global.clr", "-8000 0 0 0 255\n-5000 0 0 255 255\n0 170 255 255 255\n0 77 123 0 255\n500 48 255 180 255\n"
                   "1000 255 255 0 255\n2500 129 54 0 255\n3200 192 192 192 255\n6000 255 255 255 255\n"},
    {"gradient.clr", "-10888 0\t0 0 255\n-10000 11 11 11 255\n-7500 44 44 44 255\n-5000 76 76 76 255\n"
                     "-2500 109 109 109 255\n0 141 141 141 255\n2500 175 175 175 255\n5000 208 208 208 255\n"
                     "7500 240 240 240 255\n8564 253 253 253 255\n"},
    {"HSV.clr", "-10888 255\t0 0 255\n-10000 255 0 68 255\n-7500 243 0 255 255\n-5000 45 0 255 255\n"
                "-2500 0 163 255 255\n0 0 255 163 255\n2500 32 255 0 255\n5000 228 255 0 255\n"
                "7500 255 84 0 255\n8564 255 0 0 255\n"},
    {"NDVI.clr", "-1 0 0 255 255\n0 0 0 255 255\n0 0 64 0 255\n1 0 64 0 255\n"},
    {"NDWI.clr", "-1 255 255 255 255\n0 255 255 255 255\n0 0 0 255 255\n1 0 0 255 255\n"},
};

colorramp::ColorQuestion& colorQuestion()
{
    // One question shared by all editors, created empty on first use. It is returned by reference
    // so that setColorQuestion can assign to it.
    static colorramp::ColorQuestion question;
    return question;
}

// Writes the bytes to a file of the working directory; false when it can not.
bool writeFile(const QString& file, const QByteArray& bytes)
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    // QFile buffers its output, so a full disk may show only at the flush; the byte count alone
    // would not prove success.
    const bool written = out.write(bytes) == bytes.size() && out.flush();
    out.close();
    return written;
}

} // namespace

colorramp::colorramp(QString title, QWidget* parent) : BaseLayersProperty(parent), ui(new Ui::colorramp)
{
    Q_UNUSED(title);   // the editor always shows "Custom Shader"
    ui->setupUi(this); // also connects the on_<object>_<signal> slots
    addTitleRow(tr("Custom Shader"), ui->verticalLayout_title, 10, 5);
    ui->nameLineEdit->setText("customShader");
}

colorramp::~colorramp()
{
    delete ui;
}

QTreeWidget* colorramp::tree() const
{
    return ui->treeWidget;
}

QDoubleSpinBox* colorramp::heightBox() const
{
    return ui->heightDoubleSpinBox;
}

void colorramp::init(ImageLayersProperty* panel, SceneDock* dock, osg::ref_ptr<osgEarth::MapNode> node)
{
    imageLayersProperty = panel;
    sceneWidget = dock;
    mapNode = node;
}

// Replaces the colour dialog in every editor, not just one. While the question is empty, askColor
// opens the dialog.
void colorramp::setColorQuestion(ColorQuestion question)
{
    colorQuestion() = std::move(question);
}

// An unknown name gives an empty array, which addPreset would write as an empty file, so the names
// used by the add functions must match the table exactly.
QByteArray colorramp::presetBytes(const QString& file)
{
    for (const Preset& p : kPresets) {
        if (file == QLatin1String(p.file)) {
            return QByteArray(p.text);
        }
    }
    return QByteArray();
}

// Builds the tile address template from the settings, with {z}, {x} and {y} left in for the layer
// to fill. Without an endpoint the result is empty, which addShader takes as no elevation service.
QString colorramp::elevationUrl()
{
    QString endpoint = ZRStringUtil::getSettingVal("colorramp/elevationEndpoint").toString().trimmed();
    if (endpoint.isEmpty()) {
        return QString();
    }
    // The path below begins with a slash, so trailing ones are cut: "host//" becomes "host".
    while (endpoint.endsWith('/')) {
        endpoint.chop(1);
    }
    QString url = endpoint + "/v4/mapbox.terrain-rgb/{z}/{x}/{y}.pngraw";
    const QString token = ZRStringUtil::getSettingVal("colorramp/elevationToken").toString().trimmed();
    if (!token.isEmpty()) {
        url += "?access_token=" + token;
    }
    return url;
}

void colorramp::showStatus(const QString& text, int ms)
{
    // Before init, or without a main window, the message is simply dropped.
    QMainWindow* window = sceneWidget ? sceneWidget->getMainWindow() : nullptr;
    if (window) {
        window->statusBar()->showMessage(text, ms);
    }
}

void colorramp::addPreset(const QString& name, const QString& file)
{
    // The file has to exist before the layer that refers to it is added. It is rewritten on each
    // call, so changes made to it by hand are lost.
    if (!writeFile(file, presetBytes(file))) {
        showStatus(tr("Can not write the colour ramp file %1; no layer added.").arg(file), 8000);
        return;
    }
    addShader(name, file);
}

void colorramp::addAtlasShader()
{
    addPreset("atlas shader", "atlas.clr");
}
void colorramp::addColorRampShader()
{
    addPreset("colorRamp shader", "colorRamp.clr");
}
void colorramp::addContourmapShader()
{
    addPreset("contourmap shader", "contourmap.clr");
}
void colorramp::addGlobalShader()
{
    addPreset("global shader", "global.clr");
}
void colorramp::addGradientShader()
{
    addPreset("gradient shader", "gradient.clr");
}
void colorramp::addHSVShader()
{
    addPreset("HSV shader", "HSV.clr");
}
void colorramp::addNDVIShader()
{
    addPreset("NDVI shader", "NDVI.clr");
}
void colorramp::addNDWIShader()
{
    addPreset("NDWI shader", "NDWI.clr");
}

void colorramp::addShader(QString name, QString file)
{
    if (sceneWidget) {
        sceneWidget->setStatusBar();
    }
    // judgeShader takes the ramps already present off the map as a side effect, and it says no
    // when one of them had this name. Choosing a preset twice thus switches it on and off, while
    // choosing another one swaps the ramps.
    if (!judgeShader(name) || !imageLayersProperty) {
        return;
    }
    const QString url = elevationUrl();
    // The file was written in the working directory: the layer names it in
    // full, so a document saved anywhere finds it again.
    const std::string ramp = QFileInfo(file).absoluteFilePath().toStdString();
    // The fields are told apart by position alone, so their order must not change.
    const std::vector<std::string> request = {name.toStdString(), "colorramp", ramp, "map_2d_3d", "mapbox dem", "xyz",
                                              url.toStdString(),  ""};
    imageLayersProperty->addImageLayer(request, -1);
    // The layer is added even without an address; the message explains why it stays uncoloured.
    if (url.isEmpty()) {
        showStatus(tr("No elevation service is set: the colour ramp has no heights to colour."), 8000);
    }
}

// Removes every colorramp layer from the map and returns whether a layer of this name should now
// be added: false if one of those removed already carried it. Without a map or a panel nothing is
// removed and the answer is true.
bool colorramp::judgeShader(QString name)
{
    if (!mapNode.valid() || !mapNode->getMap() || !imageLayersProperty) {
        return true;
    }
    bool named = false;
    bool removed = false;
    int index = 0;
    std::vector<osg::ref_ptr<osgEarth::ImageLayer>> layers;
    // The loop runs over this list of its own, whose references keep the layers alive while the
    // panel deletes them from the map.
    mapNode->getMap()->getLayers(layers);
    for (const osg::ref_ptr<osgEarth::ImageLayer>& layer : layers) {
        const osgEarth::Config conf = layer->getConfig();
        if (conf.value("driver") != "colorramp") {
            // index counts only the layers that stay. With ramp, image, ramp the first is deleted
            // at 0, the image moves index to 1, and the last ramp, now second, is deleted at 1.
            ++index;
            continue;
        }
        named = named || conf.value("name") == name.toStdString();
        imageLayersProperty->deleteLayer(index); // later layers move down by one
        removed = true;
    }
    // The panel is refreshed once after all deletions, as doing it inside the loop would repeat
    // the work for each ramp.
    if (removed) {
        if (sceneWidget) {
            sceneWidget->deleteItemImage();
        }
        imageLayersProperty->readAllLayer();
    }
    return !named;
}

// Puts a stop into its place by height and leaves currentIndex on it, which on_valueChanged relies
// on. Heights are compared as numbers but kept as text. A height equal to the first goes before
// it, one equal to any later stop goes after it.
void colorramp::insertValue(QString height, QColor color)
{
    const double x = height.toDouble(); // no number counts as 0
    currentIndex = 0;
    if (heightList.isEmpty()) {
        heightList.append(height);
        colorList.append(color);
    } else if (x <= heightList.first().toDouble()) {
        heightList.prepend(height);
        colorList.prepend(color);
    } else if (x >= heightList.last().toDouble()) {
        heightList.append(height);
        colorList.append(color);
        currentIndex = heightList.size() - 1;
    } else {
        for (int i = 1; i < heightList.size(); ++i) {
            // With 0, 10, 20 a new 10 fails at i = 1, because 10 < 10 is false, and goes in at i =
            // 2, giving 0, 10, 10, 20. As x lies strictly between the first and last heights here,
            // some pair matches even if a loaded file was not sorted.
            if (heightList[i - 1].toDouble() <= x && x < heightList[i].toDouble()) {
                heightList.insert(i, height);
                colorList.insert(i, color);
                currentIndex = i;
                break;
            }
        }
    }
    addValueToTreeWidget();
}

void colorramp::addValueToTreeWidget()
{
    // The rows are rebuilt from the lists each time, so that row i always shows stop i; the change
    // and delete slots use the row number as list index. Clearing also drops the current
    // selection.
    ui->treeWidget->clear();
    for (int i = 0; i < heightList.size(); ++i) {
        auto* item = new QTreeWidgetItem;
        QPixmap swatch(32, 32);
        swatch.fill(colorList[i]);
        item->setIcon(0, QIcon(swatch));
        item->setText(1, heightList[i]);
        ui->treeWidget->insertTopLevelItem(i, item);
    }
}

// Replaces both lists by the stops in the text, one "height red green blue alpha" per line, in
// file order and without sorting. The height stays text, so "15.5" is saved again exactly as it
// was read.
void colorramp::readStops(const QString& text, QList<QString>& heights, QList<QColor>& colors)
{
    heights.clear();
    colors.clear();
    QString body = text;
    QTextStream in(&body, QIODevice::ReadOnly);
    while (!in.atEnd()) {
        QString line = in.readLine();
        // Some presets have a tab in their first line: "-10888 0\t1 255 255" splits into five
        // fields only once the tab is a space.
        line.replace('\t', ' ');
        line.replace("  ", " ");
        line.replace("   ", " ");
        const QStringList fields = line.split(' ', Qt::KeepEmptyParts);
        // The first line with fewer than five fields, a blank one included, ends the reading; the
        // stops before it are kept.
        if (fields.size() < 5) {
            break;
        }
        heights.append(fields[0]);
        colors.append(QColor(fields[1].toInt(), fields[2].toInt(), fields[3].toInt(), fields[4].toInt()));
    }
}

// The counterpart of readStops, with one line per stop. The shorter list sets the number of lines,
// so neither is read past its end.
QByteArray colorramp::stopsText(const QList<QString>& heights, const QList<QColor>& colors)
{
    QByteArray out;
    for (int i = 0; i < heights.size() && i < colors.size(); ++i) {
        const QColor& c = colors[i];
        out += QString("%1 %2 %3 %4 %5\n")
                   .arg(heights[i])
                   .arg(c.red())
                   .arg(c.green())
                   .arg(c.blue())
                   .arg(c.alpha())
                   .toUtf8();
    }
    return out;
}

void colorramp::readFile(const QString& path)
{
    QFile file(path);
    // If the file cannot be opened, the stops in the editor stay as they were.
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        readStops(QString::fromUtf8(file.readAll()), heightList, colorList);
        file.close();
    }
    addValueToTreeWidget();
}

void colorramp::on_chooseCLRPushButton_clicked()
{
    const QString path = QFileDialog::getOpenFileName(this, ZRStringUtil::getBarTranslate("Open"), QString(), "*.clr");
    if (!path.isEmpty()) {
        readFile(path);
    }
}

// Blocks until a colour is chosen. Cancelling the dialog gives opaque white, so the dialog never
// passes an invalid colour on to the lists.
QColor colorramp::askColor()
{
    if (colorQuestion()) {
        return colorQuestion()(this);
    }
    const QColor chosen =
        QColorDialog::getColor(QColor(255, 255, 255, 255), this, QString(), QColorDialog::ShowAlphaChannel);
    return chosen.isValid() ? chosen : QColor(255, 255, 255, 255);
}

void colorramp::on_addHeightPushButton_clicked()
{
    const QColor color = askColor();
    // C-locale digits: a comma locale's "15,5" would read back as 0.
    insertValue(QString::number(ui->heightDoubleSpinBox->value(), 'f', 1), color);
}

void colorramp::on_changeColorPushButton_clicked()
{
    const int index = ui->treeWidget->indexOfTopLevelItem(ui->treeWidget->currentItem());
    // With no row selected the index is -1, and the click does nothing.
    if (index < 0 || index >= colorList.size()) {
        return;
    }
    colorList[index] = askColor();
    addValueToTreeWidget();
}

void colorramp::on_deleteValuePushButton_clicked()
{
    const int index = ui->treeWidget->indexOfTopLevelItem(ui->treeWidget->currentItem());
    if (index < 0 || index >= colorList.size()) {
        return;
    }
    // Both lists lose the same index, otherwise every later height would get its neighbour's
    // colour.
    colorList.removeAt(index);
    heightList.removeAt(index);
    addValueToTreeWidget();
}

// Opens a small dialog that moves the selected stop to another height while the value is being
// edited. The index and colour are remembered first, because each change takes the stop out of the
// lists and inserts it anew.
void colorramp::on_changeValuePushButton_clicked()
{
    const int index = ui->treeWidget->indexOfTopLevelItem(ui->treeWidget->currentItem());
    if (index < 0 || index >= colorList.size()) {
        return;
    }
    currentIndex = index;
    editColor = colorList[index];
    delete valueDialog; // the one of an earlier change
    valueDialog = new QDialog(this);
    valueDialog->setWindowFlags(valueDialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    valueDialog->setWindowTitle(tr("Set Value"));
    auto* row = new QHBoxLayout(valueDialog);
    row->addWidget(new QLabel(tr("Height"), valueDialog));
    auto* box = new QDoubleSpinBox(valueDialog);
    box->setObjectName("valueSpinBox");
    // Range and decimals come before the value, since the box's default range of 0 to 99.99 would
    // clamp most heights.
    box->setRange(-999999, 999999);
    box->setDecimals(1);
    box->setValue(heightList[index].toDouble());
    row->addWidget(box);
    // Connected only after setValue, so filling in the present height does not count as a change.
    connect(box, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            [this](double value) { on_valueChanged(QString::number(value, 'f', 1)); });
    valueDialog->exec();
}

// Takes the stop out and lets on_insertValue put it back at its new height. Moving 10 to 25 in 0,
// 10, 20 leaves 0, 20 and then gives 0, 20, 25 with currentIndex 2, so the next change finds the
// same stop.
void colorramp::on_valueChanged(QString text)
{
    if (currentIndex >= 0 && currentIndex < heightList.size()) {
        heightList.removeAt(currentIndex);
        colorList.removeAt(currentIndex);
    }
    newValue = text;
    // The insertion runs from the event loop after this slot has returned. With this as the
    // receiver, the call is dropped if the editor is destroyed first.
    QTimer::singleShot(1, this, &colorramp::on_insertValue);
}

void colorramp::on_insertValue()
{
    insertValue(newValue, editColor);
}

void colorramp::on_saveCLRPushButton_clicked()
{
    const QString path = QFileDialog::getSaveFileName(this, tr("Save CLR File"), QString(), "CLR files (*.clr)");
    // An empty path means the file dialog was cancelled, which is no error and shows no message.
    if (!path.isEmpty() && !writeFile(path, stopsText(heightList, colorList))) {
        showStatus(tr("Can not write %1").arg(path), 8000);
    }
}

void colorramp::on_cancelPushButton_clicked()
{
    close();
}

void colorramp::on_OKPushButton_clicked()
{
    // Writes the stops as they stand in the editor to the working directory, over the file of an
    // earlier OK.
    if (!writeFile("custom.clr", stopsText(heightList, colorList))) {
        showStatus(tr("Can not write the colour ramp file custom.clr; no layer added."), 8000);
        return;
    }
    // The fixed name lets judgeShader recognise the custom ramp added by an earlier OK.
    addShader("Custom shader", "custom.clr");
}
