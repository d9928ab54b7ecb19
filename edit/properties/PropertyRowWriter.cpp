/*
 * Turns typed calls into schema rows. Each typed method picks a type id, a row kind and an option
 * list, then goes through add, which decodes the flags, and row, which appends to the current
 * group. Returning the writer lets calls be chained, and the group chosen by to stays in force
 * until the next to.
 */
#include "PropertyRowWriter.h"

#include "PropertyTypes.h"

#include <utility>

// The table is held by reference and must outlive the writer; rows land in it immediately, with no
// final commit step.
PropertyRowWriter::PropertyRowWriter(PropertyMaps& maps, QString group) : m_maps(maps), m_group(std::move(group)) {}

// Only switches the target; the table is untouched until a row is added.
PropertyRowWriter& PropertyRowWriter::to(const QString& group)
{
    m_group = group;
    return *this;
}

PropertyRowWriter& PropertyRowWriter::boolean(const QString& name, const QString& defaultText, int flags)
{
    return add(name, PropertyTypes::boolType(), keyPropert::Value, {}, defaultText, flags);
}

// Differs from boolean only in the row kind, Flag instead of Value.
PropertyRowWriter& PropertyRowWriter::presence(const QString& name, const QString& defaultText, int flags)
{
    return add(name, PropertyTypes::boolType(), keyPropert::Flag, {}, defaultText, flags);
}

PropertyRowWriter& PropertyRowWriter::integer(const QString& name, const QString& minimum, const QString& maximum,
                                              const QString& step, const QString& defaultText, int flags)
{
    return add(name, PropertyTypes::intType(), keyPropert::Value, {minimum, maximum, step}, defaultText, flags);
}

// Options are positional: minimum, maximum, step, decimals. The first three match the order used
// by integer.
PropertyRowWriter& PropertyRowWriter::number(const QString& name, const QString& minimum, const QString& maximum,
                                             const QString& step, const QString& decimals, const QString& defaultText,
                                             int flags)
{
    return add(name, PropertyTypes::doubleType(), keyPropert::Value, {minimum, maximum, step, decimals}, defaultText,
               flags);
}

PropertyRowWriter& PropertyRowWriter::text(const QString& name, const QString& defaultText, int flags)
{
    return add(name, PropertyTypes::stringType(), keyPropert::Value, {}, defaultText, flags);
}

PropertyRowWriter& PropertyRowWriter::secret(const QString& name, const QString& defaultText, int flags)
{
    // The marker in the option list is all that distinguishes this row from a text row.
    return add(name, PropertyTypes::stringType(), keyPropert::Value, {QString::fromLatin1(keyPropert::passwordMarker)},
               defaultText, flags);
}

PropertyRowWriter& PropertyRowWriter::colour(const QString& name, const QString& defaultText, int flags)
{
    return add(name, PropertyTypes::colourType(), keyPropert::Value, {}, defaultText, flags);
}

PropertyRowWriter& PropertyRowWriter::choice(const QString& name, const QStringList& entries,
                                             const QString& defaultText, int flags)
{
    return add(name, PropertyTypes::enumType(), keyPropert::Value, entries, defaultText, flags);
}

PropertyRowWriter& PropertyRowWriter::file(const QString& name, const QStringList& extensions,
                                           const QString& defaultText, int flags)
{
    return add(name, PropertyTypes::filePathType(), keyPropert::Value, extensions, defaultText, flags);
}

PropertyRowWriter& PropertyRowWriter::block(const QString& name, const QString& defaultText, int flags)
{
    return add(name, PropertyTypes::groupType(), keyPropert::Block, {}, defaultText, flags);
}

PropertyRowWriter& PropertyRowWriter::element(const QString& name, const QString& defaultText, int flags)
{
    return add(name, PropertyTypes::groupType(), keyPropert::Element, {}, defaultText, flags);
}

PropertyRowWriter& PropertyRowWriter::code(const QString& name, const QString& defaultText, int flags)
{
    return add(name, PropertyTypes::groupType(), keyPropert::Code, {}, defaultText, flags);
}

// Has the kind of block but the type of text, so code testing for the group type alone will not
// recognise it as a block.
PropertyRowWriter& PropertyRowWriter::textBlock(const QString& name, const QString& defaultText, int flags)
{
    return add(name, PropertyTypes::stringType(), keyPropert::Block, {}, defaultText, flags);
}

PropertyRowWriter& PropertyRowWriter::row(const keyPropert& row)
{
    m_maps[m_group].append(row);
    return *this;
}

// With group "style", nested true and block name "fill", a "fill" row goes into "style" and "fill"
// is returned for the caller's next rows. With nested false the table is unchanged and "style"
// comes back.
QString PropertyRowWriter::nest(PropertyMaps& maps, const QString& group, bool nested, const QString& blockName)
{
    if (!nested) {
        return group;
    }
    // The temporary writer can go at once, since the row is already in the caller's table.
    PropertyRowWriter(maps, group).block(blockName, QStringLiteral("default"));
    return blockName;
}

PropertyRowWriter& PropertyRowWriter::add(const QString& name, int type, int kind, const QStringList& options,
                                          const QString& defaultText, int flags)
{
    // Many is inverted because the row stores "single". Flags combine by bitwise or: Many |
    // Required is 5, giving single false, document false, required true.
    return row(keyPropert(name, type, kind, options, defaultText, !(flags & Many), (flags & Document) != 0,
                          (flags & Required) != 0));
}
