// How a run ends when memory fails, on the hosts whose C++ run-time has
// exceptions (POSIX, Windows): a failed allocation there throws, and a throw
// that nothing takes ends in the terminate handler set here. The nothrow
// form of new still only asks, so the table reader and the module's buffer
// can try for room and do with less.
#include <exception>
#include <new>
#include <string_view>

#include "platform/output_file.h"
#include "platform/process.h"

namespace {

// The last stop for an allocation that failed where no code could take it:
// the run ends as a short memory does, in one line and with status 255.
// Nothing else can end up here but a fault of the program, which ends so
// too, named for what it is. With no exception at all, memory was too short
// even to make one.
[[noreturn]] void end_at_terminate() {
  std::string_view reason = "Not enough memory";
  if (const std::exception_ptr failure = std::current_exception()) {
    reason = "Program fault";
    try {
      std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
      reason = "Not enough memory";
    } catch (...) {
    }
  }
  if (!abandon_module_file(reason)) {
    write_error_handle(reason);
    write_error_handle("\n");
  }
  end_process(255);
}

}  // namespace

void end_run_when_memory_fails() { std::set_terminate(end_at_terminate); }
