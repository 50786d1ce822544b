// What groups crash reports: the report's own header block (the lines before
// the first empty line) read for its type, its "Hata:" line (exception,
// module and offset for the launcher's reports, the first line for the
// game's) and its version. Stateless and thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace dl {

struct ReportSignature {
  std::string key;      // 16 hexadecimal digits naming the group: type and error
  std::string type;     // "Tur:", else the type the upload was sent with
  std::string error;    // "Hata:", or "-"
  std::string version;  // "Surum:", or "-"
};

// Reads the header block of `body`. Values are trimmed, cut to a few hundred
// bytes and made valid UTF-8 without control characters ('?' for anything
// else), so any body, binary ones too, gives a printable signature.
ReportSignature ReadSignature(std::string_view body, std::string_view uploadType);

// `text` as valid UTF-8 without control characters, at most `limit` bytes
// (cut at the start of a character).
std::string PrintableLine(std::string_view text, size_t limit);

}  // namespace dl
