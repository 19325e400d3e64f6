// What the start-up needs of the running process.
#pragma once

#include <string>
#include <string_view>

/// The full path of the running program as the system records it, or
/// `fallback` when it keeps no record.
std::string running_program_path(const char* fallback);

/// Writes `text` straight to the standard error handle, past every buffer and
/// without taking memory, for use when memory has run out.
void write_error_handle(std::string_view text);
