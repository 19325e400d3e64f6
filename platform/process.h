// What the start-up needs of the running process.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

/// The full path of the running program as the system records it, or
/// `fallback` (nothing for null) when it keeps no record.
std::string running_program_path(const char* fallback);

/// The command tail, on hosts that hand the program its command line as one
/// text (everything behind the program's name); nothing on hosts whose
/// shell has already split the arguments.
std::optional<std::string> raw_command_tail();

/// Makes each of the standard streams that the program was started without
/// refer to the null device, so that no file opened later takes its place.
void open_missing_standard_streams();

/// Writes `text` straight to the standard error handle, past every buffer and
/// without taking memory, for use when memory has run out.
void write_error_handle(std::string_view text);

/// The memory the run needs once the argument list is made (the module's
/// buffer, the screen copy, the names of one table), kept free while the list
/// is made, so that a list that fits never leaves the run without room to
/// write the module. 0 where memory is no concern.
extern const std::size_t memory_for_the_run;

/// The requests for information that this host's users type as the whole
/// argument list, beside `--help`, which every host answers with the usage
/// screen: `--version` where programs print their version so, `/?` where
/// commands answer it with their usage.
struct InformationRequests {
  bool version = false;
  bool slash_question = false;
};
extern const InformationRequests information_requests;

/// From here to the end of the run, an allocation that finds no memory ends
/// the run at once: the module's new file, if one is being written, is
/// removed and the named file stays as it was, one line goes to standard
/// error, and the status is 255. No run ends in an abort.
void end_run_when_memory_fails();

/// Ends the process at once with `status`, flushing nothing and running no
/// clean-up: for a run that cannot go on, before anything has been written.
[[noreturn]] void end_process(int status);
