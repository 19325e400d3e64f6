#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_tail.h"
#include "app/driver.h"
#include "app/expand_arguments.h"
#include "platform/host.h"
#include "platform/process.h"
#include "platform/table_file.h"

int main(int argc, char** argv) {
  end_run_when_memory_fails();
  open_missing_standard_streams();
  const Host host = system_host();
  const std::string slot0 = slot0_text(host.system_version(), running_program_path(argc > 0 ? argv[0] : nullptr));
  // A host that hands over one command line gets it split by the program's
  // own rules; elsewhere the shell's split arguments are taken as they come.
  const std::optional<std::string> tail = raw_command_tail();
  const std::span<char* const> typed(argc > 0 ? argv + 1 : argv, argc > 0 ? argv + argc : argv);
  // The directories that patterns made the program list are not read again
  // for its tables.
  TableFileIndex directories;
  std::vector<std::string> arguments;
  {
    // The split tail lives only until the list is made, as the list's room
    // counts on DOS.
    const std::vector<SplitArgument> split = tail ? split_command_tail(*tail) : std::vector<SplitArgument>();
    // --help and the like are answered from the argument as typed, before a
    // pattern such as /? is expanded, whatever stands in slot 0.
    if ((tail ? split.size() : typed.size()) == 1) {
      const std::string_view only = tail ? std::string_view(split.front().text) : std::string_view(typed.front());
      if (const InformationRequest request = information_request(only, information_requests);
          request != InformationRequest::none) {
        const int status = answer_information_request(request, host);
        flush_standard_output();
        return status;
      }
    }
    arguments = tail ? expand_arguments(slot0, split, &directories) : expand_arguments(slot0, typed, &directories);
  }
  const int status = run_program(arguments, host, std::move(directories));
  flush_standard_output();
  return status;
}
