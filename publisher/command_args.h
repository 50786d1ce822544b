// The publisher's command line after the subcommand: positional arguments and
// options ("--name value", "--name=value", repeatable, or flags). Pure.
#pragma once

#include <string>
#include <vector>

namespace dl {

struct OptionSpec {
  const char* name;  // with the leading "--"
  bool takesValue;
};

struct ParsedArgs {
  std::vector<std::string> positional;
  // In command-line order; a flag has an empty value.
  std::vector<std::pair<std::string, std::string>> options;
  bool help = false;  // --help, -h or yardim seen
  // Set on a usage error: the Turkish reason.
  std::string error;

  // The last value given for `name`, or `fallback`.
  std::string Last(const char* name, const std::string& fallback = {}) const;
  std::vector<std::string> All(const char* name) const;
  bool Has(const char* name) const;
};

// UTF-8 arguments. "--" ends the options; a lone "-" is positional.
ParsedArgs ParseArgs(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs);

}  // namespace dl
