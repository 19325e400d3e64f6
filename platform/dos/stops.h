// The DOS host's stops: Ctrl-C and Ctrl-Break (INT 23h) and critical errors
// (INT 24h), whose handlers are the program's own from start-up to the end.
#pragma once

namespace dos {

/// Puts the interrupt vectors of Ctrl-C and critical errors back as they
/// were before the program; nothing when they are DOS's.
void restore_break_handlers() noexcept;

/// DOS's code of the critical error that came since the last call to this,
/// which then counts as answered; 0 when none came. On DOS 2 the call that
/// met it seemed to succeed.
int critical_error() noexcept;

/// The code of a failed call: the critical error behind it, if one came,
/// else `error`.
int call_error(int error) noexcept;

}  // namespace dos
