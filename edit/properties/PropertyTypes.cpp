/*
 * Maps schema types to integer ids: basic types use QVariant's constants, while enum, group and
 * file-path ids are requested from the property manager on each call and so cannot serve as case
 * labels.
 */
#include "PropertyTypes.h"

#include "qtvariantproperty.h"

#include <QVariant>

int PropertyTypes::boolType()
{
    return QVariant::Bool;
}

int PropertyTypes::intType()
{
    return QVariant::Int;
}

int PropertyTypes::doubleType()
{
    return QVariant::Double;
}

int PropertyTypes::stringType()
{
    return QVariant::String;
}

int PropertyTypes::colourType()
{
    return QVariant::Color;
}

int PropertyTypes::enumType()
{
    return QtVariantPropertyManager::enumTypeId();
}

int PropertyTypes::groupType()
{
    return QtVariantPropertyManager::groupTypeId();
}

int PropertyTypes::filePathType()
{
    return QtVariantPropertyManager::filePathTypeId();
}
