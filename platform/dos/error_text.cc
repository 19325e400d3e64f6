// DOS's words for its error codes, and for the two the host gives itself
// (a short write, a name refused before any call).
#include "platform/describe_error.h"

#include "platform/dos/dos.h"

std::string describe_error(int error) {
  switch (error) {
    case 1: return "Invalid function";
    case 2: return "File not found";
    case 3: return "Path not found";
    case 4: return "Too many open files";
    case 5: return "Access denied";
    case 6: return "Invalid handle";
    case 8: return "Insufficient memory";
    case 15: return "Invalid drive";
    case 19: return "Write protect error";
    case 21: return "Drive not ready";
    case 29: return "Write fault";
    case 30: return "Read fault";
    case 31: return "General failure";
    case 32: return "Sharing violation";
    case 33: return "Lock violation";
    case dos::error_disk_full: return "Disk full";
    case dos::error_bad_name: return "Invalid name";
    default: return "DOS error " + std::to_string(error);
  }
}
