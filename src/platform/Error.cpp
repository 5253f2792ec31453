/*
 * Raises each broken Require condition as an Error naming that condition.
 */
#include "platform/Error.h"

namespace korvane {

void AssertionFailed(const char* what)
{
    throw Error(std::string("Assertion failed: ") + what);
}

} // namespace korvane
