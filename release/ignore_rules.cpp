#include "release/ignore_rules.h"

#include "base/text.h"

namespace dl {
namespace {

constexpr size_t kNone = std::string_view::npos;

// Position after the UTF-8 character that starts at `i`, so '?' and the stars
// always step over whole characters of a (valid UTF-8) key.
size_t NextChar(std::string_view text, size_t i) {
  ++i;
  while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  return i;
}

}  // namespace

// Iterative matching with two resume points instead of recursion: the latest
// double star and the latest single star after it. Going back to the latest
// double star alone is enough, because any run an earlier star could have taken
// the later double star can take as well. A single star cannot cross '/', and
// '/' in the text must meet '/' in the pattern, so when it cannot grow, no
// earlier single star can help either: the only way on is the double star.
// "**/" may match nothing only where it begins a folder name, which keeps that
// argument true for it too (every later place it could start is also a folder
// start, reachable by growing it to just after a '/').
bool GlobMatches(std::string_view pattern, std::string_view text) {
  const size_t m = pattern.size();
  const size_t n = text.size();
  size_t p = 0;
  size_t t = 0;
  size_t starP = kNone;  // pattern position after the latest '*'
  size_t starT = 0;      // where the text that '*' covers ends
  size_t deepP = kNone;  // pattern position after the latest '**' or "**/"
  size_t deepT = 0;
  bool deepFolders = false;  // that double star is "**/": it ends after a '/' or is empty

  while (true) {
    if (p < m && pattern[p] == '*') {
      size_t run = p;
      while (run < m && pattern[run] == '*') ++run;
      if (run - p == 1) {
        starP = run;
        starT = t;
        p = run;
      } else {
        deepFolders = run < m && pattern[run] == '/' && (p == 0 || pattern[p - 1] == '/');
        deepP = deepFolders ? run + 1 : run;
        deepT = t;
        starP = kNone;
        p = deepP;
      }
      continue;
    }
    if (p == m && t == n) return true;
    if (p < m && t < n) {
      if (pattern[p] == '?') {
        if (text[t] != '/') {
          ++p;
          t = NextChar(text, t);
          continue;
        }
      } else if (pattern[p] == text[t]) {
        ++p;
        ++t;
        continue;
      }
    }
    // Mismatch: let the latest star cover one more character, else the double star.
    if (starP != kNone && starT < n && text[starT] != '/') {
      starT = NextChar(text, starT);
      p = starP;
      t = starT;
      continue;
    }
    if (deepP == kNone) return false;
    if (deepFolders) {
      const size_t slash = text.find('/', deepT);
      if (slash == kNone) return false;
      deepT = slash + 1;
    } else {
      if (deepT >= n) return false;
      deepT = NextChar(text, deepT);
    }
    starP = kNone;
    p = deepP;
    t = deepT;
  }
}

void IgnoreRules::Add(std::string_view pattern) { Append(pattern, false); }

void IgnoreRules::AddPath(std::string_view pattern) { Append(pattern, true); }

void IgnoreRules::AddAll(const std::vector<std::string>& patterns) {
  for (const std::string& pattern : patterns) Add(pattern);
}

void IgnoreRules::Append(std::string_view pattern, bool forcePath) {
  std::string text = Trim(pattern);
  for (char& c : text)
    if (c == '\\') c = '/';
  size_t start = 0;
  while (text.compare(start, 2, "./") == 0) start += 2;
  text.erase(0, start);
  if (text.empty()) return;

  const bool anchored = text.front() == '/';
  const size_t first = text.find_first_not_of('/');
  if (first == std::string::npos) return;
  const size_t last = text.find_last_not_of('/');
  text = text.substr(first, last - first + 1);

  IgnoreRule rule;
  rule.matchPath = forcePath || anchored || text.find('/') != std::string::npos;
  rule.pattern = PathKey(text);
  rules_.push_back(std::move(rule));
}

bool IgnoreRules::Matches(std::string_view relativePath) const {
  if (rules_.empty()) return false;
  const std::string key = PathKey(relativePath);
  const std::string_view whole(key);
  for (const IgnoreRule& rule : rules_) {
    if (rule.matchPath) {
      for (size_t slash = whole.find('/'); slash != kNone; slash = whole.find('/', slash + 1))
        if (GlobMatches(rule.pattern, whole.substr(0, slash))) return true;
      if (GlobMatches(rule.pattern, whole)) return true;
    } else {
      size_t start = 0;
      while (true) {
        const size_t end = whole.find('/', start);
        if (GlobMatches(rule.pattern, whole.substr(start, end == kNone ? kNone : end - start))) return true;
        if (end == kNone) break;
        start = end + 1;
      }
    }
  }
  return false;
}

}  // namespace dl
