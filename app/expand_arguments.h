// The argument list the driver receives: slot 0, then the arguments in the
// order typed, each unquoted wildcard pattern replaced by its sorted matches.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_tail.h"
#include "platform/host.h"
#include "platform/table_file.h"

/// Slot 0: "C" on a system of major version 2, else the program's path.
std::string slot0_text(SystemVersion version, std::string program_path);

/// Builds the list from split arguments, behind `slot0`, which stands in
/// slot 0 as it is and is never expanded. When memory runs out, writes the
/// run-time error R6008 straight to the standard error handle and ends the
/// process with status 255. The directories searched are kept in
/// `directories` when given, for opening the tables found there.
std::vector<std::string> expand_arguments(const std::string& slot0, const std::vector<SplitArgument>& split,
                                          TableFileIndex* directories = nullptr);

/// The same for arguments the shell has already split and unquoted; each is
/// taken as unquoted, so a pattern that reaches the program is expanded.
std::vector<std::string> expand_arguments(const std::string& slot0, std::span<char* const> shell_arguments,
                                          TableFileIndex* directories = nullptr);

/// Appends to `list` the entries that the pattern `text` matches, sorted
/// byte-wise, each behind the directory prefix as typed; or `text` itself
/// when nothing matches or no search can be made. `wildcard_at` is the
/// position of its first '*' or '?'. The directory searched is kept in
/// `directories`, or taken from there, when given.
void expand_pattern(const std::string& text, std::size_t wildcard_at, std::vector<std::string>& list,
                    TableFileIndex* directories = nullptr);
