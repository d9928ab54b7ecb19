/*
 * Edits the color filter values of one image layer, either in the 2D or the 3D map. A slider move
 * or text edit becomes a property path and a value, and is written to the matching row of the
 * image layers panel, which is the dialog's only way to change a layer. In the other direction,
 * the layer's stored config is read into the controls while a loading flag blocks writing. The
 * target layer is not remembered but looked up for each read and write. A slider, its label and
 * its table entry share one channel index.
 */
#include "ColorFiltersDlg.h"

#include "EditLog.h"
#include "ImageLayersProperty.h"
#include "PublicProperty.h"
#include "qtvariantproperty.h"

#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTextEdit>
#include <QVBoxLayout>
#include <cmath>
#include <osgEarth/ImageLayer>

namespace {
// The position is the filter code used in the channel table and the dialog. Code 6, glsl, has no
// sliders and is handled separately.
const char* const kFilterKeys[] = {"brightness_contrast", "chroma_key", "cmyk", "gamma", "hsl", "rgb", "glsl"};

// Restores a flag when a load ends.
struct Loading
{
    bool& flag;
    bool before;
    // The earlier value is kept, not assumed false, so a load inside another does not end the
    // outer one's protection.
    explicit Loading(bool& f) : flag(f), before(f) { flag = true; }
    ~Loading() { flag = before; }
};
} // namespace

const std::vector<ColorFiltersDlg::Channel>& ColorFiltersDlg::channels()
{
    // Sliders hold whole numbers, so each entry gives the range and start as positions and a
    // factor that turns them into values. The first channel starts at position 10, which is 10 *
    // 0.1 = 1.0. Reordering entries is possible only before the sliders are built, as everything
    // else goes by index.
    static const std::vector<Channel> table = {
        {0, "b", 0, 50, 10, 0.1},  {0, "c", 0, 50, 10, 0.1},   {1, "r", 0, 10, 0, 0.1},
        {1, "g", 0, 10, 0, 0.1},   {1, "b", 0, 10, 0, 0.1},    {1, "distance", 0, 200, 0, 0.01},
        {2, "c", -10, 10, 0, 0.1}, {2, "m", -10, 10, 0, 0.1},  {2, "y", -10, 10, 0, 0.1},
        {2, "k", -10, 10, 0, 0.1}, {3, "rgb", 0, 30, 10, 0.1}, {4, "h", -10, 10, 0, 0.1},
        {4, "s", -10, 10, 0, 0.1}, {4, "l", -10, 10, 0, 0.1},  {5, "r", 0, 100, 0, 0.01},
        {5, "g", 0, 100, 0, 0.01}, {5, "b", 0, 100, 0, 0.01},
    };
    return table;
}

QString ColorFiltersDlg::filterKey(int code)
{
    // A code outside 0 to 6 gives an empty key.
    return code >= 0 && code < 7 ? QString(kFilterKeys[code]) : QString();
}

QString ColorFiltersDlg::channelPath(int channel)
{
    const Channel& c = channels()[channel];
    // Channel 0 gives "image+color_filters+brightness_contrast+b@". The layer index is appended at
    // the time of writing.
    return QString("image+color_filters+%1+%2@").arg(filterKey(c.filter), c.name);
}

ColorFiltersDlg::ColorFiltersDlg(int filterCode, QString title, ImageLayersProperty* panel, QWidget* parent)
    : BaseLayersProperty(parent), imageLayersProperty(panel)
{
    addTitleRow(title, new QVBoxLayout, 10, 10);
    titleLayout->setContentsMargins(5, 5, 5, 5);
    // The order matters: the controls must exist before they are laid out, and the layout's start
    // values must be in place before the layer's stored ones replace them.
    initVariable();
    initColorFilter(filterCode);
    initImage3d();
    showTarget();
}

ColorFiltersDlg::~ColorFiltersDlg()
{
    // The sliders and labels of the filters not shown have no parent.
    for (QSlider* s : sliders) {
        // Sliders that were laid out have the dialog as parent, and Qt deletes them with it.
        if (!s->parent()) {
            delete s;
        }
    }
    for (QLabel* l : labels) {
        if (!l->parent()) {
            delete l;
        }
    }
}

// Key releases are swallowed; the base class handler is not called.
void ColorFiltersDlg::keyReleaseEvent(QKeyEvent*) {}

