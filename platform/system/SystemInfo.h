#pragma once
// Native system information and opening folders and links with the desktop.
#include <QString>

class SystemInfo
{
public:
    // The processor architecture of the running kernel ("x86_64", "aarch64", ...).
    static QString nativeArchitecture();

    // True when the kernel runs a 64-bit architecture, whatever this program is.
    static bool isNative64Bit();

    // Opens a local folder or file, or a URL, with the desktop's handler.
    static bool shellOpen(const QString& pathOrUrl);
};
