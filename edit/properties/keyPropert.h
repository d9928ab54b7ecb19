#pragma once
// One schema row: how a property tree shows and edits one key of an
// osgEarth::Config document, and the table that gathers rows by group.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class keyPropert
{
public:
    // What a key holds (the row's `kind`).
    enum Kind
    {
        NotFound = -1, // only the row that a failed lookup returns
        Value = 0,     // one item of the row's type
        Block = 1,     // a child block; its rows are the group named as the key
        Element = 2,   // a block used in a list; read exactly as Block
        Code = 3,      // a block whose own text is code, edited through "code_segment"
        Flag = 4       // no value; presence means true
    };

    // Markers that a string row may carry in its option list.
    static const char* const readOnlyMarker;  // the item is read-only
    static const char* const translateMarker; // the value is shown translated
    static const char* const passwordMarker;  // the value is a secret, shown masked

    keyPropert(QString name, int type, int kind, QStringList options, QString defaultText, bool single, bool document,
               bool required);
    keyPropert(const keyPropert&) = default;
    keyPropert(keyPropert&&) = default;
    keyPropert& operator=(const keyPropert&) = default;
    keyPropert& operator=(keyPropert&&) = default;

    void setReName(bool value);

    bool operator==(const keyPropert& other) const;
    bool operator!=(const keyPropert& other) const { return !(*this == other); }

    QString name;
    int type;
    int kind;
    QStringList options;
    QString defaultText;
    bool single;
    bool document;
    bool required;
    bool rename;
};

// Group name to the rows of the group, in display order.
using PropertyMaps = QMap<QString, QList<keyPropert>>;
