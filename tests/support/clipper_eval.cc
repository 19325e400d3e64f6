#include "tests/support/clipper_eval.h"

std::optional<std::string> evaluate_clipper_prefix(std::string_view text, std::size_t& consumed) {
  std::string value;
  std::size_t at = 0;
  for (;;) {
    if (at >= text.size()) return std::nullopt;
    const char open = text[at];
    if (open == '"' || open == '\'' || open == '[') {
      const char close = open == '[' ? ']' : open;
      const std::size_t end = text.find(close, at + 1);
      if (end == std::string_view::npos) return std::nullopt;
      const std::string_view piece = text.substr(at + 1, end - at - 1);
      // Clipper would take the text behind an `&` as a macro when the program
      // runs: the literal no longer holds a value of its own.
      if (piece.find('&') != std::string_view::npos) return std::nullopt;
      value.append(piece);
      at = end + 1;
    } else if (text.substr(at, 4) == "CHR(") {
      at += 4;
      unsigned code = 0;
      std::size_t digits = 0;
      while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 3) {
        code = code * 10 + static_cast<unsigned>(text[at++] - '0');
        ++digits;
      }
      if (digits == 0 || code > 255 || at >= text.size() || text[at] != ')') return std::nullopt;
      value += static_cast<char>(code);
      ++at;
    } else {
      return std::nullopt;
    }
    if (text.substr(at, 3) != " + ") {
      consumed = at;
      return value;
    }
    at += 3;
  }
}

std::optional<std::string> evaluate_clipper_string(std::string_view expression) {
  std::size_t consumed = 0;
  std::optional<std::string> value = evaluate_clipper_prefix(expression, consumed);
  if (!value || consumed != expression.size()) return std::nullopt;
  return value;
}
