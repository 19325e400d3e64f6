// The few ways in which the DOS host reaches the system: INT 21h with the
// registers it reads and writes, and bytes read from another segment.
//
// The program runs in the small model: code in one segment, and data, heap
// and stack in another that DS, ES and SS all hold for the whole run, so a
// pointer is an offset in it. Far memory (the program segment prefix, the
// environment) is read through FS, which nothing else uses.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dos {

/// The registers of one INT 21h call. Only the low 16 bits of each count;
/// `carry` is the carry flag on return, set when DOS reports an error (its
/// code is then in `ax`).
struct Registers {
  std::uint32_t ax = 0;
  std::uint32_t bx = 0;
  std::uint32_t cx = 0;
  std::uint32_t dx = 0;
  std::uint32_t si = 0;
  std::uint32_t di = 0;
  bool carry = false;
};

inline Registers call(Registers r) {
  unsigned char carry;
  asm volatile("int $0x21\n\tsetc %6"
               : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di), "=m"(carry)
               :
               : "memory", "cc");
  r.ax &= 0xFFFF;
  r.bx &= 0xFFFF;
  r.cx &= 0xFFFF;
  r.dx &= 0xFFFF;
  r.carry = carry != 0;
  return r;
}

/// The offset of `p` in the data segment, as DOS takes it in DX, SI or DI.
inline std::uint32_t offset_of(const void* p) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
}

/// The byte at `segment`:`offset`.
inline unsigned char far_byte(std::uint16_t segment, std::uint16_t offset) {
  unsigned char value;
  asm volatile("movw %1, %%fs\n\tmovb %%fs:(%2), %0"
               : "=q"(value)
               : "r"(segment), "r"(static_cast<std::uint32_t>(offset))
               : "memory");
  return value;
}

/// The 16-bit word at `segment`:`offset`.
inline std::uint16_t far_word(std::uint16_t segment, std::uint16_t offset) {
  return static_cast<std::uint16_t>(far_byte(segment, offset) | far_byte(segment, offset + 1) << 8);
}

/// The segment of the program segment prefix, kept by the start-up code.
extern "C" {
extern std::uint16_t schemakr_psp_segment;
}

/// DOS's version: major in the low byte, minor in the high byte, as 30h
/// gives it.
inline unsigned version_word() { return static_cast<unsigned>(call({.ax = 0x3000}).ax); }

inline bool version_3_or_later() { return (version_word() & 0xFF) >= 3; }

/// True when `handle` is open; `info` gets its device information (IOCTL 4400h).
inline bool device_information(int handle, unsigned& info) {
  const Registers r = call({.ax = 0x4400, .bx = static_cast<std::uint32_t>(handle)});
  if (r.carry) return false;
  info = r.dx;
  return true;
}

/// Bit 7 of the device information: a character device, not a file.
constexpr unsigned is_device = 0x80;
/// Bit 1 of a character device's information: the console's output.
constexpr unsigned is_console_output = 0x02;
/// Bit 0 of a character device's information: the console's input.
constexpr unsigned is_console_input = 0x01;

/// Reads (3Fh) or writes (40h, in `ax`) up to `size` bytes. The count moved
/// (0 at the end of a read), or -1 with `error` set.
inline long transfer(std::uint32_t ax, int handle, const void* data, std::size_t size, int& error) {
  const Registers r = call({.ax = ax,
                            .bx = static_cast<std::uint32_t>(handle),
                            .cx = static_cast<std::uint32_t>(size),
                            .dx = offset_of(data)});
  if (r.carry) {
    error = static_cast<int>(r.ax);
    return -1;
  }
  return static_cast<long>(r.ax);
}

/// Writes `size` bytes with 40h. The count written, or -1 with `error` set.
inline long write_handle(int handle, const void* data, std::size_t size, int& error) {
  return transfer(0x4000, handle, data, size, error);
}

/// Reads up to `size` bytes with 3Fh. The count read (0 at the end), or -1
/// with `error` set.
inline long read_handle(int handle, void* data, std::size_t size, int& error) {
  return transfer(0x3F00, handle, data, size, error);
}

