// Where a run on Windows stops: a console control event (Ctrl-C,
// Ctrl-Break, the console closed), from whichever thread it comes on.
#pragma once

namespace win32_stops {

/// Ends the run on a control event, for the whole run.
void install_control_handler();

/// Removes the module's new file if one is being written, says so in one
/// line on standard error, and ends the process with the status Windows
/// gives a console program that Ctrl-C has ended (STATUS_CONTROL_C_EXIT),
/// waiting for any step on the new file that is under way to finish first.
/// The named file is left as it was, or whole when the module was already
/// in place.
[[noreturn]] void end_run_by_control_event() noexcept;

}  // namespace win32_stops
