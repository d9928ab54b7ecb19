// The image layer panel's colour filter commands: each runs a colour filter
// editor for its filter on the top-most image layer. They sit beside the
// editor, which writes through the panel, so panels/ never includes analysis/.
#include "ImageLayersProperty.h"

#include "ColorFiltersDlg.h"
#include "PublicProperty.h"

namespace {
void runFilter(ImageLayersProperty* panel, int code)
{
    ColorFiltersDlg dialog(code, PublicProperty::getTranslateString(ColorFiltersDlg::filterKey(code)), panel);
    dialog.exec();
}
} // namespace

void ImageLayersProperty::on_brightnessContrast()
{
    runFilter(this, 0);
}
void ImageLayersProperty::on_chromaKey()
{
    runFilter(this, 1);
}
void ImageLayersProperty::on_cmyk()
{
    runFilter(this, 2);
}
void ImageLayersProperty::on_gamma()
{
    runFilter(this, 3);
}
void ImageLayersProperty::on_hsl()
{
    runFilter(this, 4);
}
void ImageLayersProperty::on_rgb()
{
    runFilter(this, 5);
}
void ImageLayersProperty::on_glsl()
{
    runFilter(this, 6);
}
