// Registers the IFC reader/writer with osgDB while the plug-in is loaded.
#include "ReaderWriterIFC.h"

#include <osgDB/Registry>

REGISTER_OSGPLUGIN(ifc, ReaderWriterIFC)
