// Evaluates the string expressions the module writer emits: literals in
// "...", '...' or [...], CHR(n), joined with " + ". Nothing for any other text,
// for a literal holding an `&`, whose value would depend on the macro text
// behind it, and for a `[...]` that the compiler would not read as one string
// where it stands.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

/// Where an expression stands. Behind the WITH of REPLACE and the SAY of @
/// (any word of a command that the preprocessor re-writes) a `[` is read as
/// the opening of a string only in some cases; elsewhere in the module (after
/// `(` or `=`) it always is.
enum class ClipperPlace { after_operator, after_command_word };

/// The value of the whole of `expression`.
std::optional<std::string> evaluate_clipper_string(std::string_view expression,
                                                   ClipperPlace place = ClipperPlace::after_operator);

/// The value of the expression at the start of `text`, the rest of its line;
/// `consumed` tells how many bytes it took. The expression ends where no " + "
/// follows a piece.
std::optional<std::string> evaluate_clipper_prefix(std::string_view text, std::size_t& consumed,
                                                   ClipperPlace place = ClipperPlace::after_operator);
