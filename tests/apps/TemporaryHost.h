// A host window for the unit tests, its user settings kept in the "settings"
// folder of a temporary folder (the rest of that folder is the test's) from
// before the window is made until after it is gone.
#pragma once

#include "MainWindow.h"

#include <QTemporaryDir>

class TemporaryHost
{
public:
    TemporaryHost();

    QTemporaryDir dir;

private:
    // Points the user settings at the folder while it lives, then home again.
    struct SettingsAway
    {
        explicit SettingsAway(const QString& folder);
        ~SettingsAway();
    };
    SettingsAway _settings;

public:
    MainWindow window;
};
