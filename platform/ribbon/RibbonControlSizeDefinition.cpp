/*
 * Starts a definition with a large picture and a visible label, and turns picture kinds into
 * pixels.
 */
#include "RibbonControlSizeDefinition.h"

namespace Qtitan {

RibbonControlSizeDefinition::RibbonControlSizeDefinition() : m_imageSize(ImageLarge), m_labelVisible(true) {}

int RibbonControlSizeDefinition::pixelSize(ControlImageSize size)
{
    switch (size) {
    case ImageLarge:
        return 32;
    case ImageSmall:
        return 16;
    default:
        return 0;
    }
}

} // namespace Qtitan
