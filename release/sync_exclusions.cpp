#include "release/sync_exclusions.h"

namespace dl {
namespace {

struct KeptPattern {
  const char* pattern;
  bool fromRoot;  // matched from the root only (AddPath), else at any depth
};

// Files the sweep leaves alone whatever the manifest says: the launcher's own
// data and half-finished or moved-aside copies, the player's server address,
// the game's settings and its crash folder (reports waiting to be sent).
constexpr KeptPattern kSweepKeeps[] = {
    {"LauncherData/", false}, {"*.part", false},    {"*.part.eski", false}, {"*.old", false},
    {"Server.ini", true},     {"Option.ini", true}, {"Hata/", true},
};

}  // namespace

IgnoreRules SweepRules(const std::vector<std::string>& manifestIgnore, std::string_view launcherPath) {
  IgnoreRules rules;
  rules.AddAll(manifestIgnore);
  for (const KeptPattern& kept : kSweepKeeps) {
    if (kept.fromRoot)
      rules.AddPath(kept.pattern);
    else
      rules.Add(kept.pattern);
  }
  if (!launcherPath.empty()) rules.AddPath(launcherPath);
  return rules;
}

std::vector<std::string> SweepBuiltInKeeps() {
  std::vector<std::string> texts;
  for (const KeptPattern& kept : kSweepKeeps) texts.push_back(std::string(kept.fromRoot ? "/" : "") + kept.pattern);
  return texts;
}

IgnoreRules RemoveProtectionRules(const std::vector<std::string>& manifestIgnore, std::string_view launcherPath) {
  IgnoreRules rules;
  rules.AddAll(manifestIgnore);
  rules.Add("LauncherData/");
  rules.AddPath("Server.ini");
  rules.AddPath("Option.ini");
  rules.AddPath("Launcher.ini");
  if (!launcherPath.empty()) rules.AddPath(launcherPath);
  return rules;
}

}  // namespace dl
