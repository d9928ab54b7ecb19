#pragma once
// The folder the main settings file lives in: the program's own folder.
// Tests point it at a temporary folder so they never touch a real settings file.
#include <QString>

class ProgramFolder
{
public:
    // The program folder, or the folder set by setPath when one is set.
    static QString path();
    // Redirects path() to a folder; an empty folder restores the program folder.
    static void setPath(const QString& folder);
};
