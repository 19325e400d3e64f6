// The run-time that the compiler and the standard headers expect of a
// program: memory and string functions, the heap with operator new and
// delete, and the few support functions behind the library's templates.
// Nothing here is ever reached through an exception: there are none in this
// build, and a call that would throw ends the run instead.
#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>

#include "platform/process.h"

// ---- memory and strings ---------------------------------------------------------

extern "C" {

void* memcpy(void* to, const void* from, std::size_t size) noexcept {
  auto* d = static_cast<unsigned char*>(to);
  const auto* s = static_cast<const unsigned char*>(from);
  while (size-- > 0) *d++ = *s++;
  return to;
}

void* memmove(void* to, const void* from, std::size_t size) noexcept {
  auto* d = static_cast<unsigned char*>(to);
  const auto* s = static_cast<const unsigned char*>(from);
  if (d <= s || d >= s + size) return memcpy(to, from, size);
  while (size-- > 0) d[size] = s[size];
  return to;
}

void* memset(void* to, int byte, std::size_t size) noexcept {
  auto* d = static_cast<unsigned char*>(to);
  while (size-- > 0) *d++ = static_cast<unsigned char>(byte);
  return to;
}

int memcmp(const void* a, const void* b, std::size_t size) noexcept {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  for (; size > 0; --size, ++x, ++y)
    if (*x != *y) return *x < *y ? -1 : 1;
  return 0;
}

void* memchr(const void* data, int byte, std::size_t size) noexcept {
  const auto* p = static_cast<const unsigned char*>(data);
  for (; size > 0; --size, ++p)
    if (*p == static_cast<unsigned char>(byte)) return const_cast<unsigned char*>(p);
  return nullptr;
}

std::size_t strlen(const char* text) noexcept {
  std::size_t length = 0;
  while (text[length] != '\0') ++length;
  return length;
}

}  // extern "C"

// ---- the heap ----------------------------------------------------------------------

// The heap lies in the data segment between the end of .bss and the bottom
// of the stack (symbols of the linker script). It is one run of blocks, each
// behind a header of its own size and that of the block before it, so that
// a freed block joins its free neighbours on both sides. Sizes count the
// header, are multiples of 4 and fit 16 bits, the whole segment being 64 KiB;
// the low bit of `size` marks a block in use.
extern "C" char schemakr_heap_start[];
extern "C" char schemakr_heap_end[];

