// ZRStringUtil: the translation tables. Each table offers the texts equal to
// one of its keys to the translator (context "ZRStringUtil"); the first equal
// key in table order wins. Other texts pass unchanged.
#include "ZRStringUtil.h"

#include <QCoreApplication>
#include <cstddef>

namespace {

// All table lookups below run through this one function. N is deduced from the array, so the loop
// knows the table's length without an end marker or a separate count. The parameter has to stay an
// array reference, since a plain pointer would lose that length. C++ has no array of zero
// elements, so a table needs at least one key before it can be used here.
template <std::size_t N>
QString translateBy(const char* const (&keys)[N], const QString& text)
{
    // The scan is linear and stops at the first fit, so a text outside the table costs a full
    // pass. In getBarTranslate this adds up over the tables, so it suits labels fetched when the
    // interface is built better than text renewed on every frame.
    for (const char* key : keys) {
        // The whole text must be equal, including case, spaces and punctuation: "Add data" fits a
        // key of kBarTranslate0, while "Add Data" is first found in kBarTranslate6. QLatin1String
        // reads one character per byte, so keys should stay plain ASCII; a UTF-8 key with wider
        // characters would not equal its own text.
        if (text == QLatin1String(key)) {
            // The lookup goes by the key, which is the source text in the translation file. With
            // no translator installed, or no entry for the key, tr hands back the key itself, so
            // the caller gets the words it passed in. Nothing is kept between calls: a translator
            // installed later affects the next call, but not strings that were fetched before.
            return ZRStringUtil::tr(key);
        }
    }
    // Unknown text is not an error. Words that are already translated and names typed by a user
    // come out as they went in, and this is what allows the tables to be chained.
    return text;
}

// QT_TRANSLATE_NOOP leaves the plain literal at run time. It is there so that lupdate can find the
// text, because tr(key) with a variable gives that tool nothing to extract. The context in the
// macro must stay ZRStringUtil, the class whose tr does the lookup, or the entry is filed where
// the lookup does not search; this holds for the other tables too. The ampersand in keys such as
// "Help(&H)" marks a shortcut letter in Qt and belongs to the key, so "Help" and "Help(&H)" need
// an entry each.
const char* const kBarTranslate0[] = {
    QT_TRANSLATE_NOOP("ZRStringUtil", "Project"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Online map"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Add data"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Download"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Graphics"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Plotting"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Color Adjust"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Elev shader"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Environment"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Measure Analysis"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Measuring"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Analysis"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Animation"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Window"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Help"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Draw Graphics"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "File Toolbar"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "File(&F)"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Tools Bar"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Tools(&T)"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "annotationToolbar"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Add Layer"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Add Layer(&A)"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Terrain Effect"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Terrain Effect(&E)"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Map Package"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Package(&P)"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "measureToolbar"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Language"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Language(&L)"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Full Screen"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Window(&W)"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Help(&H)"),
};

// Trailing dots are part of a key: "Save Project As..." is found, while "Save Project As" passes
// through. When a label in the interface is reworded, the key here and the source text in the
// translation file have to change with it. If one is forgotten, the label simply appears
// untranslated and no message tells of it.
const char* const kBarTranslate1[] = {
    QT_TRANSLATE_NOOP("ZRStringUtil", "New Project"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Open Project"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Save Project"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Save Project As..."),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Save Annotation as Shapefile"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Import kml"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Import VAPS_XT"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Add Image"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Add Elevation"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Add Vector"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Add FeatureModel"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Add FeatureSource"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Add Mask"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Add Model"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Building Edit"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Add ObliquePhotograph"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Add Position"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Add AnnoPath"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Add Particle"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Add Animation"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Camera Keyframe Animation"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Import Data"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Camera Path Animation"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Flight Simulation"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Read Flight File"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Scenario"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Set Package Area"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Clear Package Area"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Export"),
};

// The spelling of these keys is binding, as in "ArrawFine" or "curveCloseArea". The text passed
// in, the key and the source text in the translation file must agree letter for letter, so a new
// spelling has to be brought into all three together. Short words such as "Model" match only when
// they are the whole text; "Add Model" has its own key in kBarTranslate1 and "Measure Model" in
// kBarTranslate3.
const char* const kBarTranslate2[] = {
    QT_TRANSLATE_NOOP("ZRStringUtil", "Point"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Line"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Polygon"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Rectangle"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Circle"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Ellipse"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Arc"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Lune"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Sector"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Curve"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "FreehandLine"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "DoublePolyline"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "DoubleCurve"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "curveCloseArea"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Text"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Model"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Picture"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Gather"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "ParallelSearch"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "sectorSearch"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "arrowStraight"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "ArrawFine"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "ArrawAssaultDirection"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "ArrawSquadCambat"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "ArrawAttack"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "ArrawTailedSquadCambat"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "ArrawAttackTailled"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "DoubleArraw"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "ThreeArrowLine"),
};

// Some keys also stand in other tables: "Full Screen" in kBarTranslate0 and "Ocean" in
// kBarTranslate7. All tables share one context, so a repeated key has one translation wherever it
// is found. The repeat still counts for a caller of a single numbered method, who sees this table
// alone; removing it as a duplicate would leave that caller with the source text. Combined labels
// are not built from parts: "Cloud And Shadows" needs its entry beside "Cloud" and "Shadows".
const char* const kBarTranslate3[] = {
    QT_TRANSLATE_NOOP("ZRStringUtil", "Brightness Contrast"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Chroma Key"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Cmyk"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Gamma"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "HSL"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "RGB"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "GLSL"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Night Image"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Nature Shader"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Contourmap Shader"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Atlas Shader"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Color Ramp Shader"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Sunshine Shader"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Global Shader"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Gradient Shader"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Slope Shader"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Exposure Shader"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "HSV Shader"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "NDVI Shader"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "NDWI Shader"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Custom Shader"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Cloud And Shadows"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Cloud"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Shadows"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Snow"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Rain"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Fog"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "RainSnowFog"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Thunder"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Ocean"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Atmosphere"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Time"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Measure"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Measure Distance"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Measure Area"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Measure Angle"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Measure Height"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Measure Surface Area"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Measure Model"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Cutting"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Flood"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Perspective"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Intervisibility"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Terrain Section"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Vertical Scale"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Flood Analysis"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Cut-Fill Analysis"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Minimap"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Compass"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Panel"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Attribute Panel"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Scene Panel"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Time Line"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Home View"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Hide 2D View"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "2D View"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Hide 3D View"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "3D View"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Pop Up/Recover"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "OfficialWebsite"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Flight"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Full Screen"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Quit Full Screen"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Pick"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Screen Capture 2d"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Screen Capture 3d"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Online Help"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Helpbook"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Check Update"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Question Feedback"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Source Code"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Data Processing"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Software Development"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "About"),
};

// "dd/MM/yyyy dddd HH:mm:ss" has the form of a Qt date and time pattern rather than a label. A
// translation may change the order, for example to put the year first, but must keep letter codes
// that Qt understands. The project commands come in several forms, and "&Open...", "Open" and
// "Open an existing project" are separate keys. Spacing varies between keys as well: "MaxRange:"
// has no space inside, "Min Range:" has one, and the caller's text must follow suit.
const char* const kBarTranslate4[] = {
    QT_TRANSLATE_NOOP("ZRStringUtil", "Data/Time"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "dd/MM/yyyy dddd HH:mm:ss"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "CurrentTime:"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "SimulationTime:"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Time Speed:"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Reset"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "SeaLevel:"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "MaxRange:"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "CoastlineFeatherRange:"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Color"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Region Rain"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Region Snow"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Open Region Rain Config File"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Open Region Snow Config File"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Star"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Sun"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Moon"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Ambient Light:"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Exposure:"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "RayleighRatio:"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Specular:"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Min Range:"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "&New"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Create a new project"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "New"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "&Open..."),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Open"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Open an existing project"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "&Save"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Save"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Save the active project"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "&Project"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Click here to see everything you can do with your project"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Save &As..."),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Save As"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Save the active project with a new name"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Save Shape File"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Exit Project"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Option"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Recent Project"),
};

// "mm:ss.zzz" has the form of a Qt time pattern with minutes, seconds and milliseconds: a time of
// 65250 ms would read 01:05.250. Its translation has to remain a valid pattern. The compass words
// are in lower case, so "north" is found and "North" is not. "Wind" is repeated in kBarTranslate9,
// where it serves callers who ask that table directly. The final colon belongs to keys such as
// "Size:", so a label without it passes unchanged.
const char* const kBarTranslate5[] = {
    QT_TRANSLATE_NOOP("ZRStringUtil", "Show"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Path and Keys"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Keys"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Path"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Creat"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Import"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Fly Bookmark"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Browse Bookmark"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Clock Slider Step"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Range Slider Step"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "mm:ss.zzz"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Stop Time"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Add Time"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Keep Speed"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Front Add"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Fixation"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Linear Function"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Jumping"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Step By Step"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Add Keys"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Edit"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Update Keys"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Delete"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Delete All"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Keep"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Keys List"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Adjusting Path"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Zoom"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Playback"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Rewind"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Play"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Pause"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Forward"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Loop"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Current Time"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Duration Time"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Video Export"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Density:"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Size:"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Wind"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Wind Power:"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Wind Direction:"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "north"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "northeast"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "east"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "southeast"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "south"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "southwest"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "west"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "northwest"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Max Density:"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Start Height:"),
};

// The upper-case names with underscores are matched like any other text: "STRATUS" is found,
// "Stratus" is not. Translation replaces the text, so code that also needs such a name as an
// identifier has to keep the untranslated form beside the displayed one. "Height:" ends with the
// colon here, whereas the key in kMainTranslate is "Height: " with a space after it. The two are
// different source texts and can have different translations.
const char* const kBarTranslate6[] = {
    QT_TRANSLATE_NOOP("ZRStringUtil", "Simulation"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Tools"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "General"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Add Data"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Search"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Location Search"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Tiler"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Vector Tiler"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Map Tiler"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "TFS Tiler"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Format Converters"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Model Format Convert"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Image Format Convert"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Tiles Converters"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "TMS To MBTiles"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "MBTiles To TMS"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "MBTiles To BigTif"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "TFS To MBTiles"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "MBTiles To TFS"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "MBTiles Merge"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Tile Stitching"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "CIRROCUMULUS"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "CIRRUS_FIBRATUS"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "STRATUS"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "CUMULUS_MEDIOCRIS"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "CUMULUS_CONGESTUS"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "CUMULUS_CONGESTUS_HI_RES"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "CUMULONIMBUS_CAPPILATUS"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "STRATOCUMULUS"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "STRATOCUMULUS_PARTICLES"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "TOWERING_CUMULUS"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "SANDSTORM"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Type:"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Height:"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Thickness:"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Alpha:"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Packaging"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Combining"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Preparing Data"),
};

// This is the longest of the tables, and its keys are mostly single words. A label composed of
// several of them is not taken apart: "Street" and "Gray" are both keys, but "Street Gray" comes
// back unchanged. A caller with composed labels has to translate each word and join the results.
// Phrases that should be translated as one need their own entry, as "Global Ocean Land Maps" has
// beside "Global", "Ocean", "Land" and "Maps".
const char* const kBarTranslate7[] = {
    QT_TRANSLATE_NOOP("ZRStringUtil", "Arcgis"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Baidu"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Bing"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Yahoo"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Gaode"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Google"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Mapbox"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Opencycle"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Openstreet"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Readymap"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Stamen"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Tencent"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Tianditu"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Other Maps"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Community"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "ESRI"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "NatGeo"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "NGS"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Ocean"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Physical"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "ShadedRelief"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Street"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "StreetMap"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Terrain"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Topo"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "USA"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "English"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Mobile"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Gray"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "PurplishBlue"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Warm"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Dark"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Hybrid"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Landscape"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Outdoors"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Transport"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Toner"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Water"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Wetland"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Artificial"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Cropland"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Ice"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Difference"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Forest"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Grass"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Shrub"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Bareland"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Tundra"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Earth"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Images"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Label"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Maps"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Road"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Dem"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Buildings"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Vector"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Basic"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Advanced"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Land"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Global Ocean Land Maps"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Global"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Online Dem"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Online Vector"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Google Earth"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Cycle"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Spinal"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "China Geological"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Geological"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "MapScale"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "TenThousand"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "NoOffsets"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Coverage"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Vegetation"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Geoq"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Thematic"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Administrative"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Division"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Boundary"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Subway"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Block"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "HousePrice"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Hillshade"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Hydrogrphic"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Symbol"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Direct"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Radiation"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Horizonta"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Population"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Temperature"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Supermap"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Chart"),
};

// "ShanXi" and "Shan'Xi" are two different provinces whose names are spelled alike without tone
// marks. The apostrophe is the only thing that keeps the keys apart. If it were dropped from the
// key and from the caller's text, the first entry would answer for both and one province would
// show the other's name.
const char* const kBarTranslate8[] = {
    QT_TRANSLATE_NOOP("ZRStringUtil", "BeiJing"),      QT_TRANSLATE_NOOP("ZRStringUtil", "TianJin"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "ShangHai"),     QT_TRANSLATE_NOOP("ZRStringUtil", "ChongQing"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "AnHui"),        QT_TRANSLATE_NOOP("ZRStringUtil", "FuJian"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "GanSu"),        QT_TRANSLATE_NOOP("ZRStringUtil", "GuangDong"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "GuangXi"),      QT_TRANSLATE_NOOP("ZRStringUtil", "GuiZhou"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "HaiNan"),       QT_TRANSLATE_NOOP("ZRStringUtil", "HeBei"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "HeiLongJiang"), QT_TRANSLATE_NOOP("ZRStringUtil", "HeNan"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "HuBei"),        QT_TRANSLATE_NOOP("ZRStringUtil", "HuNan"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "JiangXi"),      QT_TRANSLATE_NOOP("ZRStringUtil", "JiangSu"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "JiLin"),        QT_TRANSLATE_NOOP("ZRStringUtil", "LiaoNing"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "NeiMengGu"),    QT_TRANSLATE_NOOP("ZRStringUtil", "ShanDong"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "ShanXi"),       QT_TRANSLATE_NOOP("ZRStringUtil", "Shan'Xi"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "SiChuan"),      QT_TRANSLATE_NOOP("ZRStringUtil", "XiZang"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "XinJiang"),     QT_TRANSLATE_NOOP("ZRStringUtil", "YunNan"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "ZheJiang"),     QT_TRANSLATE_NOOP("ZRStringUtil", "China"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "GuangZhou"),    QT_TRANSLATE_NOOP("ZRStringUtil", "Mexico"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Chicago"),      QT_TRANSLATE_NOOP("ZRStringUtil", "Asia"),
};

// The download message contains a line break followed by a space, and both are part of the key; a
// caller that writes the sentence on one line gets it back untranslated. The 1TB in it is fixed
// text, not a value filled in at run time, so a different limit would need a new sentence here, at
// the caller and in the translation file.
const char* const kBarTranslate9[] = {
    QT_TRANSLATE_NOOP("ZRStringUtil", "Wind"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Air"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Precipitation"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Pressure"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Wave"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "WarOffice"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Republic"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Hydrology"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Mineral"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Groundwater"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Structural"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Dynamic"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "ZY-3"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "All"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Rides"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Runs"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "WinterActivities"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "WaterActivities"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Hot"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Blue"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Red"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Shipxy"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Style1"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Style2"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Download quantity cannot exceed 1TB,\n please reconfigure."),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Greenbelt"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Rivers"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Railway"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Processing..."),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Flatten Model"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Prompt"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Cancel model flattening successfully!"),
};

// Some of these keys are fragments for a line that is put together from words and values. They
// must be translated before the values are joined on: "Level:" is found, "Level:12" is not. The
// comma at the start of ",Precision:" is part of the key. The key "m" fits only a text that is
// exactly this one letter, so it does not touch words that contain it.
const char* const kBarTranslate10[] = {
    QT_TRANSLATE_NOOP("ZRStringUtil", "Title"),  QT_TRANSLATE_NOOP("ZRStringUtil", "udp init success!"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Level:"), QT_TRANSLATE_NOOP("ZRStringUtil", ",Precision:"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "m"),
};

// These texts are reached only through getMainTranslate. Spaces at the ends count: " m" and "m"
// are separate keys. A translation must keep place markers such as %1 and %2, or the values put in
// later have no place to go. Some keys are file names, for instance "changelog_en.txt", so their
// translation chooses another file and has to name one that exists. The long graphics message is
// written as several adjacent literals, which C++ joins into one key; the space before each break
// keeps the words apart.
const char* const kMainTranslate[] = {
    QT_TRANSLATE_NOOP("ZRStringUtil", "/../data/demo_en.earth"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "/../data/demo_en_offline.earth"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "%1 - %2"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Loading Data,Please Wait!"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Distance: "),
    QT_TRANSLATE_NOOP("ZRStringUtil", " m"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Area: "),
    QT_TRANSLATE_NOOP("ZRStringUtil", " m^2"),
    QT_TRANSLATE_NOOP("ZRStringUtil", " km^2"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Angle: "),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Height: "),
    QT_TRANSLATE_NOOP("ZRStringUtil", "."),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Longtitude:"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Latitude:"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Altitude:"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "m"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "km"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Error"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "The export finished successfully in "),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Complete"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Open Earth File"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Can not open file %1:\n%2."),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Can not save file %1:\n%2."),
    QT_TRANSLATE_NOOP("ZRStringUtil", "File saved"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Save Earth File"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Save Screen Capture File"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Save Screen Capture File OK"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Processing layers..."),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Cancel"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Exporting"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Hide 2D View"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Show 2D View"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "2D View"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Hide 3D View"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Show 3D View"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "3D View"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Pop Up/Recover"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Hide OfficialWebsite"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Show OfficialWebsite"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "OfficialWebsite"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Language"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Restart the program, the interface is changed to Chinese."),
    QT_TRANSLATE_NOOP("ZRStringUtil", "OK"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Restart the program, the interface is changed to English."),
    QT_TRANSLATE_NOOP("ZRStringUtil", "quorvia_help_en.html"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "changelog_en.txt"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "current_version.txt"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Camera Heading:"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Camera Pitch:"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Camera Altitude:"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "The project has been modified.\n Do you want to save your changes?"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Attribute Panel"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Scene Panel"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Time Line"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Warning"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Please check the network!"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Please choose a path!"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "The XML file format is incorrect!"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Choose photography is not the configuration file!"),
    QT_TRANSLATE_NOOP("ZRStringUtil",
                      "Sorry,Detect system support OpenGL version is low.\nQuorvia may appear problem, please upgrade "
                      "the graphics\ncard drivers or upgrade the graphics card, Notebook double\ngraphics need to "
                      "manually switch to the High-performance graphics."),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Customize Quick Access Bar"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "Restarting scene!"),
    QT_TRANSLATE_NOOP("ZRStringUtil", "check update..."),
    QT_TRANSLATE_NOOP("ZRStringUtil", "init earth file..."),
    QT_TRANSLATE_NOOP("ZRStringUtil", "init gui..."),
    QT_TRANSLATE_NOOP("ZRStringUtil", "init property..."),
    QT_TRANSLATE_NOOP("ZRStringUtil", "init toolBar..."),
    QT_TRANSLATE_NOOP("ZRStringUtil", "init complete..."),
    QT_TRANSLATE_NOOP("ZRStringUtil", "init complete..."), // stands twice: the first entry wins
};

} // namespace

// Each step receives the result of the step before, not the original text. Normally one table
// knows the text, replaces it, and the later ones pass the translated words on. The order of the
// steps matters only if a translation is itself a key of a later table, because it is then looked
// up again: if "Add data" were translated as "Add Data", kBarTranslate6 would take that as its own
// key. With no translator installed every step returns its input, so the whole chain does too.
QString ZRStringUtil::getBarTranslate(const QString& text)
{
    // The work is done on a copy, so the caller's string stays as it was. QString shares its data
    // between copies, so handing it from step to step copies no characters.
    QString result = text;
    result = getBarTranslate0(result);
    result = getBarTranslate1(result);
    result = getBarTranslate2(result);
    // "Full Screen" shows how a repeated key behaves. If kBarTranslate0 has already replaced it,
    // this step sees the translated words and passes them on. If there is no translation, the text
    // arrives unchanged, is found again here and again comes back unchanged.
    result = getBarTranslate3(result);
    result = getBarTranslate4(result);
    result = getBarTranslate5(result);
    result = getBarTranslate6(result);
    // "Ocean" normally has its translation from kBarTranslate3 by now, so the entry in
    // kBarTranslate7 does its work for callers who use that step alone.
    result = getBarTranslate7(result);
    result = getBarTranslate8(result);
    result = getBarTranslate9(result);
    result = getBarTranslate10(result);
    // The last step that has a table. What it returns is also the result of the whole chain, as
    // the five steps after it give back their input.
    result = getBarTranslate11(result);
    result = getBarTranslate12(result);
    result = getBarTranslate13(result);
    result = getBarTranslate14(result);
    result = getBarTranslate15(result);
    // kMainTranslate is not part of the chain. A text such as "Distance: " comes out unchanged
    // here and has to go through getMainTranslate.
    return result;
}

// A numbered step can also be called alone, and then only its own table counts: "Window" is found
// here, "Open" is not, since that key stands in kBarTranslate4. Callers who do not know the table
// should use getBarTranslate.
QString ZRStringUtil::getBarTranslate0(const QString& text)
{
    return translateBy(kBarTranslate0, text);
}

// "Import kml" and "Import Data" are found here, but "Import" alone has its key in kBarTranslate5.
QString ZRStringUtil::getBarTranslate1(const QString& text)
{
    return translateBy(kBarTranslate1, text);
}

// "Circle" is looked up here, while "circle" is returned as it came.
QString ZRStringUtil::getBarTranslate2(const QString& text)
{
    return translateBy(kBarTranslate2, text);
}

// "Measure Area" is one key; the words "Measure" and "Area" are not looked up separately.
QString ZRStringUtil::getBarTranslate3(const QString& text)
{
    return translateBy(kBarTranslate3, text);
}

// "CurrentTime:" belongs to this step; "Current Time", with a space and no colon, belongs to the
// next one.
QString ZRStringUtil::getBarTranslate4(const QString& text)
{
    return translateBy(kBarTranslate4, text);
}

// "Path" and "Keys" are keys of their own, and "Path and Keys" is a third one that does not use
// their translations.
QString ZRStringUtil::getBarTranslate5(const QString& text)
{
    return translateBy(kBarTranslate5, text);
}

// "Tools" is found here, whereas "Tools(&T)" and "Tools Bar" stand in kBarTranslate0.
QString ZRStringUtil::getBarTranslate6(const QString& text)
{
    return translateBy(kBarTranslate6, text);
}

// "Vector" is found here; "Add Vector" needs kBarTranslate1 and "Vector Tiler" needs
// kBarTranslate6.
QString ZRStringUtil::getBarTranslate7(const QString& text)
{
    return translateBy(kBarTranslate7, text);
}

// "China" is found here, but "China Geological" is a key of kBarTranslate7.
QString ZRStringUtil::getBarTranslate8(const QString& text)
{
    return translateBy(kBarTranslate8, text);
}

// "Style1" and "Style2" have an entry each; a further number such as "Style3" would pass
// untranslated until it is added to the table.
QString ZRStringUtil::getBarTranslate9(const QString& text)
{
    return translateBy(kBarTranslate9, text);
}

// The unit "m" also stands in kMainTranslate with the same context, so both ways give the same
// translation.
QString ZRStringUtil::getBarTranslate10(const QString& text)
{
    return translateBy(kBarTranslate10, text);
}

// For texts outside the bar tables: messages, readouts with their units, and file names that
// depend on the language. Where a key stands in both groups, such as "Time Line", this method and
// getBarTranslate look up the same entry.
QString ZRStringUtil::getMainTranslate(const QString& text)
{
    return translateBy(kMainTranslate, text);
}

// This step and the four after it have no table and return the text as it is. To give one of them
// keys, add an array and call translateBy with it as the earlier steps do; getBarTranslate already
// calls all five in order, so it needs no change.
QString ZRStringUtil::getBarTranslate11(const QString& text)
{
    return text;
}

QString ZRStringUtil::getBarTranslate12(const QString& text)
{
    return text;
}

QString ZRStringUtil::getBarTranslate13(const QString& text)
{
    return text;
}

QString ZRStringUtil::getBarTranslate14(const QString& text)
{
    return text;
}

// The end of the chain: keys added here would see a text only after all the other numbered steps
// had their turn, and so could also match words those steps had produced.
QString ZRStringUtil::getBarTranslate15(const QString& text)
{
    return text;
}
