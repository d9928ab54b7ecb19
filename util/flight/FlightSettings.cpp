/*
 * Reads the settings file once into a plain value object; later changes to the file don't reach
 * it.
 */
#include "FlightSettings.h"

#include "ProgramFolder.h"

#include <QSettings>

QString FlightSettings::defaultPath()
{
    return ProgramFolder::path() + "/../data/system/Quorviafly.ini";
}

FlightSettings FlightSettings::read(const QString& path)
{
    FlightSettings s;
    QSettings ini(path.isEmpty() ? defaultPath() : path, QSettings::IniFormat);
    // Masking wraps an oversized number instead of rejecting it: 70000 becomes 4464. Text that is
    // no number gives 0.
    s.port = static_cast<quint16>(ini.value("IP/port", 0).toLongLong() & 0xffff);
    s.origin.lon = ini.value("SixDegreesofFreedom/orginLon", 0.0).toDouble();
    s.origin.lat = ini.value("SixDegreesofFreedom/orginLat", 0.0).toDouble();
    s.origin.alt = ini.value("SixDegreesofFreedom/orginHeight", 0.0).toDouble();
    s.origin.heading = ini.value("SixDegreesofFreedom/orginHeading", 0.0).toDouble();
    s.origin.pitch = ini.value("SixDegreesofFreedom/orginPitch", 0.0).toDouble();
    s.origin.roll = ini.value("SixDegreesofFreedom/orginRotate", 0.0).toDouble();
    s.rate = ini.value("SixDegreesofFreedom/rate", 0.0).toDouble();
    s.number = ini.value("Airplane/number", 0).toInt();
    // The value goes through toInt, so a word such as "true" counts as 0 and leaves the switch
    // off.
    s.billboard = ini.value("Airplane/billboard", 0).toInt() != 0;
    s.colorRibbon = ini.value("Airplane/colorRibbon", 0).toInt() != 0;
    // Stopping at the first empty entry keeps a model's list position equal to its key number.
    // With number0, number1 and number3 present, two models are read.
    for (int i = 0;; ++i) {
        const QString model = ini.value(QString("AirplaneList/number%1").arg(i)).toString();
        if (model.isEmpty()) {
            break;
        }
        s.models << model;
    }
    return s;
}
