/*
 * Collects the choices for an outside simulator run and turns them into a command line. On
 * construction the airport tree is filled from country, province and airport files, and the
 * aircraft tree from the subfolders of the data folder. A click in a tree changes the choice only
 * when the row's whatsThis text is a known airport code or aircraft name. Start passes the choices
 * to a process-wide launcher and closes the dialog and the main window only after the launcher
 * reports success.
 */
#include "StartFgDialog.h"

#include "PluginData.h"
#include "ZRStringUtil.h"
#include "ui_StartFgDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QTextStream>

namespace {
bool startDetached(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments);
}

// One launcher is shared by all dialogs of the process. Being a local static, it is set to the
// real start on first use and needs no start-up order.
StartFgDialog::Launcher& launcher()
{
    static StartFgDialog::Launcher l = startDetached;
    return l;
}

// QSettings cannot be copied; returning the temporary relies on C++17 building it directly in the
// caller. The application name takes the organization's place and "path" the application's, so
// every read and write must come through here to reach the same store.
QSettings settings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::applicationName(),
                     QStringLiteral("path"));
}

// The lines of a UTF-8 text file, blank ones skipped.
QStringList readLines(const QString& path)
{
    QStringList lines;
    QFile file(path);
    // A file that cannot be opened counts as empty, so the callers just add no rows.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return lines;
    }
    QTextStream in(&file);
    // Without this, Qt 5 would decode the text with the system locale's codec.
    in.setCodec("UTF-8");
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (!line.isEmpty()) {
            lines << line;
        }
    }
    return lines;
}
} // namespace

StartFgDialog::StartFgDialog(QString earth, QWidget* parent)
    : BaseDialog(parent), ui(new Ui::StartFgDialog), earthFile(earth), airport("ZBAA"), aircraft("f16")
{
    ui->setupUi(this);
    addTitleRow(tr("start zrfg"), ui->verticalLayout, 10, 5);
    // Keeps the part after the last "/", or the whole name if there is none. It must be set before
    // initStartFgDialog, which builds the airport folder's name from it.
    language = ZRStringUtil::getLanguageName().section('/', -1);
    initStartFgDialog();
}

StartFgDialog::~StartFgDialog()
{
    delete ui;
}

void StartFgDialog::setLauncher(Launcher l)
{
    launcher() = l ? std::move(l) : Launcher(startDetached);
}

void StartFgDialog::initStartFgDialog()
{
    {
        // Unblocked, setText would call on_dataPathLineEdit_textChanged, which writes the value
        // straight back to the settings and reads the aircraft list an extra time.
        const QSignalBlocker blocker(ui->dataPathLineEdit);
        ui->dataPathLineEdit->setText(settings().value("dataPath", "../fgdata").toString());
    }
    ui->earthPathLineEdit->setText(earthFile);
    readAirportList();
    readAircraftTypeList();
}

void StartFgDialog::readAirportList()
{
    ui->airportTreeWidget->clear();
    const QString base = QCoreApplication::applicationDirPath() + "/../data/system/flightgear/Airport_";
    airportFolder = base + language;
    // The country list decides whether a language is available; without it the whole tree comes
    // from the "en" folder.
    if (!QFile::exists(airportFolder + "/country.txt")) {
        airportFolder = base + "en";
    }
    for (const QString& country : readLines(airportFolder + "/country.txt")) {
        auto* item = new QTreeWidgetItem(ui->airportTreeWidget, QStringList(country));
        item->setWhatsThis(0, country);
        addProvince(item, country);
    }
}

// Each file in the country's folder is one province, named by the text before the first dot. A
// country without a folder stays as a row without children.
void StartFgDialog::addProvince(QTreeWidgetItem* country, QString name)
{
    const QDir folder(airportFolder + "/" + name);
    if (!folder.exists()) {
        return;
    }
    for (const QFileInfo& file : folder.entryInfoList(QDir::Files, QDir::Name)) {
        const QString province = file.fileName().section('.', 0, 0);
        auto* item = new QTreeWidgetItem(country, QStringList(province));
        item->setWhatsThis(0, province);
        addAirport(item, file.filePath());
    }
}

StartFgDialog::AirportLine StartFgDialog::parseAirportLine(const QString& line)
{
    // "Capital=ZBAA@01 19@x" gives the name "Capital", the code "ZBAA" and the runways "01 19";
    // whatever follows the second "@" is dropped.
    const int at = line.indexOf('@');
    const QString entry = at < 0 ? line : line.left(at);
    // The runways stand between the first "@" and the next.
    return {entry.section('=', 0, 0), entry.section('=', -1), at < 0 ? QString() : line.mid(at + 1).section('@', 0, 0)};
}

