// The access of a file on POSIX hosts (its owner, group, mode, access list
// and other extended attributes): whether a new file made beside it can
// take it, and giving it to one.
#pragma once

#include <string>

#include <sys/stat.h>

#include "platform/module_file.h"

namespace posix_access {

/// Why a file made in `directory` and renamed over the entry `name` there,
/// the file that `status` describes, could not keep its access, told before
/// anything is written: "" when it can.
std::string why_not_replaced(int directory, const std::string& name, const struct stat& status);

/// Gives the file `to` the access of the file `from`, which `old`
/// describes, then compares them: `error` 0 when they are the same.
module_host::AttributesGiven give_access(int from, int to, const struct stat& old);

}  // namespace posix_access
