#pragma once
// Reads an update list. A missing, empty or malformed list reads as empty.
#include "UpdateEntry.h"

UpdateList readUpdateXml(const QString& path);
