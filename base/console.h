// The standard output and error handles of a program that never opens a console
// of its own: text reaches a user only when the parent gave valid handles.
// Each call writes the text and one line feed; nothing happens when the handle
// is missing or the text is empty. A console receives wide text; a pipe or file
// receives UTF-8 with bare line feeds. No locking: callers serialise lines.
#pragma once

#include <string>

namespace dl {

void WriteStdout(const std::wstring& text);
void WriteStderr(const std::wstring& text);

// Linux: a standard descriptor (0, 1, 2) that was closed at the start is
// opened on /dev/null, so the first files the program opens never take its
// place and receive console text. Nothing to do on Windows. Call first thing.
void ProtectStandardHandles();

// The standard output handle exists and is a disk file, pipe or character device.
bool StdoutUsable();

}  // namespace dl
