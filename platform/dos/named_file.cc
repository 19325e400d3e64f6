// The file the module is named, on DOS, where more than its name is asked.
// A standard handle counts as that file by what DOS tells of both (drive,
// date and time, length); the module then goes into it through that handle,
// so that DOS keeps one view of the file, in an order that leaves it as it
// was or the whole new module, never a mix.
#include "platform/dos/named_file.h"

#include <cstdint>

#include "platform/dos/dos.h"
#include "platform/dos/stops.h"
#include "platform/output_file.h"

using dos::call_error;
using dos::critical_error;

namespace {

// The named file, while the module has it (the string of the ModuleFile).
const char* named_file = nullptr;

// The drive of `name` (0 for A:), the current one when it names none.
unsigned drive_of(const std::string& name) {
  if (name.size() >= 2 && name[1] == ':') {
    const char letter = name[0];
    if (letter >= 'a' && letter <= 'z') return static_cast<unsigned>(letter - 'a');
    if (letter >= 'A' && letter <= 'Z') return static_cast<unsigned>(letter - 'A');
  }
  return dos::call({.ax = 0x1900}).ax & 0xFF;
}

// The date and time of the file open on `handle` (5700h), as one number;
// -1 when DOS gives none.
long date_and_time(int handle) {
  const dos::Registers r = dos::call({.ax = 0x5700, .bx = static_cast<std::uint32_t>(handle)});
  return r.carry ? -1 : static_cast<long>(r.dx << 16 | r.cx);
}

// The length of the file open on `handle`, its position kept; -1 when DOS
// gives none.
long length_kept_position(int handle) {
  int error = 0;
  const long at = dos::seek_handle(handle, 1, 0, error);
  if (at < 0) return -1;
  const long length = dos::seek_handle(handle, 2, 0, error);
  dos::seek_handle(handle, 0, static_cast<unsigned long>(at), error);
  return length;
}

// Copies the bytes of `from` between `begin` and `end` to the same place in
// `to`. 0 or DOS's error code.
int copy_range(int from, int to, long begin, long end) {
  int error = 0;
  if (dos::seek_handle(from, 0, static_cast<unsigned long>(begin), error) < 0 ||
      dos::seek_handle(to, 0, static_cast<unsigned long>(begin), error) < 0)
    return call_error(error);
  char piece[1024];
  for (long at = begin; at < end;) {
    const std::size_t size =
        end - at < static_cast<long>(sizeof piece) ? static_cast<std::size_t>(end - at) : sizeof piece;
    const long got = dos::read_handle(from, piece, size, error);
    if (got < 0) return call_error(error);
    if (got == 0) return dos::error_disk_full;  // the new file is shorter than it was
    const long written = dos::write_handle(to, piece, static_cast<std::size_t>(got), error);
    if (written < 0) return call_error(error);
    if (const int critical = critical_error()) return critical;
    if (written != got) return dos::error_disk_full;
    at += got;
  }
  return 0;
}

// The length of `handle`'s file (4202h, which leaves the position at its
// end), or -1 with `error` set.
long length_of(int handle, int& error) { return dos::seek_handle(handle, 2, 0, error); }

// True when `drive` (0 for A:) has the free clusters that a file growing
// from `from` to `to` bytes takes (36h); true too when DOS cannot say.
bool room_to_grow(unsigned drive, long from, long to) {
  const dos::Registers r = dos::call({.ax = 0x3600, .dx = drive + 1});
  if ((r.ax & 0xFFFF) == 0xFFFF) return true;
  const unsigned long cluster = static_cast<unsigned long>(r.ax) * r.cx;
  if (cluster == 0) return true;
  const unsigned long clusters_now = (static_cast<unsigned long>(from) + cluster - 1) / cluster;
  const unsigned long clusters_then = (static_cast<unsigned long>(to) + cluster - 1) / cluster;
  return clusters_then - clusters_now <= r.bx;
}

}  // namespace

void dos::hold_named_file(const char* name) noexcept { named_file = name; }

const char* dos::module_named_file() noexcept { return named_file; }

// A standard handle is the named file when it is a file on the named file's
// drive whose date and time are the named file's, and whose length is what
// this run has written to it (standard output and error) or the named file's
// (standard input). DOS tells no more: a file that agrees in all of these
// counts as the named one.
bool dos::standard_handle_is_named_file(int handle) noexcept {
  unsigned info = 0;
  if (named_file == nullptr || !dos::device_information(handle, info) || (info & dos::is_device) != 0 ||
      (info & 0x3F) != drive_of(named_file))
    return false;
  int error = 0;
  const int named = dos::open_handle(named_file, 0, error);
  if (named < 0) return false;
  const long named_stamp = date_and_time(named);
  int ignored = 0;
  const long named_length = length_of(named, ignored);
  dos::close_handle(named);
  const long length = length_kept_position(handle);
  const long written = handle == 0 ? named_length : static_cast<long>(dos::bytes_written_to(handle));
  return named_stamp >= 0 && named_stamp == date_and_time(handle) && length == written;
}

