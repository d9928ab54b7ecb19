/*
 * Decides once per process whether windows can be see-through, and keeps that answer. The Qt
 * platform name settles it, except on X11, where a short-lived connection of its own asks for a
 * compositing manager.
 */
#include "TranslucencySupport.h"

#include <QGuiApplication>
#include <QString>
#include <mutex>
#include <string>

#ifdef QUORVIA_HAVE_XCB
#include <cstdlib>
#include <xcb/xcb.h>
#endif

namespace {

#ifdef QUORVIA_HAVE_XCB
// An X11 compositing manager owns the selection "_NET_WM_CM_S<screen>".
bool x11CompositorRunning()
{
    if (!std::getenv("DISPLAY")) {
        return false;
    }
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screen);
    // xcb_connect hands back an object even when it fails, and that object must still be
    // disconnected to free it.
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection) {
            xcb_disconnect(connection);
        }
        return false;
    }
    bool running = false;
    const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
    // The 1 asks for the atom only if it exists: a name nobody has registered comes back as none,
    // so there is no owner to ask for. Screen 0 gives "_NET_WM_CM_S0".
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, uint16_t(name.size()), name.c_str()), nullptr);
    if (atom) {
        if (atom->atom != XCB_ATOM_NONE) {
            xcb_get_selection_owner_reply_t* owner =
                xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
            if (owner) {
                running = owner->owner != XCB_WINDOW_NONE;
                std::free(owner);
            }
        }
        std::free(atom);
    }
    xcb_disconnect(connection);
    return running;
}
#endif

bool computeAvailable()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("windows") || platform == QLatin1String("cocoa") ||
        platform.startsWith(QLatin1String("wayland"))) {
        return true;
    }
#ifdef QUORVIA_HAVE_XCB
    if (platform == QLatin1String("xcb")) {
        return x11CompositorRunning();
    }
#endif
    return false;
}

} // namespace

bool TranslucencySupport::available()
{
    static std::once_flag once;
    static bool answer = false;
    // Call this only once a QGuiApplication exists: before that the platform name is empty, and
    // false would be kept for good.
    std::call_once(once, [] { answer = computeAvailable(); });
    return answer;
}
