// Where the DOS program stops. From start-up to the end, Ctrl-C and
// Ctrl-Break end the run with status 1 (the module policy removes the new
// file while it exists and tells of the stop), except while a step on the
// module is held: then the break is kept and ends the run when the step is
// whole. A critical error fails the call that met it. The handlers
// themselves are in breaks.S; every way out (main's return in start.S, and
// end_process) puts DOS's vectors back.
#include "platform/dos/stops.h"

#include <cstdint>

#include "platform/dos/dos.h"
#include "platform/module_file.h"
#include "platform/output_file.h"
#include "platform/process.h"

// Shared with the handlers in breaks.S.
extern "C" {
std::uint16_t schemakr_critical_error = 0;  // DOS's code of the last critical error; 0 for none
unsigned char schemakr_critical_answer = 3;
void schemakr_int23();
void schemakr_int24();
void schemakr_keep_data_segment();
void schemakr_on_break();
}

namespace {

// Set while the module is put in place: a break then only marks itself.
volatile bool holding_breaks = false;
volatile bool break_held = false;

bool handlers_installed = false;
dos::Vector old_break_vector;
dos::Vector old_critical_vector;

void install_handlers() {
  if (handlers_installed) return;
  schemakr_keep_data_segment();
  schemakr_critical_answer = dos::version_3_or_later() ? 3 : 0;
  old_break_vector = dos::get_vector(0x23);
  old_critical_vector = dos::get_vector(0x24);
  const std::uint16_t code = dos::code_segment();
  dos::set_vector(0x23, {code, static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(&schemakr_int23))});
  dos::set_vector(0x24, {code, static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(&schemakr_int24))});
  handlers_installed = true;
}

}  // namespace

// From the start-up code, before main and after it returns: Ctrl-C,
// Ctrl-Break and critical errors are the program's own from the first
// question to the last.
extern "C" void schemakr_install_break_handlers() { install_handlers(); }
extern "C" void schemakr_restore_break_handlers() { dos::restore_break_handlers(); }

void dos::restore_break_handlers() noexcept {
  if (!handlers_installed) return;
  handlers_installed = false;
  dos::set_vector(0x23, old_break_vector);
  dos::set_vector(0x24, old_critical_vector);
}

int dos::critical_error() noexcept {
  const int error = schemakr_critical_error;
  schemakr_critical_error = 0;
  return error;
}

int dos::call_error(int error) noexcept {
  const int critical = critical_error();
  return critical != 0 ? critical : error;
}

// Ctrl-C or Ctrl-Break, from the INT 23h handler.
extern "C" void schemakr_on_break() {
  if (holding_breaks) {
    break_held = true;
    return;
  }
  abandon_module_file("SCHEMAKR stopped");
  end_process(1);
}

void end_process(int status) {
  dos::restore_break_handlers();
  dos::call({.ax = 0x4C00u | (static_cast<unsigned>(status) & 0xFF)});
  __builtin_unreachable();
}

namespace module_host {

void hold_stops() { holding_breaks = true; }

void release_stops() {
  holding_breaks = false;
  // A break that came during the step ends the run now that the step is
  // whole.
  if (break_held) {
    break_held = false;
    schemakr_on_break();
  }
}

// A break on DOS runs in the program's one thread, between two calls.
bool enter_stop() noexcept { return false; }

void leave_stop(bool) noexcept {}

}  // namespace module_host
