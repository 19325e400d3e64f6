// Standard input on Windows when it is a file or a pipe: read as bytes of
// the code page, or, where it begins with a byte-order mark or shows
// itself to be UTF-16, as characters turned into the code page.
#pragma once

#include <string_view>

namespace win32_input {

/// The next byte of standard input in the code page (0 to 255), or
/// end_of_input. At a character that is not valid, or has no form in the
/// code page, the input ends there: `tell_refusal` is given the line for
/// standard error that says why, and nothing of the line the character
/// stands in is taken.
int next_byte(void (*tell_refusal)(std::string_view line));

/// True while bytes read from standard input wait to be taken.
bool holds_bytes();

}  // namespace win32_input