// True when none of handles 0 to 2 is the named file.
bool dos::no_standard_handle_is_named_file() noexcept {
  for (int handle = 0; handle <= 2; ++handle)
    if (dos::standard_handle_is_named_file(handle)) return false;
  return true;
}

// Asks for the length of `handle` to be `length`, at most its length now,
// by a write of no bytes there, and reads the length back: MS-DOS and
// FreeDOS cut the file, DOSBox's FAT disks keep it as it was. 0 with `cut`
// telling which, or DOS's error code.
int dos::cut_to(int handle, long length, bool& cut) {
  cut = false;
  int error = 0;
  if (dos::seek_handle(handle, 0, static_cast<unsigned long>(length), error) < 0) return call_error(error);
  if (dos::write_handle(handle, "", 0, error) < 0) return call_error(error);
  if (const int critical = critical_error()) return critical;
  const long now = length_of(handle, error);
  if (now < 0) return call_error(error);
  cut = now == length;
  return 0;
}

// Gives the file open on `handle` the date and time of the run (5701h, from
// 2Ah and 2Ch): DOSBox's FAT images would date a new module 1980, and a
// copy would keep the old file's date, so that a date check missed it.
void dos::stamp_with_now(int handle) {
  unsigned info = 0;
  if (!dos::device_information(handle, info) || (info & dos::is_device) != 0) return;
  const dos::Registers date = dos::call({.ax = 0x2A00});
  const dos::Registers time = dos::call({.ax = 0x2C00});
  dos::call({.ax = 0x5701,
             .bx = static_cast<std::uint32_t>(handle),
             .cx = (time.cx >> 8) << 11 | (time.cx & 0xFF) << 5 | (time.dx >> 8) / 2,
             .dx = (date.cx - 1980) << 9 | (date.dx >> 8) << 5 | (date.dx & 0xFF)});
}

// Copies the new file's bytes into the named file through `through`, a
// standard handle that is that file, so that the file ends as what it held
// or the whole new module, and sets `file.cut` when it could be neither. A
// longer module first writes what it has beyond the old length, where a disk
// too full for it is found (free clusters looked at first) before a byte of
// the old text is touched; then the rest over the old text. A shorter one
// first cuts the file to the new length and reads the length back: a drive
// that does not cut (DOSBox's FAT disks) has then changed nothing, and
// nothing more is written. Every length is read back with 4202h. 0 or DOS's
// error code.
int dos::copy_bytes_into_named_file(ModuleFile& file, int through) {
  int error = 0;
  const int from = dos::open_handle(file.new_path.c_str(), 0, error);
  if (from < 0) return call_error(error);
  int to = through;
  const long length = length_of(from, error);
  const long old_length = length < 0 ? -1 : length_of(to, error);
  int result = length < 0 || old_length < 0 ? call_error(error) : 0;
  if (result == 0 && length >= old_length) {
    if (length > old_length) {
      if (!room_to_grow(drive_of(file.target), old_length, length)) {
        result = dos::error_disk_full;
      } else if ((result = copy_range(from, to, old_length, length)) != 0) {
        // The old text is still all there, behind it what was written.
        bool cut = false;
        if (dos::cut_to(to, old_length, cut) != 0 || !cut) file.cut = true;
      }
    }
    if (result == 0 && (result = copy_range(from, to, 0, old_length)) != 0) file.cut = true;
  } else if (result == 0) {
    bool cut = false;
    result = dos::cut_to(to, length, cut);
    // (The handle stays the one that leads to the file: nothing was written.)
    if (result == 0 && !cut) result = dos::error_access_denied;
    if (result == 0 && (result = copy_range(from, to, 0, length)) != 0) file.cut = true;
  }
  if (result == 0) {
    // Whatever the drive did, the named file holds the new module's bytes
    // alone.
    const long now = length_of(to, error);
    if (now != length) {
      result = now < 0 ? call_error(error) : dos::error_disk_full;
      file.cut = true;
    }
  }
  dos::close_handle(from);
  if (result == 0) {
    dos::stamp_with_now(to);
    dos::delete_file(file.new_path.c_str());
  }
  return result;
}
