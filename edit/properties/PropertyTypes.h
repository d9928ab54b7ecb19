#pragma once
// Property type ids of the schema's type words, as the property browser kit
// knows them. The enum, group and file-path ids are registered by the kit at
// run time and fetched from it.

class PropertyTypes
{
public:
    static int boolType();     // 1
    static int intType();      // 2
    static int doubleType();   // 6
    static int stringType();   // 10
    static int colourType();   // 67
    static int enumType();     // "QtEnumPropertyType"
    static int groupType();    // "QtGroupPropertyType"
    static int filePathType(); // "QFilePath"
};
