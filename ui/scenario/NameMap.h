#pragma once
// The entities handed to the view point chooser: side (true = red) to
// (type code, entity name); entries of one side keep their order.
#include <QMetaType>
#include <map>
#include <string>
#include <utility>

typedef std::multimap<bool, std::pair<std::string, std::string>> NameMap;
Q_DECLARE_METATYPE(NameMap)
