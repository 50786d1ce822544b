/*
 * Splits a subcommand's arguments into positionals and options matched against a spec list, then
 * answers lookups over the ordered name/value pairs. Only the first usage error is kept in
 * `error`. Parsing continues past it, so positionals and later options are still collected.
 */
#include "publisher/command_args.h"

namespace dl {

// Walks every pair and keeps overwriting, so the final occurrence wins.
std::string ParsedArgs::Last(const char* name, const std::string& fallback) const {
  std::string value = fallback;
  for (const auto& [key, text] : options)
    if (key == name) value = text;
  return value;
}

std::vector<std::string> ParsedArgs::All(const char* name) const {
  std::vector<std::string> values;
  for (const auto& [key, text] : options)
    if (key == name) values.push_back(text);
  return values;
}

bool ParsedArgs::Has(const char* name) const {
  for (const auto& option : options)
    if (option.first == name) return true;
  return false;
}

ParsedArgs ParseArgs(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs) {
  ParsedArgs parsed;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-", the empty string and every argument after "--" are positional.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      parsed.positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      parsed.help = true;
      continue;
    }
    const size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const OptionSpec* spec = nullptr;
    for (const OptionSpec& candidate : specs)
      if (name == candidate.name) spec = &candidate;
    if (spec == nullptr) {
      if (parsed.error.empty()) parsed.error = "bilinmeyen seçenek: " + arg;
      continue;
    }
    if (!spec->takesValue) {
      if (equals != std::string::npos && parsed.error.empty()) parsed.error = name + " değer almaz";
      parsed.options.emplace_back(name, std::string());
      continue;
    }
    if (equals != std::string::npos) {
      parsed.options.emplace_back(name, arg.substr(equals + 1));
    } else if (i + 1 < args.size()) {
      // The next argument is taken as the value even if it starts with '-', so "--out --help"
      // stores "--help" as the value of --out.
      parsed.options.emplace_back(name, args[++i]);
    } else if (parsed.error.empty()) {
      parsed.error = name + " bir değer ister";
    }
  }
  return parsed;
}

}  // namespace dl
