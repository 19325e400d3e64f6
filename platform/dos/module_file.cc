// The module file's primitives on DOS. The module is written to a new file
// that this run makes in the named file's directory (5Ah from DOS 3 on; on
// DOS 2 a made name that find first shows free, created with 3Ch), closed,
// and only then put in place: standard input closed when it is a file (every
// answer has been read), the named file deleted (41h) and the new one
// renamed (56h), Ctrl-C held between the two. When standard output or error
// is the named file itself (DOS would lose clusters if an open file were
// deleted), the module goes into it through that handle instead, and the
// new file is deleted. Devices (CON, NUL, PRN) are written in place, and so
// is a name whose directory takes no new file. A name DOS cannot hold, and a
// read-only file, are refused before any call on them. From start-up to the
// end, Ctrl-C and Ctrl-Break end the run with status 1 (removing the new
// file while it exists), and a critical error fails the call that met it.
#include "platform/describe_error.h"
#include "platform/module_file.h"

#include <cstdint>
#include <string_view>

#include "platform/dos/dos.h"
#include "platform/file_identity.h"
#include "platform/module_file_io.h"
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

// What the break handler needs, set while the new file exists: the new
// file's path (the string of the ModuleFile, which stays as it is until the
// file is placed or discarded) and its open handle.
const char* pending_path = nullptr;
volatile bool pending = false;
volatile int module_handle = -1;
// The handle that looked at a name that is a device.
int probe_for_device = -1;
// Set while the module is put in place: a break then only marks itself.
volatile bool holding_breaks = false;
volatile bool break_held = false;
// Whether the named file stood when the module was begun.
bool named_file_existed = false;

bool handlers_installed = false;
dos::Vector old_break_vector;
dos::Vector old_critical_vector;

constexpr int file_not_found = 2;
constexpr int path_not_found = 3;
constexpr int access_denied = 5;
constexpr int no_more_files = 18;
constexpr int write_fault = 29;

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

// A critical error since the last call to this answers for the call: on DOS
// 2 the call itself seemed to succeed. 0 when none came.
int critical_error() {
  const int error = schemakr_critical_error;
  schemakr_critical_error = 0;
  return error;
}

// The code of a failed call: the critical error behind it, if one came.
int call_error(int error) {
  const int critical = critical_error();
  return critical != 0 ? critical : error;
}

// True when DOS cannot hold `name` as a file's name: it is empty, its last
// component is empty or only dots (A:, A:., SUB\), or it has a wildcard, a
// character a FAT name does not take, or a control byte. Such a name reaches
// no call: DOS would match a wildcard against the directory's entries, and a
// FAT disk would take a blank or forbidden entry it cannot name again.
bool name_dos_cannot_hold(const std::string& name) {
  std::size_t last = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 0x20) return true;
    for (const char forbidden : std::string_view("*?\"+,;<=>[]|"))
      if (c == static_cast<unsigned char>(forbidden)) return true;
    if (c == '\\' || c == '/' || (c == ':' && i == 1)) last = i + 1;
  }
  const std::string_view component = std::string_view(name).substr(last);
  return component.find_first_not_of('.') == std::string_view::npos;
}

bool copy_to(char* to, std::size_t room, const std::string& text) {
  if (text.size() >= room) return false;
  for (std::size_t i = 0; i < text.size(); ++i) to[i] = text[i];
  to[text.size()] = '\0';
  return true;
}

// The directory part of `name` as DOS takes it for a new file there: ".\"
// for the current directory, also behind a bare drive.
std::string directory_of(const std::string& name) {
  std::size_t end = name.size();
  while (end > 0 && name[end - 1] != '\\' && name[end - 1] != '/' && name[end - 1] != ':') --end;
  std::string directory = name.substr(0, end);
  if (directory.empty() || directory.back() == ':') directory += ".\\";
  return directory;
}

// The drive of `name` (0 for A:), the current one when it names none.
unsigned drive_of(const std::string& name) {
  if (name.size() >= 2 && name[1] == ':') {
    const char letter = name[0];
    if (letter >= 'a' && letter <= 'z') return static_cast<unsigned>(letter - 'a');
    if (letter >= 'A' && letter <= 'Z') return static_cast<unsigned>(letter - 'A');
  }
  return dos::call({.ax = 0x1900}).ax & 0xFF;
}

// The named file, while the module has it (the string of the ModuleFile).
const char* named_file = nullptr;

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

// True when none of handles 0 to 2 is the named file.
bool no_standard_handle_is_named_file() {
  for (int handle = 0; handle <= 2; ++handle)
    if (dos::standard_handle_is_named_file(handle)) return false;
  return true;
}

