#include <optional>
#include <span>
#include <string>

#include "app/command_tail.h"
#include "app/driver.h"
#include "app/expand_arguments.h"
#include "platform/host.h"
#include "platform/process.h"
#include "platform/table_file.h"

int main(int argc, char** argv) {
  open_missing_standard_streams();
  const Host host = system_host();
  const std::string first_slot =
      first_slot_text(host.dos_version(), running_program_path(argc > 0 ? argv[0] : nullptr));
  // A host that hands over one command line gets it split by the program's
  // own rules; elsewhere the shell's split arguments are taken as they come.
  const std::optional<std::string> tail = raw_command_tail();
  const std::span<char* const> typed(argc > 0 ? argv + 1 : argv, argc > 0 ? argv + argc : argv);
  // The directories that patterns made the program list are not read again
  // for its tables.
  TableFileIndex directories;
  const auto arguments = tail ? expand_arguments(first_slot, split_command_tail(*tail), &directories)
                              : expand_arguments(first_slot, typed, &directories);
  end_run_when_memory_fails();
  const int status = run_program(arguments, host, std::move(directories));
  flush_standard_output();
  return status;
}
