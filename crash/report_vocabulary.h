// The small vocabularies of a crash report: exception names, exit code texts,
// where the crashing module lives, and the report type of a file name.
// Thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dl {

// Turkish name of a Windows exception code; "bilinmeyen hata kodu" for others.
std::wstring ExceptionName(uint32_t code);

// "0 (normal kod)" for 0 (what the watcher always reports); other codes as
// decimal and hexadecimal.
std::wstring ExitCodeText(uint32_t code);

// An exception code written in hexadecimal ("c0000005" or "0xC0000005");
// 0 for an empty text or one that does not start with a hexadecimal digit.
uint32_t ParseExceptionCode(std::wstring_view text);

// Where a crashing module lies: in the game folder below `root`, in the
// Windows folder, or elsewhere (also when the Windows folder is unknown);
// empty for an empty path. Compared without case.
std::wstring ModuleLocation(const std::wstring& modulePath, const std::wstring& root);

// "cokme", "donma", "assert" or "hata" from a report's file name, with or
// without the "launcher_" prefix; "hata" when no word fits.
std::string ReportType(const std::wstring& fileName);

}  // namespace dl
