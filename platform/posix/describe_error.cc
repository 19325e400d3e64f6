// The system's text for an error code.
#include "platform/describe_error.h"

#include <cstring>

std::string describe_error(int error) { return std::strerror(error); }
