// Names on Windows. The system keeps every name in UTF-16; the program
// holds names, the reply line and the module's text in one byte encoding,
// the code page of the console it runs in. Every name passes between the
// two here, and nowhere else, without the system's best-fit table: a
// character that the code page lacks is never turned into another one.
#pragma once

#include <string>
#include <string_view>

namespace win32_names {

/// The code page of the program's names: the console's input code page, or,
/// without a console, the ANSI code page, in which `cmd` then writes into
/// pipes.
unsigned code_page();

/// `bytes` in the code page as UTF-16. False when they are not valid there.
bool to_wide(std::string_view bytes, std::wstring& wide);

/// `wide` in the code page. False when a character has no form there (or the
/// text is not valid UTF-16); `bytes` then holds nothing.
bool to_bytes(std::wstring_view wide, std::string& bytes);

/// `text` for a message: printable ASCII as it stands and every other UTF-16
/// unit as \uXXXX, so that it shows the same on any console and in any file.
std::string shown_text(std::wstring_view text);

/// The line on standard error for a name that cannot be written in the code
/// page, without its line end.
std::string unwritable_name_message(std::wstring_view name);

/// Writes that line, with CR LF, to the standard error handle.
void report_unwritable_name(std::wstring_view name);

}  // namespace win32_names