void ColorFiltersDlg::initVariable()
{
    // Controls are made for every channel, not only those of the shown filter, because loading and
    // resetting walk the whole table.
    for (size_t i = 0; i < channels().size(); ++i) {
        const Channel& c = channels()[i];
        auto* s = new QSlider(Qt::Horizontal);
        s->setFixedSize(240, 30);
        s->setRange(c.minimum, c.maximum);
        s->setSingleStep(1);
        // Set before any signal is connected, so building the dialog writes nothing to a layer.
        s->setValue(c.start);
        sliders.push_back(s);
        labels.push_back(new QLabel);
        // Called by hand for the same reason, and only after the label has been added, since it is
        // looked up by index.
        onChannelLabel(static_cast<int>(i), c.start);
    }
    glslNameEdit = new QLineEdit;
    glslFunctionEdit = new QLineEdit;
    glslTypeBox = new QComboBox;
    glslTypeBox->addItems({"vertex", "fragment"});
    glslTypeBox->setCurrentText("fragment");
    glslCodeEdit = new QTextEdit;
    glslCodeEdit->setFixedSize(400, 300);
    is2d3dBox = new QComboBox;
    targetName = new QLabel;
    targetName->setObjectName("targetLayerName");
}

QHBoxLayout* ColorFiltersDlg::getHBoxLayout(int channel)
{
    QSlider* s = sliders[channel];
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(channels()[channel].name));
    row->addWidget(s);
    row->addWidget(labels[channel]);
    // Two separate connections: the label follows the slider even during a load, while the write
    // is dropped then. Only laid-out sliders are connected, so those of other filters move without
    // any effect.
    connect(s, &QSlider::valueChanged, this, [this, channel](int v) { onChannelLabel(channel, v); });
    connect(s, &QSlider::valueChanged, this, [this, channel](int v) { onChannelMoved(channel, v); });
    return row;
}

QVBoxLayout* ColorFiltersDlg::getVBoxLayout_glsl()
{
    auto* column = new QVBoxLayout;
    const std::pair<const char*, QWidget*> rows[] = {
        {"name", glslNameEdit}, {"function", glslFunctionEdit}, {"type", glslTypeBox}, {"code_segment", glslCodeEdit}};
    for (const auto& r : rows) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(PublicProperty::getTranslateString(r.first)));
        row->addWidget(r.second);
        column->addLayout(row);
    }
    // Name and function are written when editing ends and the type as soon as it changes. The code
    // has no connection here and waits for Submit, so half-typed shader code is not applied.
    connect(glslNameEdit, &QLineEdit::editingFinished, this, &ColorFiltersDlg::on_editTextName);
    connect(glslFunctionEdit, &QLineEdit::editingFinished, this, &ColorFiltersDlg::on_editTextFunction);
    connect(glslTypeBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int index) { on_comBoxTypeCurrentIndexChanged(glslTypeBox->itemText(index)); });
    return column;
}

void ColorFiltersDlg::initColorFilter(int code)
{
    filterType = code;
    // The dialog's layout, which holds the title row.
    auto* main = static_cast<QVBoxLayout*>(layout());
    if (code == 6) {
        main->addLayout(getVBoxLayout_glsl());
    } else {
        for (size_t i = 0; i < channels().size(); ++i) {
            if (channels()[i].filter == code) {
                main->addLayout(getHBoxLayout(static_cast<int>(i)));
            }
        }
    }
    // The layer the values go to: the top-most one, which may draw nothing.
    auto* layerRow = new QHBoxLayout;
    layerRow->addWidget(new QLabel(PublicProperty::getTranslateString("layer")));
    layerRow->addWidget(targetName, 1);
    main->addLayout(layerRow);

    auto* viewRow = new QHBoxLayout;
    viewRow->addWidget(new QLabel(tr("is2d3d")));
    // Filled and set to the 3D entry before connecting, so opening the dialog does not trigger the
    // handler, whose first entry resets the values.
    is2d3dBox->addItems({"map_2d_3d", "map_2d", "map_3d"});
    is2d3dBox->setCurrentIndex(2);
    connect(is2d3dBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ColorFiltersDlg::on_comBoxIs2d3dCurrentIndexChanged);
    viewRow->addWidget(is2d3dBox);
    main->addLayout(viewRow);

    auto* buttons = new QHBoxLayout;
    auto* reset = new QPushButton(tr("Reset"));
    connect(reset, &QPushButton::clicked, this, &ColorFiltersDlg::on_reset);
    buttons->addWidget(reset);
    if (code == 6) {
        auto* submit = new QPushButton(tr("Submit"));
        connect(submit, &QPushButton::clicked, this, &ColorFiltersDlg::on_submit);
        buttons->addWidget(submit);
    }
    auto* ok = new QPushButton(tr("OK"));
    connect(ok, &QPushButton::clicked, this, &ColorFiltersDlg::on_ok);
    buttons->addWidget(ok);
    main->addLayout(buttons);
    setLayout(main);
}