namespace {

struct Block {
  std::uint16_t size;      // bytes of the block with this header; bit 0: in use
  std::uint16_t previous;  // bytes of the block just before; 0 for the first
};

constexpr std::size_t header_bytes = sizeof(Block);
constexpr std::uint16_t in_use = 1;

Block* heap_first = nullptr;  // null until the heap is first used
Block* heap_limit = nullptr;  // behind the last block

std::size_t block_size(const Block* b) { return b->size & ~std::size_t{in_use}; }
Block* next_block(Block* b) { return reinterpret_cast<Block*>(reinterpret_cast<char*>(b) + block_size(b)); }
Block* previous_block(Block* b) { return reinterpret_cast<Block*>(reinterpret_cast<char*>(b) - b->previous); }

void set_size(Block* b, std::size_t size, bool used) {
  b->size = static_cast<std::uint16_t>(size | (used ? in_use : 0));
  Block* const after = next_block(b);
  if (after != heap_limit) after->previous = static_cast<std::uint16_t>(size);
}

void start_heap() {
  const auto start = (reinterpret_cast<std::uintptr_t>(schemakr_heap_start) + 3) & ~std::uintptr_t{3};
  const auto end = reinterpret_cast<std::uintptr_t>(schemakr_heap_end) & ~std::uintptr_t{3};
  heap_first = reinterpret_cast<Block*>(start);
  heap_limit = reinterpret_cast<Block*>(end);
  heap_first->previous = 0;
  heap_first->size = static_cast<std::uint16_t>(end - start);
}

// First fit: the lowest free block that holds `bytes` and `spare` bytes
// more, split when the rest can hold a block of its own. Null when none does.
void* take_block(std::size_t bytes, std::size_t spare = 0) {
  if (heap_first == nullptr) start_heap();
  const std::size_t room = reinterpret_cast<char*>(heap_limit) - reinterpret_cast<char*>(heap_first);
  if (bytes > room || spare > room - bytes) return nullptr;
  const std::size_t wanted = (bytes + header_bytes + 3) & ~std::size_t{3};
  for (Block* b = heap_first; b != heap_limit; b = next_block(b)) {
    if ((b->size & in_use) != 0 || b->size < wanted + spare) continue;
    const std::size_t size = b->size;
    if (size - wanted >= 2 * header_bytes) {
      set_size(b, wanted, true);
      set_size(next_block(b), size - wanted, false);
    } else {
      set_size(b, size, true);
    }
    return reinterpret_cast<char*>(b) + header_bytes;
  }
  return nullptr;
}

void give_back(void* p) {
  if (p == nullptr) return;
  Block* b = reinterpret_cast<Block*>(static_cast<char*>(p) - header_bytes);
  std::size_t size = block_size(b);
  Block* const after = next_block(b);
  if (after != heap_limit && (after->size & in_use) == 0) size += after->size;
  if (b != heap_first) {
    Block* const before = previous_block(b);
    if ((before->size & in_use) == 0) {
      size += before->size;
      b = before;
    }
  }
  set_size(b, size, false);
}

std::new_handler installed_handler = nullptr;

[[noreturn]] void program_fault(std::string_view what) {
  write_error_handle("SCHEMAKR: ");
  write_error_handle(what);
  write_error_handle("\r\n");
  end_process(255);
}

// The way of a plain operator new: the installed handler is called until
// memory comes or it ends the run; without one the run ends here.
void* take_or_end(std::size_t bytes) {
  for (;;) {
    if (void* p = take_block(bytes)) return p;
    if (installed_handler == nullptr) program_fault("not enough memory");
    installed_handler();
  }
}

}  // namespace

namespace std {

const nothrow_t nothrow{};

new_handler set_new_handler(new_handler handler) noexcept {
  const new_handler previous = installed_handler;
  installed_handler = handler;
  return previous;
}

new_handler get_new_handler() noexcept { return installed_handler; }

// What the headers call where a program fault would throw.
void __throw_bad_alloc() { program_fault("not enough memory"); }
void __throw_bad_array_new_length() { program_fault("bad array length"); }
void __throw_length_error(const char*) { program_fault("length error"); }
void __throw_logic_error(const char*) { program_fault("logic error"); }
void __throw_out_of_range(const char*) { program_fault("out of range"); }
void __throw_out_of_range_fmt(const char*, ...) { program_fault("out of range"); }
void __throw_invalid_argument(const char*) { program_fault("invalid argument"); }
void __throw_bad_function_call() { program_fault("bad function call"); }

}  // namespace std

void* operator new(std::size_t bytes) { return take_or_end(bytes); }
void* operator new[](std::size_t bytes) { return take_or_end(bytes); }
// The program asks with the nothrow form whether it may take a large room
// (a table's field descriptors) and goes on without it when not. The answer
// is yes only while the heap keeps `kept_for_the_run` bytes beside it, so
// that the small allocations of the rest of the run (names, messages, the
// module's last lines) still find room: a refusal there would end the run
// with the module cut short.
constexpr std::size_t kept_for_the_run = 512;

void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept { return take_block(bytes, kept_for_the_run); }
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept { return take_block(bytes, kept_for_the_run); }
void operator delete(void* p) noexcept { give_back(p); }
void operator delete[](void* p) noexcept { give_back(p); }
void operator delete(void* p, std::size_t) noexcept { give_back(p); }
void operator delete[](void* p, std::size_t) noexcept { give_back(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { give_back(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { give_back(p); }

// ---- support for global objects ------------------------------------------------------

// Nothing needs to run when the program ends: the host writes out its
// buffers itself and DOS closes the files.
extern "C" int __cxa_atexit(void (*)(void*), void*, void*) { return 0; }
extern "C" void* __dso_handle = nullptr;
extern "C" void __cxa_pure_virtual() { program_fault("pure virtual call"); }
