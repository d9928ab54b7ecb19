/*
 * Edits a style as one text value per key, shown as rows of a property browser. The style arrives
 * as "key:value;" text, is split into initialValues, and gives each symbol a group with a flag
 * property and a row for each of its keys found in the text. Later changes enter through
 * valueChanged: a flag change adds or removes a row, a row change rewrites its text in
 * currentValues. The results are built from that map and not from the rows, so the two must be
 * kept in step.
 */
#include "stylesPropert.h"

#include "ui_stylesPropert.h"

#include "PublicProperty.h"
#include "StylesPropertMaps.h"
#include "UserDefineClass.h"
#include "qtpropertybrowser.h"
#include "qttreepropertybrowser.h"
#include "qtvariantproperty.h"

#include <QColor>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>
#include <set>

using osgEarth::Config;

namespace {

// These ids are compared with the type column of the symbol tables, beside the enum and file path
// ids that QtVariantPropertyManager supplies, so they must agree with the numbers in the tables.
const int boolType = 1;
const int intType = 2;
const int doubleType = 6;
const int stringType = 10;
const int colourType = 67;

// The symbol a key belongs to: the part before its first "-".
QString symbolOf(const QString& key)
{
    // "a-b-c" gives "a"; a key without "-" comes back whole.
    return key.section(QLatin1Char('-'), 0, 0);
}

// A double written so that it reads back as the same number.
QString doubleText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Puts alpha last, as "#rrggbbaa", while QColor's own form has it first: red with alpha 128 gives
// "#ff000080". addStylesStyle takes the text apart in the same order.
QString colourText(const QColor& colour)
{
    return colour.name(QColor::HexRgb).toLower() + QString::asprintf("%02x", colour.alpha());
}

} // namespace

stylesPropert::stylesPropert(Config input, QWidget* parent)
    : BaseDialog(parent), ui(new Ui::stylesPropert), element(input), variantManager(nullptr), loading(false)
{
    // The symbol list and its tables have to be filled before initStylesPropert, which looks up
    // groups, flags and rows in them.
    const PropertyMaps list = StylesPropertMaps::initSymbolPropertyMaps(QStringLiteral("style"), true);
    symbols = UserDefineClass::getQPropertList(QStringLiteral("style"), list);
    for (const QString& symbol : symbols) {
        symbolTables.insert(symbol, StylesPropertMaps::getSymbolPropertyMaps(symbol, false));
    }
    for (const Config& child : element.children()) {
        styleText += QString::fromStdString(child.key()) + QLatin1Char(':') + QString::fromStdString(child.value()) +
                     QLatin1Char(';');
    }
    initStylesPropert();
}

stylesPropert::stylesPropert(QString text, QWidget* parent)
    : BaseDialog(parent), ui(new Ui::stylesPropert), styleText(text), variantManager(nullptr), loading(false)
{
    initStylesPropert();
}

stylesPropert::~stylesPropert()
{
    // The browser goes before the manager whose properties it shows.
    delete ui->propertyBrowser;
    ui->propertyBrowser = nullptr;
    delete variantManager;
    delete ui;
}

// The form holds, top to bottom, the title, the property browser (a fixed
// 600 x 768) and the "submit" and "cancel" buttons, which stay in sight
// below the rows when the dialog has to scroll them.
void stylesPropert::initStylesPropert()
{
    ui->setupUi(this);
    addTitleRow(tr("edit style"), ui->verticalLayout_title, 0, 0);
    titleLayout->setContentsMargins(5, 5, 5, 5);
    variantManager = new QtVariantPropertyManager(this);
    connect(variantManager, &QtVariantPropertyManager::valueChanged, this, &stylesPropert::valueChanged);
    auto* factory = new QtVariantEditorFactory(this);
    ui->propertyBrowser->setFactoryForManager(variantManager, factory);
    // On a screen lower than the browser the rows scroll, not the buttons.
    setButtonRow(ui->horizontalLayout_buttons);
    connect(ui->cancel, &QPushButton::clicked, this, &stylesPropert::on_cancel);
    connect(ui->submit, &QPushButton::clicked, this, &stylesPropert::on_submit);
    initStylesList();
}

