// Evaluates the string expressions the module writer emits: literals in
// "...", '...' or [...], CHR(n), joined with " + ". Nothing for any other text,
// and nothing for a literal holding an `&`, whose value would depend on the
// macro text behind it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

/// The value of the whole of `expression`.
std::optional<std::string> evaluate_clipper_string(std::string_view expression);

/// The value of the expression at the start of `text`; `consumed` tells how
/// many bytes it took. The expression ends where no " + " follows a piece.
std::optional<std::string> evaluate_clipper_prefix(std::string_view text, std::size_t& consumed);
