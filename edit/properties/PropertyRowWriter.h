#pragma once
// Appends schema rows to the groups of a table, one call per row, so that a
// table builder reads like its table: the rows go to the current group in the
// order of the calls.
#include "keyPropert.h"

class PropertyRowWriter
{
public:
    // Row flags; rows are single, not document and not required unless told.
    enum Flag
    {
        Single = 0,
        Many = 1,     // the key may repeat in its block
        Document = 2, // the value is a document text
        Required = 4  // the key is always present in its block
    };

    PropertyRowWriter(PropertyMaps& maps, QString group);

    // Makes `group` the current group.
    PropertyRowWriter& to(const QString& group);

    PropertyRowWriter& boolean(const QString& name, const QString& defaultText, int flags = Single);
    // A bool shown for a key whose presence means true (kind flag).
    PropertyRowWriter& presence(const QString& name, const QString& defaultText, int flags = Single);
    PropertyRowWriter& integer(const QString& name, const QString& minimum, const QString& maximum, const QString& step,
                               const QString& defaultText, int flags = Single);
    PropertyRowWriter& number(const QString& name, const QString& minimum, const QString& maximum, const QString& step,
                              const QString& decimals, const QString& defaultText, int flags = Single);
    PropertyRowWriter& text(const QString& name, const QString& defaultText, int flags = Single);
    // A string row whose value is a secret (shown masked by the panels).
    PropertyRowWriter& secret(const QString& name, const QString& defaultText, int flags = Single);
    PropertyRowWriter& colour(const QString& name, const QString& defaultText, int flags = Single);
    PropertyRowWriter& choice(const QString& name, const QStringList& entries, const QString& defaultText,
                              int flags = Single);
    PropertyRowWriter& file(const QString& name, const QStringList& extensions, const QString& defaultText,
                            int flags = Single);
    // Child blocks: a group row of kind block, element or code.
    PropertyRowWriter& block(const QString& name, const QString& defaultText, int flags = Single);
    PropertyRowWriter& element(const QString& name, const QString& defaultText, int flags = Single);
    PropertyRowWriter& code(const QString& name, const QString& defaultText, int flags = Single);
    // A block headed by a row of the string type.
    PropertyRowWriter& textBlock(const QString& name, const QString& defaultText, int flags = Single);

    PropertyRowWriter& row(const keyPropert& row);

    // The nesting rule of symbol and effect tables: when `nested`, appends to
    // `group` a block row named `blockName` and returns `blockName` as the group
    // for the rows of the block; otherwise returns `group`.
    static QString nest(PropertyMaps& maps, const QString& group, bool nested, const QString& blockName);

private:
    PropertyRowWriter& add(const QString& name, int type, int kind, const QStringList& options,
                           const QString& defaultText, int flags);

    PropertyMaps& m_maps;
    QString m_group;
};