// Finds the top-most image layer whose 2D/3D setting is not the excluded one, or -1. With layers
// set to map_2d_3d, map_3d and map_2d and "map_2d" excluded, the search from the end skips index 2
// and returns 1. The index counts image layers only, not all layers of the map.
int ColorFiltersDlg::targetIndex(osgEarth::Map* map, const std::string& excluded)
{
    if (!map) {
        return -1;
    }
    std::vector<osg::ref_ptr<osgEarth::ImageLayer>> layers;
    map->getLayers(layers);
    for (int i = static_cast<int>(layers.size()) - 1; i >= 0; --i) {
        if (layers[i]->options().is2d3d().get() != excluded) {
            return i;
        }
    }
    return -1;
}

osgEarth::Config ColorFiltersDlg::getCurrentConfig(osg::ref_ptr<osgEarth::Map> map, const std::string& excluded)
{
    const int index = targetIndex(map.get(), excluded);
    // Without a map or a matching layer an empty config is returned, which the callers take as
    // nothing to load.
    if (index < 0) {
        return osgEarth::Config();
    }
    std::vector<osg::ref_ptr<osgEarth::ImageLayer>> layers;
    map->getLayers(layers);
    return layers[index]->getConfig();
}

void ColorFiltersDlg::showTarget()
{
    osg::ref_ptr<osgEarth::Map> map;
    std::string excluded = "map_2d";
    if (imageLayersProperty) {
        // Only "map_2d" selects the 2D map; the combined entry shows the 3D map's layer. Writing
        // makes the same choice, so the name shown is that of the layer written to.
        if (is2d3dBox->currentText() == "map_2d") {
            map = imageLayersProperty->getMap2d();
            excluded = "map_3d";
        } else {
            map = imageLayersProperty->getMap3d();
        }
    }
    const int index = targetIndex(map.get(), excluded);
    if (index < 0) {
        targetName->setText(tr("no image layer"));
        return;
    }
    std::vector<osg::ref_ptr<osgEarth::ImageLayer>> layers;
    map->getLayers(layers);
    targetName->setText(QString::fromStdString(layers[index]->getName()));
}

void ColorFiltersDlg::initImage3d()
{
    if (!imageLayersProperty) {
        return;
    }
    const osgEarth::Config filters = getCurrentConfig(imageLayersProperty->getMap3d(), "map_2d").child("color_filters");
    // A layer without stored filters leaves the controls at their present positions.
    if (!filters.empty()) {
        resetVal2d3d(filters);
    }
}

void ColorFiltersDlg::initImage2d()
{
    if (!imageLayersProperty) {
        return;
    }
    const osgEarth::Config filters = getCurrentConfig(imageLayersProperty->getMap2d(), "map_3d").child("color_filters");
    if (!filters.empty()) {
        resetVal2d3d(filters);
    }
}

void ColorFiltersDlg::resetVal2d3d(const osgEarth::Config& filters)
{
    // Moving the sliders below fires their signals; the flag keeps the loaded values from being
    // written straight back.
    Loading guard(loading);
    for (size_t i = 0; i < channels().size(); ++i) {
        const Channel& c = channels()[i];
        const osgEarth::Config& filter = filters.child(filterKey(c.filter).toStdString());
        int position = c.start;
        // A channel absent from the config goes to its start position, and text that is no number
        // goes to 0. Rounding matters: 0.3 / 0.1 comes out just below 3, and truncation would give
        // 2. Positions beyond the range are clamped by the slider.
        if (filter.hasChild(c.name)) {
            bool ok = false;
            const double value = QString::fromStdString(filter.value(c.name)).toDouble(&ok);
            position = ok ? static_cast<int>(std::lround(value / c.factor)) : 0;
        }
        sliders[i]->setValue(position);
    }
    const osgEarth::Config& glsl = filters.child("glsl");
    glslNameEdit->setText(QString::fromStdString(glsl.value("name")));
    glslFunctionEdit->setText(QString::fromStdString(glsl.value("function")));
    // The stored type is read back too, so a vertex function shows as one.
    glslTypeBox->setCurrentText(glsl.value("type") == "vertex" ? "vertex" : "fragment");
    // The shader code is the text of the glsl element itself, not a child like the other fields.
    glslCodeEdit->setPlainText(QString::fromStdString(glsl.value()));
}

