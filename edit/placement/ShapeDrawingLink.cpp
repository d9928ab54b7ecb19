/*
 * Defines the interface's virtual destructor out of line, with default behaviour.
 */
#include "ShapeDrawingLink.h"

ShapeDrawingLink::~ShapeDrawingLink() = default;
