// Matching a name against a pattern of '*' and '?', by the rule of the host
// that asks: the POSIX host's directory service has no rule of its own, and
// the Windows host checks what the system's search returned by the rule the
// system documents for it. One matcher, over any character type.
#pragma once

#include <string_view>

/// The rules a pattern can be read by.
enum class WildcardRule {
  /// DOS's, as the POSIX host gives it: '*' any run of characters, '?'
  /// exactly one, and an extension of ".*" also a name without any dot.
  dos,
  /// Windows' directory search (FsRtlIsNameInExpression, with the
  /// translation that FindFirstFileW makes of '*' and '?' into DOS_STAR,
  /// DOS_QM and DOS_DOT): "*", "*.*" and "" every name; '*' any run; '?'
  /// one character, or none before a dot or at the end; a dot before '?' or
  /// '*' a dot, or nothing at the end; and "*." at the end of the pattern a
  /// run without the name's last dot, so that "*." finds the names without
  /// an extension.
  windows,
};

/// True when `name` matches `pattern` by `rule`. ASCII letters match in
/// either case; any other character only itself (the Windows host
/// upper-cases both sides first).
template <class Char>
bool wildcard_match(std::basic_string_view<Char> pattern, std::basic_string_view<Char> name, WildcardRule rule);

extern template bool wildcard_match(std::string_view, std::string_view, WildcardRule);
extern template bool wildcard_match(std::u32string_view, std::u32string_view, WildcardRule);