void ColorFiltersDlg::setColorFiltersVal(const QVariant& value, QString path)
{
    // Every write from the dialog passes here, so this one test covers all controls during a load.
    if (!imageLayersProperty || loading) {
        return;
    }
    if (is2d3dBox->currentText() == "map_2d") {
        setColorFiltersVal(imageLayersProperty->getMap2d(), "map_3d", path, value);
    } else {
        setColorFiltersVal(imageLayersProperty->getMap3d(), "map_2d", path, value);
    }
    // The target is looked up anew for every write.
    showTarget();
}

void ColorFiltersDlg::setColorFiltersVal(osg::ref_ptr<osgEarth::Map> map, const std::string& excluded, QString path,
                                         const QVariant& value)
{
    const int index = targetIndex(map.get(), excluded);
    if (index < 0) {
        return;
    }
    // The panel must be switched to the target layer before its rows are fetched, because the
    // row's key ends in that layer's index, such as "...+b@2".
    imageLayersProperty->setLayIndex(index);
    imageLayersProperty->setImageLayer();
    const QString key = path + QString::number(index);
    qCDebug(lcEdit) << key;
    const QMap<QString, QtVariantProperty*> properties = imageLayersProperty->getQtVariantPropertys();
    auto it = properties.find(key);
    // Without a row for the key the value is dropped silently.
    if (it == properties.end() || !it.value()) {
        return;
    }
    QtVariantProperty* property = it.value();
    if (property->propertyType() == QtVariantPropertyManager::enumTypeId()) {
        // A choice row holds the index of its text.
        const int choice = property->attributeValue("enumNames").toStringList().indexOf(value.toString());
        // A text that is not among the choices gives -1 and leaves the row unchanged.
        if (choice >= 0) {
            property->setValue(choice);
        }
        return;
    }
    property->setValue(value);
}

void ColorFiltersDlg::onChannelMoved(int channel, int position)
{
    // Turns the position into the real value: position 15 with factor 0.1 is written as 1.5.
    setColorFiltersVal(position * channels()[channel].factor, channelPath(channel));
}

void ColorFiltersDlg::onChannelLabel(int channel, int position)
{
    const double factor = channels()[channel].factor;
    // Shows as many decimals as one slider step needs: two for a factor of 0.01, one for 0.1.
    labels[channel]->setText(QString::number(position * factor, 'f', factor < 0.05 ? 2 : 1));
}

void ColorFiltersDlg::setSliderVal()
{
    for (size_t i = 0; i < channels().size(); ++i) {
        // Sends only the shown filter's values, whether or not the sliders moved. For glsl no
        // channel matches and nothing is sent.
        if (channels()[i].filter == filterType) {
            onChannelMoved(static_cast<int>(i), sliders[i]->value());
        }
    }
}

void ColorFiltersDlg::on_editTextName()
{
    setColorFiltersVal(glslNameEdit->text(), "image+color_filters+glsl+name@");
}

void ColorFiltersDlg::on_editTextFunction()
{
    setColorFiltersVal(glslFunctionEdit->text(), "image+color_filters+glsl+function@");
}

void ColorFiltersDlg::on_comBoxTypeCurrentIndexChanged(const QString& text)
{
    setColorFiltersVal(text, "image+color_filters+glsl+type@");
}

void ColorFiltersDlg::on_submit()
{
    setColorFiltersVal(glslCodeEdit->toPlainText(), "image+color_filters+glsl+code_segment@");
}

void ColorFiltersDlg::on_comBoxIs2d3dCurrentIndexChanged(int index)
{
    // The target's name is refreshed first, because loading values does not do it.
    showTarget();
    // The combined entry loads nothing but resets the controls, and the resulting writes go to the
    // 3D map's layer. The other two load the chosen map's stored values.
    if (index == 0) {
        on_reset();
    } else if (index == 1) {
        initImage2d();
    } else if (index == 2) {
        initImage3d();
    }
}

void ColorFiltersDlg::on_reset()
{
    for (size_t i = 0; i < channels().size(); ++i) {
        // A slider signals only when its position changes, so one already at its start writes
        // nothing. Sliders of other filters are not connected and reset silently.
        sliders[i]->setValue(channels()[i].start);
    }
    if (filterType != 6) {
        return;
    }
    glslNameEdit->clear();
    glslFunctionEdit->clear();
    glslTypeBox->setCurrentText("fragment");
    // Clearing a line edit in code does not emit editingFinished, so the writes are triggered by
    // hand. The type box needs no such call, as it signals its own change.
    on_editTextName();
    glslCodeEdit->clear();
    on_editTextFunction();
    on_submit();
}

void ColorFiltersDlg::on_ok()
{
    // Slider values were already written as they moved, so closing has nothing to save. Shader
    // code that was not submitted is not applied.
    accept();
}
