#pragma once
// Passes the IFC kit's status messages on to the process-wide status callback,
// or to osg::notify while no receiver is registered there.
#include <ifcpp/model/StatusCallback.h>

class IfcMessageForwarder
{
public:
    // Installs the forwarder as the message callback of one of the kit's
    // objects (converter, reader, scene converter).
    static void install(::StatusCallback& kitObject);

    // The kit's message callback; receiver is the process-wide status callback.
    static void forward(void* receiver, shared_ptr<::StatusCallback::Message> message);
};
