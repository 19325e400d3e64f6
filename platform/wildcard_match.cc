#include "platform/wildcard_match.h"

#include <algorithm>
#include <vector>

namespace {

// What one place of a pattern matches, once the rule has read it.
enum class Step : unsigned char {
  literal,             // the character itself
  any_run,             // any run of characters, none too
  one,                 // exactly one character
  up_to_last_dot,      // DOS_STAR: any run that leaves out the name's last dot
  one_or_none,         // DOS_QM: one character other than a dot; none at a dot or the end
  dot_or_end,          // DOS_DOT: a dot, or nothing at the end of the name
  dot_or_dotless_end,  // a dot, or nothing at the end of a name without any dot
};

template <class Char>
struct Place {
  Step step;
  Char character;
};

template <class Char>
Char folded(Char c) {
  return c >= Char('A') && c <= Char('Z') ? static_cast<Char>(c - Char('A') + Char('a')) : c;
}

template <class Char>
std::vector<Place<Char>> read_pattern(std::basic_string_view<Char> pattern, WildcardRule rule) {
  std::vector<Place<Char>> places;
  const auto at = [&](std::size_t i) { return i < pattern.size() ? pattern[i] : Char(0); };
  // Windows takes these for every name, before it reads them place by place.
  if (rule == WildcardRule::windows) {
    if (pattern.empty() || (pattern.size() == 1 && at(0) == Char('*')) ||
        (pattern.size() == 3 && at(0) == Char('*') && at(1) == Char('.') && at(2) == Char('*')))
      return {{Step::any_run, Char('*')}};
  }
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const Char c = pattern[i];
    Step step = Step::literal;
    if (c == Char('*')) {
      step = Step::any_run;
    } else if (c == Char('?')) {
      step = rule == WildcardRule::windows ? Step::one_or_none : Step::one;
    } else if (c == Char('.') && rule == WildcardRule::windows) {
      if (i + 1 == pattern.size() && i > 0 && at(i - 1) == Char('*')) {
        places.back().step = Step::up_to_last_dot;
        continue;
      }
      if (at(i + 1) == Char('?') || at(i + 1) == Char('*')) step = Step::dot_or_end;
    } else if (c == Char('.') && rule == WildcardRule::dos && i + 2 == pattern.size() && at(i + 1) == Char('*')) {
      step = Step::dot_or_dotless_end;
    }
    places.push_back({step, c});
  }
  return places;
}

}  // namespace

template <class Char>
bool wildcard_match(std::basic_string_view<Char> pattern, std::basic_string_view<Char> name, WildcardRule rule) {
  const std::vector<Place<Char>> places = read_pattern(pattern, rule);
  const std::size_t last_dot = name.rfind(Char('.'));
  const bool dotless = last_dot == std::basic_string_view<Char>::npos;
  // Every place of the pattern that the name read so far can have reached;
  // `places.size()` is the end of the pattern.
  std::vector<char> reached(places.size() + 1, 0), next(places.size() + 1, 0);
  reached[0] = 1;
  for (std::size_t n = 0;; ++n) {
    const bool at_end = n == name.size();
    const Char c = at_end ? Char(0) : name[n];
    // The places that match nothing here lead on to the next one.
    for (std::size_t p = 0; p < places.size(); ++p) {
      if (!reached[p]) continue;
      const Step step = places[p].step;
      if (step == Step::any_run || step == Step::up_to_last_dot ||
          (step == Step::one_or_none && (at_end || c == Char('.'))) || (step == Step::dot_or_end && at_end) ||
          (step == Step::dot_or_dotless_end && at_end && dotless))
        reached[p + 1] = 1;
    }
    if (at_end) return reached[places.size()] != 0;
    std::fill(next.begin(), next.end(), 0);
    bool any = false;
    for (std::size_t p = 0; p < places.size(); ++p) {
      if (!reached[p]) continue;
      bool stays = false, moves = false;
      switch (places[p].step) {
        case Step::literal: moves = folded(places[p].character) == folded(c); break;
        case Step::any_run: stays = true; break;
        case Step::one: moves = true; break;
        case Step::up_to_last_dot: stays = n != last_dot; break;
        case Step::one_or_none: moves = c != Char('.'); break;
        case Step::dot_or_end:
        case Step::dot_or_dotless_end: moves = c == Char('.'); break;
      }
      if (stays) next[p] = 1;
      if (moves) next[p + 1] = 1;
      any = any || stays || moves;
    }
    if (!any) return false;
    reached.swap(next);
  }
}

template bool wildcard_match(std::string_view, std::string_view, WildcardRule);
template bool wildcard_match(std::u32string_view, std::u32string_view, WildcardRule);
