/*
 * Gives Linux errno values Windows error codes and texts. ErrnoToWindowsError looks the value up
 * in one table and, when it is not there, sets the application bit on the raw errno.
 * SystemMessageText reverses this: it takes the errno back out from under the bit, or from the
 * table's first row for the code, and asks strerror_r for the text. Codes in the HTTP range get
 * fixed texts from a second table instead.
 */
#include "base/error.h"
#include "base/error_posix.h"

#include <cerrno>
#include <cstring>

#include "base/unicode.h"

namespace dl {
namespace {

// A code with this bit set carries an errno that is not in the table in its low bits: errno 200
// becomes 0x200000C8.
constexpr uint32_t kApplicationBit = 0x20000000;

struct ErrnoRow {
  int error;
  uint32_t code;
};

// The first row of a code is the one whose text describes it.
constexpr ErrnoRow kErrnoTable[] = {
    {ENOENT, kErrorFileNotFound},
    {ENOTDIR, kErrorPathNotFound},
    {EMFILE, 4},
    {EACCES, kErrorAccessDenied},
    {EPERM, kErrorAccessDenied},
    {EISDIR, kErrorAccessDenied},
    {EBADF, kErrorInvalidHandle},
    {ENOMEM, kErrorNotEnoughMemory},
    {EROFS, 19},
    {ETXTBSY, kErrorSharingViolation},
    {EBUSY, kErrorSharingViolation},
    {EXDEV, 17},
    {EINVAL, 87},
    {ENOSPC, kErrorDiskFull},
    {ENOTEMPTY, 145},
    {EEXIST, kErrorAlreadyExists},
    {ENAMETOOLONG, 206},
    {EFBIG, kErrorFileTooLarge},
    {EIO, 1117},
    {ETIMEDOUT, 1460},
    {ELOOP, 1921},
};

struct HttpRow {
  uint32_t code;
  const wchar_t* text;
};

// The HTTP module's texts for the codes the HTTP client reports on Linux.
constexpr HttpRow kHttpTexts[] = {
    {12002, L"The operation timed out"},
    {12004, L"An internal error occurred in the Microsoft Internet extensions"},
    {12005, L"The URL is invalid"},
    {12006, L"The URL does not use a recognized protocol"},
    {12007, L"The server name or address could not be resolved"},
    {12017, L"The operation has been canceled"},
    {12029, L"A connection with the server could not be established"},
    {12030, L"The connection with the server was terminated abnormally"},
    {12152, L"The server returned an invalid or unrecognized response"},
    {12175, L"A security error occurred"},
};

}  // namespace

uint32_t ErrnoToWindowsError(int error) {
  for (const ErrnoRow& row : kErrnoTable)
    if (row.error == error) return row.code;
  // The value is kept whole under the bit, so SystemMessageText can still recover it.
  return kApplicationBit | static_cast<uint32_t>(error);
}

uint32_t LastSystemError() { return ErrnoToWindowsError(errno); }

std::wstring SystemMessageText(uint32_t code) {
  if (code >= 12000 && code <= 12199) {
    for (const HttpRow& row : kHttpTexts)
      if (row.code == code) return row.text;
    // An HTTP-range code missing from the table gets no text, so 12199 shows the fallback text.
    return {};
  }
  int error = 0;
  if (code & kApplicationBit) {
    error = static_cast<int>(code & ~kApplicationBit);
  } else {
    // The first matching row wins: EACCES, EPERM and EISDIR all map to 5, so code 5 reads as
    // EACCES.
    for (const ErrnoRow& row : kErrnoTable) {
      if (row.code == code) {
        error = row.error;
        break;
      }
    }
  }
  // Neither branch found an errno, which includes code 0, so the code has no text.
  if (error == 0) return {};
  char buffer[256];
  // The GNU strerror_r returns the text, which may or may not be in the buffer.
  const char* text = strerror_r(error, buffer, sizeof buffer);
  // The text for an errno strerror_r does not know starts with "Unknown error"; it is treated as
  // no text so the caller falls back.
  if (text == nullptr || std::strncmp(text, "Unknown error", 13) == 0) return {};
  return ToUtf16(text);
}

}  // namespace dl
