#pragma once
// The process-wide receiver of status messages (progress, warnings, errors)
// that long reads such as the building model reader report through.
#include <mutex>
#include <string>

namespace osg {

class StatusCallback
{
public:
    enum MessageType
    {
        MESSAGE_UNKNOWN,
        MESSAGE_GENERAL,
        MESSAGE_PROGRESS_VALUE,
        MESSAGE_PROGRESS_TEXT,
        MESSAGE_MINOR_WARNING,
        MESSAGE_WARNING,
        MESSAGE_ERROR,
        MESSAGE_CLEAR_MESSAGES,
        MESSAGE_CANCELED
    };

    struct Message
    {
        MessageType type = MESSAGE_UNKNOWN;
        std::string text;         // UTF-8
        std::string reporter;     // the function that sent it, may be empty
        double progress = -1.0;   // 0..1 for progress values, negative when none
        std::string progressType; // what progresses ("parse", "geometry", ...)
    };

    // Called with the registered receiver for every message.
    typedef void (*MessageFunction)(void* receiver, const Message& message);

    // The one status callback of the process.
    static StatusCallback* getStatusCallback();

    // Registers the receiver and its function, replacing any earlier pair.
    // A null receiver or function unregisters.
    void setMessageCallBack(void* receiver, MessageFunction function);
    void unsetMessageCallBack();

    void* getMessageReceiver() const;
    MessageFunction getMessageFunction() const;
    bool hasMessageCallBack() const;

    // Hands message to the registered function. Returns false, doing nothing,
    // when no pair is registered. The pair cannot be unregistered while the
    // function runs, so a receiver that unregisters before it goes is never
    // called afterwards; the function may itself (un)register.
    bool send(const Message& message) const;

    StatusCallback(const StatusCallback&) = delete;
    StatusCallback& operator=(const StatusCallback&) = delete;

private:
    StatusCallback() = default;

    mutable std::recursive_mutex _mutex;
    void* _receiver = nullptr;
    MessageFunction _function = nullptr;
};

} // namespace osg
