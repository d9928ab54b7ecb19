#pragma once
// How a ribbon control looks when its group is shown at one of its sizes: the
// size of its picture and whether its label shows.
namespace Qtitan {

class RibbonControlSizeDefinition
{
public:
    enum GroupSize : int
    {
        GroupLarge = 0,
        GroupMedium = 1,
        GroupSmall = 2,
        GroupPopup = 3
    };
    enum ControlImageSize
    {
        ImageNone = 0,
        ImageLarge = 1,
        ImageSmall = 2
    };

    RibbonControlSizeDefinition();

    ControlImageSize imageSize() const { return m_imageSize; }
    void setImageSize(ControlImageSize size) { m_imageSize = size; }

    bool isLabelVisible() const { return m_labelVisible; }
    void setLabelVisible(bool visible) { m_labelVisible = visible; }

    // Pixel size of a picture of the given kind (0 for ImageNone).
    static int pixelSize(ControlImageSize size);

private:
    ControlImageSize m_imageSize;
    bool m_labelVisible;
};

} // namespace Qtitan
