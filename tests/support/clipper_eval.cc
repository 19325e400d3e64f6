#include "tests/support/clipper_eval.h"

std::optional<std::string> evaluate_clipper_string(std::string_view text) {
  std::string value;
  std::size_t at = 0;
  for (;;) {
    if (at >= text.size()) return std::nullopt;
    const char open = text[at];
    if (open == '"' || open == '\'' || open == '[') {
      const char close = open == '[' ? ']' : open;
      const std::size_t end = text.find(close, at + 1);
      if (end == std::string_view::npos) return std::nullopt;
      value.append(text.substr(at + 1, end - at - 1));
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
    if (at == text.size()) return value;
    if (text.substr(at, 3) != " + ") return std::nullopt;
    at += 3;
  }
}
