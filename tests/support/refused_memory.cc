// Preloaded into the program by the fault tests: every request of the
// program's operator new (and new[], with or without nothrow) for at least
// SCHEMAKR_TEST_REFUSE_FROM bytes (unset or empty: none) is refused, as a
// heap that has no block of that size left; smaller ones pass to the
// library's own. The nothrow forms then give a null pointer, the others
// throw std::bad_alloc.
#include <cstddef>
#include <cstdlib>
#include <new>

#include <dlfcn.h>

namespace {

std::size_t refused_from() {
  static const std::size_t from = [] {
    const char* text = std::getenv("SCHEMAKR_TEST_REFUSE_FROM");
    if (text == nullptr || *text == '\0') return static_cast<std::size_t>(-1);
    return static_cast<std::size_t>(std::strtoull(text, nullptr, 10));
  }();
  return from;
}

// The library's own function of that (mangled) name; the names are those of
// a 64-bit size_t, as on the Linux hosts these tests run on.
template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

void* operator new(std::size_t size) {
  static const auto real = next<void* (*)(std::size_t)>("_Znwm");
  if (size >= refused_from()) throw std::bad_alloc();
  return real(size);
}

void* operator new[](std::size_t size) {
  static const auto real = next<void* (*)(std::size_t)>("_Znam");
  if (size >= refused_from()) throw std::bad_alloc();
  return real(size);
}

void* operator new(std::size_t size, const std::nothrow_t& tag) noexcept {
  static const auto real = next<void* (*)(std::size_t, const std::nothrow_t&)>("_ZnwmRKSt9nothrow_t");
  return size >= refused_from() ? nullptr : real(size, tag);
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  static const auto real = next<void* (*)(std::size_t, const std::nothrow_t&)>("_ZnamRKSt9nothrow_t");
  return size >= refused_from() ? nullptr : real(size, tag);
}
