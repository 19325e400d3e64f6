// Splitting a raw command line into arguments, for hosts that hand the
// program its command line as one text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

/// One argument as typed, with `quoted` set when a double quote in it opened
/// a quoted section; a quoted argument is never taken as a pattern.
struct SplitArgument {
  std::string text;
  bool quoted = false;
};

/// Splits `tail` at blanks and tabs outside double quotes. A carriage return
/// or a zero byte ends the tail. n backslashes before a double quote give
/// n/2 backslashes, and a literal double quote when n is odd; backslashes
/// elsewhere stand for themselves. Every other byte passes unchanged.
std::vector<SplitArgument> split_command_tail(std::string_view tail);
