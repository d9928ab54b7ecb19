#pragma once
// The steps of writing one edited value into a layer's Config that need no
// schema and no panel: the text a value is written as, the value written
// under its key, a repeated value taken out as a single key and put back
// among its siblings, presence flags as "true"/"false" values and back, and
// the edit of one element of a repeated block in place.
#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <osgEarth/Config>

class ConfigValueWriter
{
public:
    // How an edited value becomes text.
    enum Conversion
    {
        AsText = 0,   // its text (a colour as #rrggbbaa)
        AsOption = 1, // the option at its integer position
        AsColour = 2  // the colour as #rrggbbaa
    };

    // The colour as #rrggbbaa in lower case.
    static QString colourText(const QColor& colour);
    // Replaces the key of block with the value as text; nothing when
    // parentPath + key is not fullPath (a value of another level) or an
    // option position is not one of options.
    static void writeValue(const QString& parentPath, const QString& key, Conversion conversion,
                           const QStringList& options, osgEarth::Config& block, const QString& fullPath,
                           const QVariant& value);

    // Before a repeated value "name*k" is written: key becomes name,
    // fullPath loses its "*k", and conf keeps a single "name" (only when
    // snapshot has a k-th one) for the write. Nothing for a key without "*".
    static void takeElement(QString& key, QString& fullPath, const osgEarth::Config& snapshot, osgEarth::Config& conf);
    // After the write: conf becomes snapshot with its k-th "name" replaced by
    // the written value (or taken out when none was written).
    static void putElement(const QString& key, const osgEarth::Config& snapshot, osgEarth::Config& conf);

    // A presence flag as a value ("true" when the key is there) before the
    // write, and back after it (the key alone when "true", none otherwise).
    static void flagToValue(const std::string& name, osgEarth::Config& conf);
    static void valueToFlag(const std::string& name, osgEarth::Config& conf);

    // Runs edit on the element-th child of conf with key name (any key when
    // anyKind), keeping the children's order.
    static void editElement(osgEarth::Config& conf, const std::string& name, int element, bool anyKind,
                            const std::function<void(osgEarth::Config&)>& edit);
};