// Creates `path` with 3Ch, attribute 0: an ordinary file, shown by DIR.
int create_file(const char* path, int& error) {
  const dos::Registers r = dos::call({.ax = 0x3C00, .cx = 0, .dx = dos::offset_of(path)});
  if (r.carry) {
    error = call_error(static_cast<int>(r.ax));
    return -1;
  }
  return static_cast<int>(r.ax);
}

// Makes a new file with a fresh name in `directory` (see directory_of). The
// handle, or -1 with `error` set.
int make_new_file(const std::string& directory, std::string& path, int& error) {
  if (dos::version_3_or_later()) {
    // 5Ah writes the name it makes behind the directory.
    char made[80 + 13] = {};
    if (!copy_to(made, 80, directory)) {
      error = path_not_found;
      return -1;
    }
    const dos::Registers r = dos::call({.ax = 0x5A00, .cx = 0, .dx = dos::offset_of(made)});
    if (r.carry) {
      error = call_error(static_cast<int>(r.ax));
      return -1;
    }
    path = made;
    return static_cast<int>(r.ax);
  }
  // DOS 2: SK and six hex digits from the clock, counted on until find
  // first (with hidden, system and directory entries) finds no such entry.
  // (Nothing reads the transfer area after this: a search sets its own.)
  unsigned char transfer_area[43];
  dos::call({.ax = 0x1A00, .dx = dos::offset_of(transfer_area)});
  const dos::Registers clock = dos::call({.ax = 0x2C00});
  std::uint32_t number = (clock.cx << 16 | clock.dx) & 0xFFFFFF;
  for (int attempt = 0; attempt < 100; ++attempt, number = (number + 1) & 0xFFFFFF) {
    static const char digits[] = "0123456789ABCDEF";
    path = directory + "SK";
    for (int shift = 20; shift >= 0; shift -= 4) path.push_back(digits[(number >> shift) & 0xF]);
    path += ".$$$";
    const dos::Registers found = dos::call({.ax = 0x4E00, .cx = 0x16, .dx = dos::offset_of(path.c_str())});
    if (!found.carry) continue;
    const int code = call_error(static_cast<int>(found.ax));
    if (code != file_not_found && code != no_more_files) {
      error = code;
      return -1;
    }
    return create_file(path.c_str(), error);
  }
  error = access_denied;
  return -1;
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
    const std::size_t size = end - at < static_cast<long>(sizeof piece) ? static_cast<std::size_t>(end - at) : sizeof piece;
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

// Gives the file open on `handle` the date and time of the run (5701h, from
// 2Ah and 2Ch): DOSBox's FAT images would date a new module 1980, and a
// copy would keep the old file's date, so that a date check missed it.
void stamp_with_now(int handle) {
  unsigned info = 0;
  if (!dos::device_information(handle, info) || (info & dos::is_device) != 0) return;
  const dos::Registers date = dos::call({.ax = 0x2A00});
  const dos::Registers time = dos::call({.ax = 0x2C00});
  dos::call({.ax = 0x5701,
             .bx = static_cast<std::uint32_t>(handle),
             .cx = (time.cx >> 8) << 11 | (time.cx & 0xFF) << 5 | (time.dx >> 8) / 2,
             .dx = (date.cx - 1980) << 9 | (date.dx >> 8) << 5 | (date.dx & 0xFF)});
}

// The length of `handle`'s file (4202h, which leaves the position at its
// end), or -1 with `error` set.
long length_of(int handle, int& error) { return dos::seek_handle(handle, 2, 0, error); }

// Asks for the length of `handle` to be `length`, at most its length now,
// by a write of no bytes there, and reads the length back: MS-DOS and
// FreeDOS cut the file, DOSBox's FAT disks keep it as it was. 0 with `cut`
// telling which, or DOS's error code.
int cut_to(int handle, long length, bool& cut) {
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
int copy_bytes_into_named_file(ModuleFile& file, int through) {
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
        if (cut_to(to, old_length, cut) != 0 || !cut) file.cut = true;
      }
    }
    if (result == 0 && (result = copy_range(from, to, 0, old_length)) != 0) file.cut = true;
  } else if (result == 0) {
    bool cut = false;
    result = cut_to(to, length, cut);
    // (The handle stays the one that leads to the file: nothing was written.)
    if (result == 0 && !cut) result = access_denied;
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
    stamp_with_now(to);
    dos::delete_file(file.new_path.c_str());
  }
  return result;
}

