#include "update/sync_exclusions.h"

namespace dl {

IgnoreRules SweepRules(const std::vector<std::string>& manifestIgnore, std::string_view launcherPath) {
  IgnoreRules rules;
  rules.AddAll(manifestIgnore);
  rules.Add("LauncherData/");
  rules.Add("*.part");
  rules.Add("*.old");
  if (!launcherPath.empty()) rules.AddPath(launcherPath);
  return rules;
}

IgnoreRules RemoveProtectionRules(const std::vector<std::string>& manifestIgnore,
                                  std::string_view launcherPath) {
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