void stylesPropert::initStrStylesValue()
{
    // Text without a ";" has no finished entry, so no key is recorded.
    if (!styleText.contains(QLatin1Char(';'))) {
        return;
    }
    textKeys.clear();
    // Quotes are stripped here and put back around file paths when the value is stored, so a path
    // does not gain another pair with each edit.
    styleText.remove(QLatin1Char('"'));
    const QStringList pieces = styleText.split(QLatin1Char(';'));
    // The piece after the last ";" is left out: "a:1;b:2;" splits into "a:1", "b:2" and an empty
    // piece, and the loop takes the first two.
    for (int i = 0; i + 1 < pieces.size(); ++i) {
        const QString& piece = pieces[i];
        const int colon = piece.indexOf(QLatin1Char(':'));
        const QString key = colon < 0 ? piece : piece.left(colon);
        // A repeated key is listed twice, which does no harm to the lookups, and keeps its last
        // value. A piece without ":" is a key with an empty value.
        textKeys.append(key);
        // Everything after the first ":" is the value, so addresses with a
        // scheme and a port keep their colons.
        initialValues.insert(key, colon < 0 ? QString() : piece.mid(colon + 1));
    }
}

void stylesPropert::initStylesList()
{
    initStrStylesValue();
    for (const QString& symbol : symbols) {
        setStylesAllPropert(symbol, symbol + QStringLiteral("Symbol"), QStringLiteral("show-") + symbol,
                            symbolTables.value(symbol));
    }
    QtProperty* styles = PublicProperty::setPropertyName(QStringLiteral("styles"), variantManager);
    // groupOrder numbers the symbols from 0, so walking it keeps the order of the symbol list;
    // symbolGroups would give them sorted by name.
    for (auto it = groupOrder.constBegin(); it != groupOrder.constEnd(); ++it) {
        styles->addSubProperty(symbolGroups.value(it.value()));
    }
    setExpanded(ui->propertyBrowser->addProperty(styles), false, 0);
}

void stylesPropert::setStylesAllPropert(QString symbol, QString groupKey, QString flagId, PropertyMaps table)
{
    groupOrder.insert(groupOrder.size(), symbol);
    // The group must exist before getStyleListVal runs, because that call creates the rows and
    // hangs them in their group.
    symbolGroups.insert(symbol, PublicProperty::setPropertyName(groupKey, variantManager));
    const QStringList rows = UserDefineClass::getQPropertList(symbol, table);
    const int mask = getStyleListVal(rows);
    QtVariantProperty* flag = PublicProperty::setPropertyName(
        QStringLiteral("propertylist"), QtVariantPropertyManager::flagTypeId(), variantManager, -1);
    QStringList names;
    for (const QString& row : rows) {
        names << PublicProperty::getTranslateString(row);
    }
    // The mask only restates what the text holds, so setting it must not be handled as ticks by
    // the user.
    loading = true;
    // The names go in before the mask: the manager resets the value when the names change and
    // refuses bits that have no name.
    flag->setAttribute(QStringLiteral("flagNames"), names);
    flag->setValue(mask);
    loading = false;
    addProperty(flag, flagId);
    QtProperty* group = symbolGroups.value(symbol);
    // Inserting after null puts the flag first, ahead of the rows already added to the group.
    group->insertSubProperty(flag, nullptr);
    // The mask getIndex compares the next flag change with.
    flagValues.insert(flagId, mask);
}

// Builds the rows of the keys present in the text as a side effect and returns the mask of those
// keys. With rows a, b and c and a text that names a and c, bits 0 and 2 are set and the result is
// 5.
int stylesPropert::getStyleListVal(QStringList rows)
{
    int mask = 0;
    for (int i = 0; i < rows.size(); ++i) {
        if (!textKeys.contains(rows[i])) {
            continue;
        }
        for (const QString& symbol : symbols) {
            addStylesAllPropert(symbol, rows[i], symbolTables.value(symbol));
        }
        mask |= 1 << (i % 32);
    }
    return mask;
}

