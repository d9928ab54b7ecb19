// Registers the video stream reader with osgDB while the plug-in is loaded.
#include "ReaderWriterVLC.h"

#include <osgDB/Registry>

REGISTER_OSGPLUGIN(vlc, ReaderWriterVLC)
