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
constexpr char kTooLong[] = "parça 255 karakterden uzun";

// Windows refuses a longer name component, counted in UTF-16 units.
constexpr size_t kMaxComponentUnits = 255;

bool IsContinuation(std::string_view text, size_t at, unsigned char low = 0x80, unsigned char high = 0xBF) {
  if (at >= text.size()) return false;
  const unsigned char byte = static_cast<unsigned char>(text[at]);
  return byte >= low && byte <= high;
}

// The bytes of one well-formed UTF-8 sequence starting at `at`, or 0.
size_t SequenceLength(std::string_view text, size_t at) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return IsContinuation(text, at + 1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
    const unsigned char high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    return IsContinuation(text, at + 1, low, high) && IsContinuation(text, at + 2) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
    return IsContinuation(text, at + 1, low, high) && IsContinuation(text, at + 2) && IsContinuation(text, at + 3) ? 4
                                                                                                                   : 0;
  }
  return 0;
}

// The UTF-16 units of the name as Windows will hold it. A byte that starts no
// well-formed sequence counts as one unit of its own (a replacement
// character at most), so a damaged name is never counted shorter than it is.
size_t Utf16Units(std::string_view text) {
  size_t units = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t length = SequenceLength(text, at);
    units += length == 4 ? 2 : 1;
    at += length == 0 ? 1 : length;
  }
  return units;
}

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
  if (component.size() > kMaxComponentUnits && Utf16Units(component) > kMaxComponentUnits) return kTooLong;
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

bool ValidateRelativePath(const char* data, size_t length, std::string& normalized, std::string* error) {
  return ValidateRelativePath(std::string_view(data, data == nullptr ? 0 : length), normalized, error);
}

bool IsWindowsDeviceName(std::string_view component) {
  std::string_view stem = component.substr(0, component.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  // The longest names are CONOUT$ and the superscript ports (two UTF-8 bytes
  // for the digit).
  if (stem.size() < 3 || stem.size() > 7) return false;

  std::string name(stem);
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (name == "CON" || name == "PRN" || name == "AUX" || name == "NUL" || name == "CONIN$" || name == "CONOUT$")
    return true;
  const std::string_view prefix = std::string_view(name).substr(0, 3);
  if (prefix != "COM" && prefix != "LPT") return false;
  const std::string_view digit = std::string_view(name).substr(3);
  // Windows also opens the ports for the superscript digits ¹ ² ³.
  return (digit.size() == 1 && digit[0] >= '1' && digit[0] <= '9') || digit == "\xC2\xB9" || digit == "\xC2\xB2" ||
         digit == "\xC2\xB3";
}

bool IsWindowsDeviceName(const char* data, size_t length) {
  return IsWindowsDeviceName(std::string_view(data, data == nullptr ? 0 : length));
}

}  // namespace dl