void stylesPropert::addStylesAllPropert(QString symbol, QString key, PropertyMaps table)
{
    for (const keyPropert& row : table.value(symbol)) {
        addStylesStyle(row.name, key, row.type, row.options, row.defaultText);
    }
}

// Creates the row for a key, with the editor limits from its table entry, and records its starting
// text in currentValues. The caller passes each entry of the table, so entries with another name
// are turned away here.
void stylesPropert::addStylesStyle(QString rowName, QString key, int type, QStringList options, QString defaultText)
{
    if (rowName != key) {
        return;
    }
    QtVariantProperty* item = PublicProperty::setPropertyName(key, type, variantManager, -1);
    shownRows.insert(key, item);
    // Edits do not touch initialValues, so a row that is unticked and ticked again returns to the
    // value the dialog was opened with, not to its last edit.
    QString v = initialValues.contains(key) ? initialValues.value(key) : defaultText;
    currentValues.insert(key, v);
    loading = true;
    if (type == QtVariantPropertyManager::enumTypeId()) {
        item->setAttribute(QStringLiteral("enumNames"), options);
        // A value missing from the options selects the first one, and the stored text below
        // follows it, even if the user never touches the row.
        const int index = qMax(0, options.indexOf(v));
        item->setValue(index);
        currentValues.insert(key, options.value(index));
    } else if (type == doubleType) {
        // The options of a number are minimum, maximum, step and, for doubles, decimals; "-" or an
        // empty entry leaves a bound open. "0", "-", "0.5", "2" means from 0 up, without a
        // maximum, in steps of 0.5 with two decimals.
        if (options.value(0) != QLatin1String("-") && !options.value(0).isEmpty()) {
            item->setAttribute(QStringLiteral("minimum"), options.value(0).toDouble());
        }
        if (options.value(1) != QLatin1String("-") && !options.value(1).isEmpty()) {
            item->setAttribute(QStringLiteral("maximum"), options.value(1).toDouble());
        }
        item->setAttribute(QStringLiteral("singleStep"), options.value(2).toDouble());
        item->setAttribute(QStringLiteral("decimals"), options.value(3).toInt());
        item->setValue(v.toDouble());
        // An untouched value keeps its text ("1234.5", "3.0px").
    } else if (type == intType) {
        if (options.value(0) != QLatin1String("-") && !options.value(0).isEmpty()) {
            item->setAttribute(QStringLiteral("minimum"), options.value(0).toInt());
        }
        if (options.value(1) != QLatin1String("-") && !options.value(1).isEmpty()) {
            item->setAttribute(QStringLiteral("maximum"), options.value(1).toInt());
        }
        item->setAttribute(QStringLiteral("singleStep"), options.value(2).toInt());
        // Unlike a double, an integer has its text rewritten from the parsed number: "007" is
        // stored as "7", and text that is no integer as "0".
        const int n = v.isEmpty() ? 0 : v.toInt();
        item->setValue(n);
        currentValues.insert(key, QString::number(n));
    } else if (type == colourType) {
        if (v.isEmpty()) {
            v = QStringLiteral("#50ff6a96");
            currentValues.insert(key, v);
        }
        // The first seven characters are the colour and the next two its alpha in hex. The default
        // above splits into "#50ff6a" and "96", which is alpha 150; without the last two digits
        // the colour stays opaque.
        QColor colour(v.left(7));
        const QString alpha = v.mid(7, 2);
        if (!alpha.isEmpty()) {
            colour.setAlpha(alpha.toInt(nullptr, 16));
        }
        item->setValue(colour);
    } else if (type == QtVariantPropertyManager::filePathTypeId()) {
        QStringList patterns;
        for (const QString& ext : options) {
            patterns << QStringLiteral("*.") + ext;
        }
        // Options "png" and "jpg" give "*.png;;*.jpg", two separate choices in the file dialog; no
        // options give "*.*".
        item->setAttribute(QStringLiteral("filter"),
                           patterns.isEmpty() ? QStringLiteral("*.*") : patterns.join(QStringLiteral(";;")));
        item->setValue(v);
        // The row shows the bare path, while the stored text carries the quotes.
        currentValues.insert(key, QLatin1Char('"') + v + QLatin1Char('"'));
    } else if (type == stringType) {
        item->setValue(v);
    } else if (type == boolType) {
        // Only the exact text "true" ticks the box; other text shows as false but stays stored
        // until the row is edited.
        item->setValue(v == QLatin1String("true"));
    }
    loading = false;
    addProperty(item, key);
    if (QtProperty* group = symbolGroups.value(symbolOf(key))) {
        group->addSubProperty(item);
    }
}

