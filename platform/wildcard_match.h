// DOS's rule for matching a name against a pattern of '*' and '?', for hosts
// whose directory service has no such rule of its own.
#pragma once

#include <string_view>

/// True when `name` matches `pattern`: '*' matches any run of characters,
/// '?' exactly one, ASCII letters in either case, and an extension of ".*"
/// also a name without any dot.
bool wildcard_match(std::string_view pattern, std::string_view name);
