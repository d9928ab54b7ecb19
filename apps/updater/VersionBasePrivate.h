#pragma once
// The document and the two elements an update list writer keeps.
#include "DPtrPrivate.h"

#include <QDomDocument>
#include <QDomElement>
#include <memory>

class VersionBase;

class VersionBasePrivate : public DPtrPrivate<VersionBase>
{
public:
    std::unique_ptr<QDomDocument> pDocument_;
    QDomElement update_;
    QDomElement files_;
};