void stylesPropert::addProperty(QtProperty* property, const QString& id)
{
    propertyToId.insert(property, id);
    idToProperty.insert(id, property);
    // An id stays in the list after its row is removed, so ticking the key again must not add it
    // twice.
    if (!idList.contains(id)) {
        idList.append(id);
    }
}

void stylesPropert::valueChanged(QtProperty* property, const QVariant& value)
{
    if (loading || !propertyToId.contains(property)) {
        return;
    }
    const QString id = propertyToId.value(property);
    if (idList.contains(id)) {
        editStylesList(id, value);
        qDebug() << id << " = " << value.toString();
    }
}

void stylesPropert::editStylesList(QString id, const QVariant& value)
{
    if (!id.contains(QLatin1String("show-"))) {
        // An id without the "show-" prefix is the key of a row; the first symbol whose table lists
        // it handles the edit.
        for (const QString& symbol : symbols) {
            const PropertyMaps table = symbolTables.value(symbol);
            if (UserDefineClass::getQPropertList(symbol, table).contains(id)) {
                editStylesAllPropert(symbol, id, value, table);
                return;
            }
        }
        return;
    }
    // Undoes the id built in initStylesList: "show-line" gives "line".
    const QString symbol = id.section(QLatin1Char('-'), -1);
    const PropertyMaps table = symbolTables.value(symbol);
    const QStringList rows = UserDefineClass::getQPropertList(symbol, table);
    int bit = 0;
    const int d = getIndex(bit, id, value);
    if (bit < 0 || bit >= rows.size()) {
        return;
    }
    // A mask that grew means its flag was ticked, one that shrank that it was cleared.
    if (d <= 0) {
        removeStylesStyle(rows[bit]);
    } else {
        addStylesAllPropert(symbol, rows[bit], table);
    }
}

void stylesPropert::editStylesAllPropert(QString symbol, QString key, const QVariant& value, PropertyMaps table)
{
    for (const keyPropert& row : table.value(symbol)) {
        editStylesStyle(row.name, key, row.type, row.options, value);
    }
}

void stylesPropert::editStylesStyle(QString rowName, QString key, int type, QStringList options, const QVariant& value)
{
    if (rowName != key) {
        return;
    }
    if (type == QtVariantPropertyManager::enumTypeId()) {
        // The editor reports the index of an option, but the style stores its text.
        currentValues.insert(key, options.value(value.toInt()));
    } else if (type == colourType) {
        currentValues.insert(key, colourText(value.value<QColor>()));
    } else if (type == QtVariantPropertyManager::filePathTypeId()) {
        currentValues.insert(key, QLatin1Char('"') + value.toString() + QLatin1Char('"'));
    } else if (type == doubleType) {
        currentValues.insert(key, doubleText(value.toDouble()));
    } else {
        // A bool arrives here as "true" or "false", the spelling addStylesStyle tests for.
        currentValues.insert(key, value.toString());
    }
}

