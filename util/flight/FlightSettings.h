#pragma once
// The flight settings file "Quorviafly.ini" beside the data of the program:
// UDP port, origin pose, billboard and ribbon switches and the aircraft model
// list. Nothing here writes it; a missing file gives every default.
#include "FlightData.h"

#include <QString>
#include <QStringList>

class FlightSettings
{
public:
    quint16 port = 0;                         // "IP/port", its low 16 bits
    FlightData origin = FlightData::zeroed(); // the six "SixDegreesofFreedom/orgin..." keys
    double rate = 0.0;                        // "SixDegreesofFreedom/rate"
    int number = 0;                           // "Airplane/number"
    bool billboard = false;                   // "Airplane/billboard" non-zero
    bool colorRibbon = false;                 // "Airplane/colorRibbon" non-zero
    QStringList models;                       // "AirplaneList/number0", 1, ... up to the first gap

    // The program folder followed by "/../data/system/Quorviafly.ini".
    static QString defaultPath();

    // Reads the settings at path (defaultPath() when empty).
    static FlightSettings read(const QString& path = QString());
};
