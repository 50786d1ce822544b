// System error codes and their texts.
//
// Error codes are Windows error codes on every platform: the Linux half of the
// seam translates errno values into the nearest Windows code in one place, so
// callers can test codes (2, 5, 32, 183, 223 ...) without knowing the platform.
#pragma once

#include <cstdint>
#include <string>

namespace dl {

// Windows codes the logic tests by number, and those the program reports
// itself where the system sets none.
inline constexpr uint32_t kErrorFileNotFound = 2;
inline constexpr uint32_t kErrorPathNotFound = 3;
inline constexpr uint32_t kErrorAccessDenied = 5;
inline constexpr uint32_t kErrorInvalidHandle = 6;
inline constexpr uint32_t kErrorNotEnoughMemory = 8;
inline constexpr uint32_t kErrorWriteFault = 29;  // a write that wrote nothing
inline constexpr uint32_t kErrorSharingViolation = 32;
inline constexpr uint32_t kErrorLockViolation = 33;
inline constexpr uint32_t kErrorHandleEof = 38;  // a file that shrank while read
inline constexpr uint32_t kErrorHandleDiskFull = 39;
inline constexpr uint32_t kErrorNotSupported = 50;
inline constexpr uint32_t kErrorDiskFull = 112;
inline constexpr uint32_t kErrorInvalidName = 123;
inline constexpr uint32_t kErrorAlreadyExists = 183;
inline constexpr uint32_t kErrorFileTooLarge = 223;
inline constexpr uint32_t kErrorVirusInfected = 225;  // a scanner refused the file
inline constexpr uint32_t kErrorVirusDeleted = 226;   // a scanner removed it
inline constexpr uint32_t kErrorWaitTimeout = 258;
inline constexpr uint32_t kErrorDirectoryInvalid = 267;
inline constexpr uint32_t kErrorElevationRequired = 740;

// The calling thread's last system error, as a Windows code.
uint32_t LastSystemError();

// The system's own text for a code, untrimmed; empty when it has none. Codes in
// 12000..12199 come from the HTTP module's table.
std::wstring SystemMessageText(uint32_t code);

// The system text without trailing CR, LF, blanks and full stops ("bilinmeyen
// hata" when none is left) followed by " (kod N)".
std::wstring WindowsErrorText(uint32_t code);

}  // namespace dl