// Finds the flag that changed from the difference between the new mask and the last one. From 5 to
// 13 the difference is 8, which takes four shifts to reach zero, so bit is 3; from 13 to 9 it is
// -4 and bit is 2. This relies on one flag changing per call, since several at once would still
// yield a single bit. The sign of the returned difference tells ticked from cleared.
int stylesPropert::getIndex(int& bit, QString flagId, const QVariant& value)
{
    bool ok = false;
    int n = value.toInt(&ok);
    if (!ok) {
        n = 0;
    }
    const int old = flagValues.value(flagId);
    // Stored on each call, so the next difference starts from this mask.
    flagValues.insert(flagId, n);
    const int d = n - old;
    unsigned magnitude = unsigned(d < 0 ? -d : d);
    int shifts = 0;
    while (magnitude) {
        magnitude >>= 1;
        ++shifts;
    }
    bit = shifts > 0 ? shifts - 1 : 0;
    return d;
}

void stylesPropert::removeStylesStyle(QString key)
{
    QtVariantProperty* item = shownRows.value(key);
    if (!item) {
        return;
    }
    if (QtProperty* group = symbolGroups.value(symbolOf(key))) {
        group->removeSubProperty(item);
    }
    // The maps hold plain pointers, so the row is taken out of them before it is deleted; a late
    // signal for it then finds no id.
    propertyToId.remove(item);
    shownRows.remove(key);
    currentValues.remove(key);
    delete item;
}

void stylesPropert::setExpanded(QtBrowserItem* item, bool expanded, int depth)
{
    if (!item) {
        return;
    }
    // The root and the symbol groups are opened whatever the argument says; only deeper items
    // follow it.
    ui->propertyBrowser->setExpanded(item, depth < 2 ? true : expanded);
    for (QtBrowserItem* child : item->children()) {
        setExpanded(child, expanded, depth + 1);
    }
}

QtTreePropertyBrowser* stylesPropert::browser() const
{
    return ui->propertyBrowser;
}

QtVariantProperty* stylesPropert::flagProperty(const QString& symbol) const
{
    // The cast also turns an unknown symbol's null into a null result.
    return dynamic_cast<QtVariantProperty*>(idToProperty.value(QStringLiteral("show-") + symbol));
}

bool stylesPropert::knownKey(const QString& key) const
{
    for (auto it = symbolTables.constBegin(); it != symbolTables.constEnd(); ++it) {
        if (UserDefineClass::getQPropertList(it.key(), it.value()).contains(key)) {
            return true;
        }
    }
    return false;
}

bool stylesPropert::editStyle(Config& element)
{
    stylesPropert editor(element, nullptr);
    // 1 is the result of accept(). With other results the caller's element stays as it was, since
    // the editor works on a copy.
    if (editor.exec() != 1) {
        return false;
    }
    element = editor.getStylesConfig();
    return true;
}

Config stylesPropert::getStylesConfig()
{
    Config out(element.key());
    out.add("name", element.value("name"));
    // A copy, so that the keys passed through below do not become part of the edited values.
    QMap<QString, QString> values = currentValues;
    // Keys no table knows are passed through as they came.
    for (auto it = initialValues.constBegin(); it != initialValues.constEnd(); ++it) {
        // "name" has been written already and "type" is dropped. A key that a table knows but
        // currentValues lacks was unticked, so it must not come back from the initial text.
        if (it.key() != QLatin1String("name") && it.key() != QLatin1String("type") && !knownKey(it.key())) {
            values.insert(it.key(), it.value());
        }
    }
    // Edited and passed-through keys share one map, so they come out in a single ascending order
    // by key.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        out.add(it.key().toStdString(), it.value().toStdString());
    }
    return out;
}

// Gives the shown rows alone, as "{a:1;b:2;}" in ascending key order; the name and the keys no
// table knows are not in it.
QString stylesPropert::getStylesStyle()
{
    QString out = QStringLiteral("{");
    for (auto it = currentValues.constBegin(); it != currentValues.constEnd(); ++it) {
        out += it.key() + QLatin1Char(':') + it.value() + QLatin1Char(';');
    }
    return out + QLatin1Char('}');
}

void stylesPropert::on_submit()
{
    // Nothing is left to collect here, because each edit has already been written to
    // currentValues.
    accept();
}

void stylesPropert::on_cancel()
{
    close();
}
