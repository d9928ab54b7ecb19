#pragma once
// One place-search result: a name and its WGS-84 position in degrees.
#include <QList>
#include <QString>

struct SearchRegionResult
{
    QString name;
    double lon = 0.0;
    double lat = 0.0;
};

using SearchRegionResultList = QList<SearchRegionResult>;