/// Opens the ASCIIZ `name` with 3Dh in `mode` (0 read, 1 write, 2 both).
/// The handle, or -1 with `error` set.
inline int open_handle(const char* name, unsigned mode, int& error) {
  const Registers r = call({.ax = 0x3D00 | mode, .dx = offset_of(name)});
  if (r.carry) {
    error = static_cast<int>(r.ax);
    return -1;
  }
  return static_cast<int>(r.ax);
}

/// Closes `handle` with 3Eh: 0, or DOS's error code.
inline int close_handle(int handle) {
  const Registers r = call({.ax = 0x3E00, .bx = static_cast<std::uint32_t>(handle)});
  return r.carry ? static_cast<int>(r.ax) : 0;
}

/// Moves `handle`'s position (42h) to `offset` from the start (`how` 0) or
/// the end (2). The new position, or -1 with `error` set.
inline long seek_handle(int handle, unsigned how, unsigned long offset, int& error) {
  const Registers r = call({.ax = 0x4200 | how,
                            .bx = static_cast<std::uint32_t>(handle),
                            .cx = static_cast<std::uint32_t>(offset >> 16),
                            .dx = static_cast<std::uint32_t>(offset & 0xFFFF)});
  if (r.carry) {
    error = static_cast<int>(r.ax);
    return -1;
  }
  return static_cast<long>(r.dx << 16 | r.ax);
}

/// Deletes the file `name` (41h): 0, or DOS's error code.
inline int delete_file(const char* name) {
  const Registers r = call({.ax = 0x4100, .dx = offset_of(name)});
  return r.carry ? static_cast<int>(r.ax) : 0;
}

/// An interrupt vector: where the handler of one interrupt is.
struct Vector {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
};

/// The vector of interrupt `number` (35h), which comes in ES:BX; ES is put
/// back.
inline Vector get_vector(unsigned number) {
  std::uint16_t segment, offset;
  asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %%cx\n\tpopw %%es"
               : "=c"(segment), "=b"(offset)
               : "a"(0x3500 | number)
               : "memory");
  return Vector{segment, offset};
}

/// Sets the vector of interrupt `number` (25h, from DS:DX); DS is put back.
inline void set_vector(unsigned number, Vector vector) {
  asm volatile("pushw %%ds\n\tmovw %%cx, %%ds\n\tint $0x21\n\tpopw %%ds"
               :
               : "a"(0x2500 | number), "c"(vector.segment), "d"(vector.offset)
               : "memory");
}

/// The code segment, where the program's interrupt handlers are.
inline std::uint16_t code_segment() {
  std::uint16_t segment;
  asm("movw %%cs, %0" : "=r"(segment));
  return segment;
}

/// The bytes this run has written to standard handle 1 or 2.
unsigned long bytes_written_to(int handle) noexcept;

/// True when standard output and standard error are both the console and
/// the last line written there is not ended.
bool console_mid_line() noexcept;

#ifdef SCHEMAKR_TEST_SEAMS
/// In a test build: true when the test's plan (the environment variable
/// SKSEAM, a letter and a count: K3 is the third key) says that this event
/// of `kind` is where DOSBox should have done what real DOS does. 'K' a key
/// (Ctrl-C comes; with 'M' an allocation finds no room), 'L' a line read
/// (Ctrl-C comes), 'R' a table read (a critical error comes), 'W' and 'C' a
/// write to the module (a critical error, Ctrl-C comes), 'P' the module put
/// in place (Ctrl-C comes), 'F' a find next (it fails).
bool test_seam(char kind);
#endif

/// DOS's codes for the errors the host tells apart.
constexpr int error_file_not_found = 2;
constexpr int error_path_not_found = 3;
constexpr int error_access_denied = 5;
constexpr int error_no_more_files = 18;
constexpr int error_write_fault = 29;

/// The error code the host gives a short write, which is how DOS reports a
/// full disk (the code is the one later versions use for it).
constexpr int error_disk_full = 39;

/// The error code the host gives a name it refuses before any call: a
/// wildcard, a character a FAT name does not take, an empty last component.
constexpr int error_bad_name = 123;

}  // namespace dos
