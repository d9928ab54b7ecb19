// A host window on the bundled offline map for the gl tests, its user
// settings kept in a temporary folder. A failed step is a fatal failure of
// the calling test: call the steps with ASSERT_NO_FATAL_FAILURE.
#pragma once

#include "MainWindow.h"

#include <QColor>
#include <QTemporaryDir>
#include <QTreeWidgetItem>
#include <array>
#include <memory>

class BundledMapHost
{
public:
    // Points the main settings file's folder at a temporary folder as well,
    // until the host goes; call before open.
    void ownProgramFolder();
    // Points the user settings at a temporary folder and opens the bundled
    // map in a window that renders only when asked.
    void open();
    // The scene dock's leaf of the map's first image layer.
    void imageLeaf(QTreeWidgetItem*& leaf) const;
    // Shows the window, waits for both views and renders `frames` frames.
    void show(int frames);
    void render(int frames);
    // The mean colour about the middle of each view, the 3D view first.
    std::array<QColor, 2> centreColours() const;
    // Expects the middle of each view to look plainly different from
    // `before` (brightness or blue).
    void expectCentresChanged(const std::array<QColor, 2>& before) const;

    // Closes the window, then points the user settings home again.
    ~BundledMapHost();

    QTemporaryDir stores;
    std::unique_ptr<MainWindow> window;

private:
    bool _ownProgramFolder = false;
};
