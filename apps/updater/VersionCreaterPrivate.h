#pragma once
// The private part a VersionCreater creates: also the install root that
// paths are cut against.
#include "VersionBasePrivate.h"

#include <QString>

class VersionCreaterPrivate : public VersionBasePrivate
{
public:
    QString installRoot_; // without trailing "/"
};