// Renames `from` to `to` with 56h (DS:DX to ES:DI, both in the data
// segment): 0 or DOS's error code.
int rename_file(const char* from, const char* to) {
  const dos::Registers r = dos::call({.ax = 0x5600, .dx = dos::offset_of(from), .di = dos::offset_of(to)});
  return r.carry ? call_error(static_cast<int>(r.ax)) : critical_error();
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

const char* dos::module_new_path(int handle) noexcept {
  return pending && handle >= 0 && handle == module_handle ? pending_path : nullptr;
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

bool output_name_exists(const std::string& name) {
  // A name DOS cannot hold is refused when the module is begun, unasked.
  if (name_dos_cannot_hold(name)) return false;
  // What opens for reading exists; a directory does not open.
  int error;
  const int handle = dos::open_handle(name.c_str(), 0, error);
  if (handle >= 0) {
    dos::close_handle(handle);
    return true;
  }
  // A file another program holds open without sharing exists all the same.
  constexpr int sharing_violation = 32, lock_violation = 33;
  return error == sharing_violation || error == lock_violation;
}

namespace module_host {

NameLook look_at_name(const std::string& name, ModuleFile& file) {
  NameLook look;
  if (name_dos_cannot_hold(name)) {
    look.kind = NameKind::refused;
    look.error = dos::error_bad_name;
    return look;
  }
  critical_error();
  // An existing name must open for writing (a read-only file, a directory
  // do not); it is not emptied by this. DOSBox's FAT disks open a read-only
  // file for writing all the same: its attribute (43h) refuses it first.
  int error = 0;
  if (const dos::Registers attributes = dos::call({.ax = 0x4300, .dx = dos::offset_of(name.c_str())});
      !attributes.carry && (attributes.cx & 0x01) != 0) {
    critical_error();
    look.kind = NameKind::refused;
    look.error = access_denied;
    return look;
  }
  const int probe = dos::open_handle(name.c_str(), 1, error);
  named_file_existed = probe >= 0;
  if (named_file_existed) {
    unsigned info = 0;
    if (dos::device_information(probe, info) && (info & dos::is_device) != 0) {
      probe_for_device = probe;  // CON, NUL, PRN: written in place
      look.kind = NameKind::other;
      return look;
    }
    dos::close_handle(probe);
    file.replaced = file_identity(-1, name);
    look.kind = NameKind::file;
  } else if (const int code = call_error(error); code != file_not_found) {
    look.kind = NameKind::refused;
    look.error = code;
    return look;
  }
  file.target = name;
  named_file = file.target.c_str();
  return look;
}

int make_new_file(ModuleFile& file) {
  int error = 0;
  const int fd = ::make_new_file(directory_of(file.target), file.new_path, error);
  if (fd < 0) {
    file.new_path.clear();
    return error;
  }
  file.fd = fd;
  file.new_name = file.new_path;
  pending_path = file.new_path.c_str();
  module_handle = fd;
  pending = true;
  return 0;
}

// A directory that takes no new file (a full root directory) although its
// named file is there and can be written: the module goes to the named file
// itself.
bool new_file_refused(const ModuleFile&, int error) { return error == access_denied || named_file_existed; }

// The module goes where it is named: a device as it is; an existing file
// deleted (41h) and made anew (3Ch), which leaves every FAT sound, unless a
// standard handle is a file on its drive (DOS loses clusters when an open
// file is deleted). Then it is cut by a write of no bytes, its length read
// back, and made anew with 3Ch over it where the drive kept the length
// (DOSBox's FAT disks): a new name is created.
int open_in_place(ModuleFile& file, bool file_on_disk) {
  if (!file_on_disk && probe_for_device >= 0) {
    file.fd = probe_for_device;
    probe_for_device = -1;
    return 0;
  }
  int error = 0;
  if (named_file_existed && no_standard_handle_is_named_file()) {
    error = call_error(dos::delete_file(file.name.c_str()));
    if (error == file_not_found) error = 0;
    if (error != 0) return error;
    named_file_existed = false;
  }
  if (!named_file_existed) {
    file.fd = create_file(file.name.c_str(), error);
  } else {
    file.fd = dos::open_handle(file.name.c_str(), 1, error);
    bool cut = false;
    if (file.fd >= 0 && (error = cut_to(file.fd, 0, cut)) == 0 && !cut) {
      dos::close_handle(file.fd);
      file.fd = create_file(file.name.c_str(), error);
    } else if (file.fd >= 0 && error != 0) {
      dos::close_handle(file.fd);
      file.fd = -1;
    }
  }
  if (file.fd < 0) return error != 0 ? error : access_denied;
  file.cut = true;
  return 0;
}

// A new file on DOS has no owner or access list to take.
AttributesGiven give_old_attributes(ModuleFile&) { return {}; }

int copy_into_named_file(ModuleFile&) { return access_denied; }

int put_in_place(ModuleFile& file) {
  int error = 0;
  // Every answer has been read: standard input, when it is a file, is
  // closed before the named file is replaced, so that DOS writes back no
  // buffered sector of it over the module and it keeps no file open there.
  if (unsigned info = 0; dos::device_information(0, info) && (info & dos::is_device) == 0) dos::close_handle(0);
  // A standard handle that is the named file keeps it open: it is not
  // deleted under the handle, and the module goes in through it (standard
  // output or error), so that DOS keeps one view of the file.
  int through = -1;
  for (int handle = 0; handle <= 2 && named_file_existed; ++handle)
    if (dos::standard_handle_is_named_file(handle)) through = handle;
  if (through >= 0) {
    error = copy_bytes_into_named_file(file, through);
  } else {
    if (named_file_existed) {
      error = call_error(dos::delete_file(file.target.c_str()));
      if (error == file_not_found) error = 0;
    }
    if (error == 0) error = rename_file(file.new_path.c_str(), file.target.c_str());
  }
  if (error == 0) pending = false;
  return error;
}

int remove_new_file(ModuleFile& file) {
  pending = false;
  const int error = call_error(dos::delete_file(file.new_path.c_str()));
  return error == file_not_found ? 0 : error;
}

void let_go_of_name(ModuleFile&) {
  named_file = nullptr;
  if (probe_for_device >= 0) dos::close_handle(probe_for_device);
  probe_for_device = -1;
}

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

bool enter_stop() noexcept { return false; }

void leave_stop(bool) noexcept {}

void remove_new_file_at_stop() noexcept {
  pending = false;
  // DOS must not delete a file that is still open.
  if (module_handle >= 0) dos::close_handle(module_handle);
  module_handle = -1;
  dos::delete_file(pending_path);
}

bool standard_error_is_module() noexcept { return false; }

// The data segment has no byte to spare for what was written last.
bool standard_error_mid_line() noexcept { return false; }

void write_stop_line(const std::string_view* pieces, std::size_t count) noexcept {
  for (std::size_t i = 0; i < count; ++i) write_error_handle(pieces[i]);
}

const std::string_view stop_line_end = "\r\n";

}  // namespace module_host

// The data segment holds everything: small pieces leave room for the tables.
const std::size_t module_write_piece = 4096;
const std::size_t module_first_piece = 4096;

int write_module_bytes(int fd, std::string_view text) {
  // Never a write of 0 bytes: that would cut the file short.
  critical_error();
  while (!text.empty()) {
#ifdef SCHEMAKR_TEST_SEAMS
    // Where real DOS would meet a write-protected disk: INT 24h is raised
    // as DOS raises it (AH bit 0: a write; DI: write protect) and the
    // write goes on as its answer says.
    if (dos::test_seam('W')) {
      unsigned answer;
      asm volatile("int $0x24" : "=a"(answer) : "a"(0x0100u), "D"(0u) : "memory", "cc");
      if ((answer & 0xFF) == 3) return call_error(83);
      if (const int critical = critical_error()) return critical;
    }
#endif
    int error = 0;
    const std::size_t size = text.size() > 0xFE00 ? 0xFE00 : text.size();
    const long written = dos::write_handle(fd, text.data(), size, error);
    if (written < 0) {
      // A device (AUX with no port behind it) that takes no byte: DOS's
      // code says nothing a user could act on ("Insufficient memory"), so
      // the reason is a device's.
      const int critical = critical_error();
      if (critical != 0) return critical;
      unsigned info = 0;
      return dos::device_information(fd, info) && (info & dos::is_device) != 0 ? write_fault : error;
    }
    if (const int critical = critical_error()) return critical;
    if (written == 0) return dos::error_disk_full;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

int close_module_handle(int fd) {
  if (fd == module_handle) module_handle = -1;
  stamp_with_now(fd);
  critical_error();
  const int error = dos::close_handle(fd);
  return error != 0 ? call_error(error) : critical_error();
}

std::string describe_error(int error) {
  switch (error) {
    case 1: return "Invalid function";
    case 2: return "File not found";
    case 3: return "Path not found";
    case 4: return "Too many open files";
    case 5: return "Access denied";
    case 6: return "Invalid handle";
    case 8: return "Insufficient memory";
    case 15: return "Invalid drive";
    case 19: return "Write protect error";
    case 21: return "Drive not ready";
    case 29: return "Write fault";
    case 30: return "Read fault";
    case 31: return "General failure";
    case 32: return "Sharing violation";
    case 33: return "Lock violation";
    case dos::error_disk_full: return "Disk full";
    case dos::error_bad_name: return "Invalid name";
    default: return "DOS error " + std::to_string(error);
  }
}
