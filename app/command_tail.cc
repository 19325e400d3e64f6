#include "app/command_tail.h"

#include "platform/name_bytes.h"

std::vector<SplitArgument> split_command_tail(std::string_view tail) {
  // Nothing past the end mark exists for the splitter.
  const std::size_t end = tail.find_first_of(std::string_view("\r\0", 2));
  if (end != std::string_view::npos) tail = tail.substr(0, end);

  std::vector<SplitArgument> arguments;
  std::size_t i = 0;
  for (;;) {
    while (i < tail.size() && (tail[i] == ' ' || tail[i] == '\t')) ++i;
    if (i == tail.size()) return arguments;
    SplitArgument argument;
    bool in_quotes = false;
    auto toggle_quotes = [&] {
      in_quotes = !in_quotes;
      if (in_quotes) argument.quoted = true;
    };
    while (i < tail.size()) {
      const char c = tail[i];
      if (!in_quotes && (c == ' ' || c == '\t')) break;
      if (c == '"') {
        toggle_quotes();
        ++i;
      } else if (c == '\\') {
        std::size_t run = 0;
        while (i < tail.size() && tail[i] == '\\') ++run, ++i;
        if (i < tail.size() && tail[i] == '"') {
          argument.text.append(run / 2, '\\');
          if (run % 2 == 1) argument.text += '"';
          else toggle_quotes();
          ++i;
        } else {
          argument.text.append(run, '\\');
        }
      } else {
        // A character of two bytes is taken whole: its second byte is
        // never a quote, a backslash or a blank.
        const std::size_t size = character_bytes(tail, i);
        argument.text.append(tail.substr(i, size));
        i += size;
      }
    }
    arguments.push_back(std::move(argument));
  }
}
