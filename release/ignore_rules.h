// Exclusion patterns: the manifest's "ignore" list and the launcher's own
// protected names. A pattern is cleaned once when added and then matched,
// without regard to letter case or separator style, against relative paths.
// Plain value; const member functions may be called from any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dl {

struct IgnoreRule {
  std::string pattern;     // PathKey of the cleaned pattern
  bool matchPath = false;  // whole paths and their parent folders, else single components
};

class IgnoreRules {
 public:
  // Cleans the pattern (trims blanks, '\' becomes '/', leading "./" and leading
  // and trailing '/' go) and appends a rule. A pattern that was anchored by a
  // leading '/' or still holds a '/' matches paths from the root; any other
  // matches a name at any depth. Empty after cleaning: nothing is added.
  void Add(std::string_view pattern);
  // Like Add, but the rule always matches from the root.
  void AddPath(std::string_view pattern);
  void AddAll(const std::vector<std::string>& patterns);

  // True when a rule matches the path: a path rule matches the whole path or one
  // of its parent folders (so everything below a matched folder), a component
  // rule any single component.
  bool Matches(std::string_view relativePath) const;

  const std::vector<IgnoreRule>& rules() const { return rules_; }

 private:
  void Append(std::string_view pattern, bool forcePath);

  std::vector<IgnoreRule> rules_;
};

// Whole-text glob match. '*' matches a run without '/', '**' any run, and "**/"
// (at the start of the pattern or after a '/') also zero folders; '?' matches
// one character other than '/'; every other byte matches itself. Time grows
// polynomially with the lengths, never exponentially, whatever the pattern.
bool GlobMatches(std::string_view pattern, std::string_view text);

}  // namespace dl
