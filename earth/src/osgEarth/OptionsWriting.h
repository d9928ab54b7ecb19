#pragma once
// The engine's sources include the option writers by this name; they are
// public (<osgEarth/OptionsWriting>) so driver option headers work outside
// the engine too.
#include <osgEarth/OptionsWriting>
