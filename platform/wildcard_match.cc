#include "platform/wildcard_match.h"

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool match_here(std::string_view pattern, std::string_view name) {
  // The usual two-pointer match: on a mismatch, let the last '*' take one
  // more character and try again.
  std::size_t p = 0, n = 0, star = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
      ++p, ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool wildcard_match(std::string_view pattern, std::string_view name) {
  if (match_here(pattern, name)) return true;
  // As on DOS, an extension of ".*" also lets a name without any dot match.
  return pattern.ends_with(".*") && name.find('.') == std::string_view::npos &&
         match_here(pattern.substr(0, pattern.size() - 2), name);
}
