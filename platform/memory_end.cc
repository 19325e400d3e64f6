// How a run ends when memory fails once the argument list is made, on every
// host: the module's new file, if one is being written, goes first, then one
// line goes to standard error, and the status is 255.
//
// Where the C++ run-time has exceptions, a failed allocation throws, and a
// throw that nothing takes ends in the terminate handler set here; the
// nothrow form of new still only asks, so the table reader and the module's
// buffer can try for room and do with less. Where it has none, the run-time
// calls the new handler in place of failing, and its nothrow form never
// does.
#include <new>
#include <string_view>
#if __cpp_exceptions
#include <exception>
#endif

#include "platform/module_file.h"
#include "platform/output_file.h"
#include "platform/process.h"

namespace {

// Ends the run at once for `reason`, taking no memory.
[[noreturn]] void end_run_at_once(std::string_view reason) noexcept {
  if (!abandon_module_file(reason)) {
    write_error_handle(reason);
    write_error_handle(module_host::stop_line_end);
  }
  end_process(255);
}

#if __cpp_exceptions
// The last stop for an allocation that failed where no code could take it.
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
  end_run_at_once(reason);
}
#else
void end_when_new_fails() { end_run_at_once("Not enough memory"); }
#endif

}  // namespace

void end_run_when_memory_fails() {
#if __cpp_exceptions
  std::set_terminate(end_at_terminate);
#else
  std::set_new_handler(end_when_new_fails);
#endif
}
