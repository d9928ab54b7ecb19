// Registers the Qt image reader with osgDB while the plug-in is loaded.
#include "ReaderWriterQIMG.h"

#include <osgDB/Registry>

REGISTER_OSGPLUGIN(svg, ReaderWriterQIMG)
