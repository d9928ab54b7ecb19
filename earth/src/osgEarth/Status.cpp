/*
 * Gives a status a readable text.
 */
#include <osgEarth/Status>

namespace osgEarth {

// A message wins over the code, even for NoError; without one, GeneralError and codes not listed
// both read "Error".
std::string Status::toString() const
{
    if (!_message.empty())
        return _message;
    switch (_code) {
    case NoError:
        return std::string();
    case ResourceUnavailable:
        return "Resource unavailable";
    case ServiceUnavailable:
        return "Service unavailable";
    case ConfigurationError:
        return "Configuration error";
    case AssertionFailure:
        return "Assertion failure";
    case GeneralError:
        break;
    }
    return "Error";
}

} // namespace osgEarth
