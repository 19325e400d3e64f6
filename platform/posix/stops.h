// The signals that stop a run on POSIX hosts, and what the rest of the
// host needs of their handlers.
#pragma once

#include <csignal>

#include <termios.h>

namespace posix_stops {

/// For the whole run: a closed pipe and a file-size limit become write
/// errors, and every signal whose usual effect ends the run first puts the
/// terminal back and abandons the module. A signal that was ignored at the
/// start (under nohup, say) stays ignored.
void install_run_handlers();

/// The terminal's settings as they were before a key was awaited, and those
/// of the key read. While `key_mode_active` is set, a handler puts the
/// saved ones back before its signal takes effect.
extern termios saved_mode;
extern termios key_mode;
extern volatile sig_atomic_t key_mode_active;

/// While a key is awaited, Ctrl-Z gives the shell back its terminal, stops,
/// and takes the key mode up again when continued; removing the handler
/// puts back what was there before.
void install_key_handlers();
void remove_key_handlers();

}  // namespace posix_stops
