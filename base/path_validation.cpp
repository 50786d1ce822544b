#include "base/path_validation.h"

#include <vector>

namespace dl {
namespace {

constexpr char kEmptyPath[] = "boş yol";
constexpr char kAbsolutePath[] = "mutlak yol";
constexpr char kParentReference[] = "'..' içeriyor";
constexpr char kControlCharacter[] = "denetim karakteri içeriyor";
constexpr char kReservedCharacter[] = "geçersiz karakter içeriyor (< > : \" | ? *)";
constexpr char kTrailingDotOrSpace[] = "parça nokta ya da boşlukla bitiyor";
constexpr char kDeviceName[] = "Windows aygıt adı (CON, NUL, COM1 ...)";

bool Fail(std::string* error, const char* message) {
  if (error != nullptr) *error = message;
  return false;
}

// The reason a single component cannot be a file name, or null when it can.
const char* ComponentProblem(std::string_view component) {
  if (component == "..") return kParentReference;
  for (char c : component) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return kControlCharacter;
    if (std::string_view("<>:\"|?*").find(c) != std::string_view::npos) return kReservedCharacter;
  }
  const char last = component.back();
  if (last == '.' || last == ' ') return kTrailingDotOrSpace;
  if (IsWindowsDeviceName(component)) return kDeviceName;
  return nullptr;
}

}  // namespace

bool ValidateRelativePath(std::string_view path, std::string& normalized, std::string* error) {
  if (path.empty()) return Fail(error, kEmptyPath);
  if (path.front() == '/' || path.front() == '\\') return Fail(error, kAbsolutePath);

  std::vector<std::string_view> components;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view component = path.substr(start, end - start);
    if (!component.empty() && component != ".") components.push_back(component);
    start = end + 1;
  }
  if (components.empty()) return Fail(error, kEmptyPath);

  for (std::string_view component : components)
    if (const char* problem = ComponentProblem(component)) return Fail(error, problem);

  normalized.clear();
  for (size_t i = 0; i < components.size(); ++i) {
    if (i > 0) normalized += '/';
    normalized += components[i];
  }
  return true;
}

bool ValidateRelativePath(const char* data, size_t length, std::string& normalized,
                          std::string* error) {
  return ValidateRelativePath(std::string_view(data, data == nullptr ? 0 : length), normalized,
                              error);
}

bool IsWindowsDeviceName(std::string_view component) {
  std::string_view stem = component.substr(0, component.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  if (stem.size() != 3 && stem.size() != 4) return false;

  char upper[4] = {};
  for (size_t i = 0; i < stem.size(); ++i) {
    const char c = stem[i];
    upper[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  const std::string_view name(upper, stem.size());
  if (name.size() == 3) return name == "CON" || name == "PRN" || name == "AUX" || name == "NUL";
  const std::string_view prefix = name.substr(0, 3);
  return (prefix == "COM" || prefix == "LPT") && name[3] >= '1' && name[3] <= '9';
}

bool IsWindowsDeviceName(const char* data, size_t length) {
  return IsWindowsDeviceName(std::string_view(data, data == nullptr ? 0 : length));
}

}  // namespace dl
