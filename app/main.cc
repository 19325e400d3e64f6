#include <span>

#include "app/driver.h"
#include "app/expand_arguments.h"
#include "platform/host.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  const Host host = posix_host();
  const std::span<char* const> typed(argc > 0 ? argv + 1 : argv, argc > 0 ? argv + argc : argv);
  const auto arguments = expand_arguments(first_slot_text(host.dos_version(), running_program_path(argv[0])), typed);
  if (!arguments) return 255;
  const int status = run_program(*arguments, host);
  flush_standard_output();
  return status;
}
