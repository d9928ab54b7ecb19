#pragma once
// Whether top-level windows of this session can have a translucent background:
// the window system composes them (Windows, macOS, Wayland, or X11 with a running
// compositing manager). Without it a translucent window would show garbage or
// black where nothing is painted, so dialogs stay opaque.
class TranslucencySupport
{
public:
    static bool available();
};
