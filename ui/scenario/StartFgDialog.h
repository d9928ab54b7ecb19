#pragma once
// Starts the outside flight simulator on the current globe: the user picks
// the simulator's data folder, a map file, an airport from the system's
// airport lists, one of its runways and an aircraft; Start runs the start
// program "zrfg" of the program folder with these choices and, once it has
// started, ends this program through the main window's normal close.
#include "BaseDialog.h"

#include <QMap>
#include <QStringList>
#include <functional>

namespace Ui {
class StartFgDialog;
}
class QTreeWidgetItem;

class StartFgDialog : public BaseDialog
{
    Q_OBJECT
public:
    explicit StartFgDialog(QString earthFile, QWidget* parent = nullptr);
    ~StartFgDialog() override;

    // Starts a program detached with its arguments; true when it started.
    // Replaceable (tests record the command line instead); null restores
    // the real start.
    using Launcher = std::function<bool(const QString& program, const QStringList& arguments)>;
    static void setLauncher(Launcher launcher);
    // The start program and the seven arguments Start passes.
    QString startProgram() const;
    QStringList startArguments() const;

    // One line of a province file: name "=" code "@" runways separated by
    // single blanks. Without "=" the text is both name and code; the code
    // ends at the first "@".
    struct AirportLine
    {
        QString name;
        QString code;
        QString runways;
    };
    static AirportLine parseAirportLine(const QString& line);

    QString airportCode() const { return airport; }
    QString aircraftName() const { return aircraft; }

public slots:
    void on_airportTreeWidget_itemClicked(QTreeWidgetItem* item, int column);
    void on_aircraftTypeTreeWidget_itemClicked(QTreeWidgetItem* item, int column);
    void on_dataPathLineEdit_textChanged(const QString& text);
    void on_choosePushButton_clicked();
    void on_openPushButton_clicked();
    void on_startPushButton_clicked();

private:
    void initStartFgDialog();
    void readAirportList();
    void addProvince(QTreeWidgetItem* country, QString name);
    void addAirport(QTreeWidgetItem* province, QString path);
    void addRunway();
    void readAircraftTypeList();

    Ui::StartFgDialog* ui;
    QString earthFile;
    QString airport;
    QString aircraft;
    QString language;
    QString airportFolder; // the folder of the country list in use
    QStringList airportCodes;
    QStringList aircraftNames;
    QMap<QString, QString> runways;
};
