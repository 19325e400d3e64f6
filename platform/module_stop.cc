// The module at a stop, the same on every host. The record is in static
// storage and the state a sig_atomic_t, so that a handler reads it whole
// and takes no memory.
#include "platform/module_stop.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t stop_state = static_cast<std::sig_atomic_t>(ModuleAtStop::none);
// The module's name (the string of the ModuleFile, which stays as it is
// until the module is placed or discarded) and whether a file stood there.
const char* stop_name = nullptr;
std::size_t stop_name_size = 0;
bool stop_name_existed = false;

// The stop line: on a line of its own, what became of the named file.
void tell_stop(ModuleAtStop state, std::string_view reason) noexcept {
  const std::string_view outcome = state == ModuleAtStop::named_file || state == ModuleAtStop::copying
                                       ? " is incomplete"
                                   : stop_name_existed ? " is unchanged"
                                                       : " was not made";
  const std::string_view pieces[] = {module_host::standard_error_mid_line() ? module_host::stop_line_end : "",
                                     reason,
                                     ": ",
                                     std::string_view(stop_name, stop_name_size),
                                     outcome,
                                     module_host::stop_line_end};
  module_host::write_stop_line(pieces, sizeof pieces / sizeof pieces[0]);
}

}  // namespace

void record_for_stop(const ModuleFile& file, ModuleAtStop state) {
  stop_name = file.name.c_str();
  stop_name_size = file.name.size();
  stop_name_existed = file.existed;
  stop_state = static_cast<std::sig_atomic_t>(state);
}

void clear_for_stop() { stop_state = static_cast<std::sig_atomic_t>(ModuleAtStop::none); }

bool abandon_module_file(std::string_view reason) noexcept {
  const bool entered = module_host::enter_stop();
  const auto state = static_cast<ModuleAtStop>(stop_state);
  clear_for_stop();
  if (state == ModuleAtStop::new_file || state == ModuleAtStop::copying) module_host::remove_new_file_at_stop();
  if (state != ModuleAtStop::none && !module_host::standard_error_is_module()) tell_stop(state, reason);
  module_host::leave_stop(entered);
  return state != ModuleAtStop::none;
}
