/*
 * Passes messages to one registered function through a single shared object. Receiver and function
 * are set, read and used under one mutex.
 */
#include "StatusCallback.h"

namespace osg {

StatusCallback* StatusCallback::getStatusCallback()
{
    static StatusCallback instance;
    return &instance;
}

void StatusCallback::setMessageCallBack(void* receiver, MessageFunction function)
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    // The two are kept as a pair, both set or both null, so testing the function alone is enough
    // elsewhere.
    if (!receiver || !function) {
        receiver = nullptr;
        function = nullptr;
    }
    _receiver = receiver;
    _function = function;
}

void StatusCallback::unsetMessageCallBack()
{
    setMessageCallBack(nullptr, nullptr);
}

void* StatusCallback::getMessageReceiver() const
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    return _receiver;
}

StatusCallback::MessageFunction StatusCallback::getMessageFunction() const
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    return _function;
}

bool StatusCallback::hasMessageCallBack() const
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    return _function != nullptr;
}

bool StatusCallback::send(const Message& message) const
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    if (!_function) {
        return false;
    }
    // Called with the lock held: the mutex is recursive, so the function may call this object
    // again, while other threads wait until it returns.
    _function(_receiver, message);
    return true;
}

} // namespace osg
