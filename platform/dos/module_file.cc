// The module file's primitives on DOS. The module is written to a new file
// that this run makes in the named file's directory (new_file.cc), closed,
// and only then put in place: standard input closed when it is a file (every
// answer has been read), the named file deleted (41h) and the new one
// renamed (56h), stops held between the two (stops.cc). When standard output
// or error is the named file itself (DOS would lose clusters if an open file
// were deleted), the module goes into it through that handle instead
// (named_file.cc), and the new file is deleted. Devices (CON, NUL, PRN) are
// written in place, and so is a name whose directory takes no new file. A
// name DOS cannot hold, and a read-only file, are refused before any call on
// them.
#include "platform/module_file.h"

#include <cstdint>
#include <string_view>

#include "platform/dos/dos.h"
#include "platform/dos/named_file.h"
#include "platform/dos/new_file.h"
#include "platform/dos/stops.h"
#include "platform/file_identity.h"
#include "platform/module_file_io.h"
#include "platform/process.h"

using dos::call_error;
using dos::critical_error;

namespace {

// The handle that looked at a name that is a device.
int probe_for_device = -1;
// Whether the named file stood when the module was begun.
bool named_file_existed = false;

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

// Renames `from` to `to` with 56h (DS:DX to ES:DI, both in the data
// segment): 0 or DOS's error code.
int rename_file(const char* from, const char* to) {
  const dos::Registers r = dos::call({.ax = 0x5600, .dx = dos::offset_of(from), .di = dos::offset_of(to)});
  return r.carry ? call_error(static_cast<int>(r.ax)) : critical_error();
}

}  // namespace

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
    look.error = dos::error_access_denied;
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
  } else if (const int code = call_error(error); code != dos::error_file_not_found) {
    look.kind = NameKind::refused;
    look.error = code;
    return look;
  }
  file.target = name;
  dos::hold_named_file(file.target.c_str());
  return look;
}

int make_new_file(ModuleFile& file) {
  int error = 0;
  const int fd = dos::make_module_new_file(file.target, file.new_path, error);
  if (fd < 0) {
    file.new_path.clear();
    return error;
  }
  file.handle = fd;
  file.new_name = file.new_path;
  return 0;
}

// A directory that takes no new file (a full root directory) although its
// named file is there and can be written: the module goes to the named file
// itself.
bool new_file_refused(const ModuleFile&, int error) { return error == dos::error_access_denied || named_file_existed; }

// The module goes where it is named: a device as it is; an existing file
// deleted (41h) and made anew (3Ch), which leaves every FAT sound, unless a
// standard handle is a file on its drive (DOS loses clusters when an open
// file is deleted). Then it is cut by a write of no bytes, its length read
// back, and made anew with 3Ch over it where the drive kept the length
// (DOSBox's FAT disks): a new name is created.
int open_in_place(ModuleFile& file, bool file_on_disk) {
  if (!file_on_disk && probe_for_device >= 0) {
    file.handle = probe_for_device;
    probe_for_device = -1;
    return 0;
  }
  int error = 0;
  if (named_file_existed && dos::no_standard_handle_is_named_file()) {
    error = call_error(dos::delete_file(file.name.c_str()));
    if (error == dos::error_file_not_found) error = 0;
    if (error != 0) return error;
    named_file_existed = false;
  }
  if (!named_file_existed) {
    file.handle = dos::create_file(file.name.c_str(), error);
  } else {
    file.handle = dos::open_handle(file.name.c_str(), 1, error);
    bool cut = false;
    if (file.handle >= 0 && (error = dos::cut_to(file.handle, 0, cut)) == 0 && !cut) {
      dos::close_handle(file.handle);
      file.handle = dos::create_file(file.name.c_str(), error);
    } else if (file.handle >= 0 && error != 0) {
      dos::close_handle(file.handle);
      file.handle = -1;
    }
  }
  if (file.handle < 0) return error != 0 ? error : dos::error_access_denied;
  file.cut = true;
  return 0;
}

// A new file on DOS has no owner or access list to take.
AttributesGiven give_old_attributes(ModuleFile&) { return {}; }

int copy_into_named_file(ModuleFile&) { return dos::error_access_denied; }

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
#ifdef SCHEMAKR_TEST_SEAMS
  // Where real DOS could see Ctrl-C while the module is put in place.
  if (dos::test_seam('P')) asm volatile("int $0x23" ::: "memory");
#endif
  if (through >= 0) {
    error = dos::copy_bytes_into_named_file(file, through);
  } else {
    if (named_file_existed) {
      error = call_error(dos::delete_file(file.target.c_str()));
      if (error == dos::error_file_not_found) error = 0;
    }
    if (error == 0) error = rename_file(file.new_path.c_str(), file.target.c_str());
  }
  if (error == 0) dos::new_file_settled();
  return error;
}

int remove_new_file(ModuleFile& file) {
  dos::new_file_settled();
  const int error = call_error(dos::delete_file(file.new_path.c_str()));
  return error == dos::error_file_not_found ? 0 : error;
}

void let_go_of_name(ModuleFile&) {
  dos::hold_named_file(nullptr);
  if (probe_for_device >= 0) dos::close_handle(probe_for_device);
  probe_for_device = -1;
}

bool standard_error_is_module() noexcept { return false; }

bool standard_error_mid_line() noexcept { return dos::console_mid_line(); }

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
    // Where real DOS would see Ctrl-C during a write (INT 23h), or meet a
    // write-protected disk: INT 24h is raised as DOS raises it (AH bit 0: a
    // write; DI: write protect) and the write goes on as its answer says.
    if (dos::test_seam('C')) asm volatile("int $0x23" ::: "memory");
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
      return dos::device_information(fd, info) && (info & dos::is_device) != 0 ? dos::error_write_fault : error;
    }
    if (const int critical = critical_error()) return critical;
    if (written == 0) return dos::error_disk_full;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

int close_module_handle(int fd) {
  dos::new_file_closed(fd);
  dos::stamp_with_now(fd);
  critical_error();
  const int error = dos::close_handle(fd);
  return error != 0 ? call_error(error) : critical_error();
}
