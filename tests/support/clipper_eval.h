// Evaluates the string expressions the module writer emits: literals in
// "...", '...' or [...], CHR(n), joined with " + ". Nothing for any other text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

std::optional<std::string> evaluate_clipper_string(std::string_view expression);
