// A person at a fake console: what they type, and what the program shows them
// on standard output and standard error.
#pragma once

#include <cstddef>
#include <string>

#include "platform/host.h"

struct FakeHost {
  std::string typed;  // reply lines end in "\n"; keys are single bytes
  std::size_t read_at = 0;
  std::string screen;
  std::string errors;
  Date date{1990, 7, 4};
  SystemVersion version{3, 30};
  std::size_t max_path_length = 255;
  int dates_taken = 0;
  int output_error = 0;  // what the host reports of its standard output
  /// The bytes the screen takes; the write that goes beyond shows only what
  /// fits, then fails with EPIPE, as a reader that leaves would make it.
  std::size_t screen_room = std::string::npos;

  explicit FakeHost(std::string typed_text) : typed(std::move(typed_text)) {}
  /// A host whose functions read and write this record; it must outlive them.
  Host host();
};
