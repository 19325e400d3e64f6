// The end of a run by a console control event (Ctrl-C, Ctrl-Break, the
// console closed), from whichever thread it comes on.
#pragma once

/// Removes the module's new file if one is being written, says so in one
/// line on standard error, and ends the process with `status`, waiting for
/// any step on the new file that is under way to finish first. The named
/// file is left as it was, or whole when the module was already in place.
[[noreturn]] void end_run_by_control_event(unsigned status) noexcept;