void StartFgDialog::addAirport(QTreeWidgetItem* province, QString path)
{
    for (const QString& line : readLines(path)) {
        const AirportLine a = parseAirportLine(line);
        auto* item = new QTreeWidgetItem(province, QStringList(a.name));
        item->setWhatsThis(0, a.code);
        airportCodes << a.code;
        // If a code occurs twice, both rows stay in the tree but the later line's runways replace
        // the earlier ones.
        runways[a.code] = a.runways;
    }
}

void StartFgDialog::addRunway()
{
    ui->runwayComboBox->clear();
    // An airport without runways still yields one empty entry, because empty parts are kept;
    // startArguments then sees an empty runway text.
    ui->runwayComboBox->addItems(runways.value(airport).split(' ', Qt::KeepEmptyParts));
}

void StartFgDialog::readAircraftTypeList()
{
    ui->aircraftTypeTreeWidget->clear();
    const QDir folder(ui->dataPathLineEdit->text() + "/Aircraft");
    if (!folder.exists()) {
        return;
    }
    const QStringList skipped = {".", "..", "Generic", "Instruments", "Instruments-3d"};
    for (const QString& name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (skipped.contains(name)) {
            continue;
        }
        auto* item = new QTreeWidgetItem(ui->aircraftTypeTreeWidget, QStringList(name));
        item->setWhatsThis(0, name);
        aircraftNames << name;
    }
}

void StartFgDialog::on_airportTreeWidget_itemClicked(QTreeWidgetItem* item, int column)
{
    // Country and province rows carry their names instead of a code, so clicking one normally
    // leaves the chosen airport and its runways alone.
    if (item && airportCodes.contains(item->whatsThis(column))) {
        airport = item->whatsThis(column);
        addRunway();
    }
}

void StartFgDialog::on_aircraftTypeTreeWidget_itemClicked(QTreeWidgetItem* item, int column)
{
    if (item && aircraftNames.contains(item->whatsThis(column))) {
        aircraft = item->whatsThis(column);
    }
}

void StartFgDialog::on_dataPathLineEdit_textChanged(const QString& text)
{
    // Runs on every change of the text, so a path being typed is saved and its folder read at each
    // keystroke.
    settings().setValue("dataPath", text);
    readAircraftTypeList();
}

void StartFgDialog::on_choosePushButton_clicked()
{
    const QString dir = QFileDialog::getExistingDirectory(this, tr("Choose Directory"),
                                                          QCoreApplication::applicationDirPath() + "/../fgdata",
                                                          QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (dir.isEmpty()) {
        return;
    }
    {
        // The slot's two steps are done by hand below, so they run once, and also when the chosen
        // folder equals the present text, for which no textChanged would be sent.
        const QSignalBlocker blocker(ui->dataPathLineEdit);
        ui->dataPathLineEdit->setText(dir);
    }
    settings().setValue("dataPath", dir);
    readAircraftTypeList();
}

void StartFgDialog::on_openPushButton_clicked()
{
    const QString file = QFileDialog::getOpenFileName(this, tr("Choose Earth File"),
                                                      QCoreApplication::applicationDirPath() + "/../data", "*.earth");
    if (!file.isEmpty()) {
        ui->earthPathLineEdit->setText(file);
        settings().setValue("earthPath", file);
    }
}

QString StartFgDialog::startProgram() const
{
    return QCoreApplication::applicationDirPath() + "/" + "zrfg";
}

QStringList StartFgDialog::startArguments() const
{
    const QString data = ui->dataPathLineEdit->text();
    const QString runway = ui->runwayComboBox->currentText();
    // The list has seven entries in every case: without a runway the fifth is an empty argument
    // and is not left out. The data folder serves as both root and scenery.
    return {"--fg-root=" + data,
            "--fg-scenery=" + data,
            "--aircraft=" + aircraft,
            "--airport=" + airport,
            runway.isEmpty() ? QString("") : "--runway=" + runway,
            "--earthfile",
            ui->earthPathLineEdit->text()};
}

void StartFgDialog::on_startPushButton_clicked()
{
    if (airport.isEmpty() || aircraft.isEmpty()) {
        QMessageBox::warning(this, tr("Warning"), tr("Please select an airport and a plane!"), QMessageBox::Ok);
        return;
    }
    const QString program = startProgram();
    // The launcher runs before anything is closed, so after a failed start the dialog is still
    // open with its choices.
    if (!launcher()(program, startArguments())) {
        QMessageBox::warning(
            this, tr("Warning"),
            tr("The simulator start program %1 could not be started.").arg(QDir::toNativeSeparators(program)),
            QMessageBox::Ok);
        return;
    }
    // The simulator runs on its own; this program ends through its normal
    // close, where a changed document can still be saved.
    close();
    if (auto* window = PluginData::get<QMainWindow>(PluginData::MainWindow)) {
        // With no main window to close, the event loop is ended directly.
        window->close();
    } else {
        QCoreApplication::exit(0);
    }
}
