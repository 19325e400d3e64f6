// The system's words for why a call failed, for the program's messages.
#pragma once

#include <string>

/// The system's description of one of its error codes (an errno value on
/// POSIX, a GetLastError value on Windows, a DOS error code on DOS).
std::string describe_error(int error);
