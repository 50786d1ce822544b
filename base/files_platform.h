// What the two platform halves of the file helpers share: the limits, the
// temporary name, and the primitives the portable half (files.cpp) is built on.
// Not for use outside base/files*.cpp.
#pragma once

#include <cstdint>
#include <string>

#include "base/error.h"

namespace dl {

// Largest file ReadWholeFile accepts (exactly 2 GiB is allowed).
inline constexpr uint64_t kLargestReadableFile = 2'147'483'648ull;
// Reads and writes go in pieces of at most this size.
inline constexpr uint32_t kFilePieceSize = 16u * 1024 * 1024;

// "<path>.<pid>.tmp": one name per process, so two launchers never share it.
std::wstring TemporaryNameFor(const std::wstring& path);

// Makes `out` `size` bytes long; false when the memory cannot be had.
bool ResizeForFile(std::string& out, uint64_t size);

// Stores `code` in `error` when given; true when `code` is 0.
bool ReportError(uint32_t* error, uint32_t code);

// Creates one folder whose parent exists. 0 on success, else the Windows error
// code (183 when something of that name exists already).
uint32_t CreateOneDirectory(const std::wstring& path);

}  // namespace dl
