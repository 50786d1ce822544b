// The publisher program `dmyayin`: its commands run on the calling thread and
// report through two line sinks, so tests can run them without a process.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace dl {

// Exit codes.
inline constexpr int kPublisherOk = 0;
inline constexpr int kPublisherFailed = 1;
inline constexpr int kPublisherUsageError = 2;

struct PublisherOutput {
  // One UTF-8 line each (no line feed); may hold several lines joined by '\n'.
  std::function<void(const std::string&)> out;
  std::function<void(const std::string&)> err;
};

// `args` are the UTF-8 arguments after the program name.
int RunPublisherCommand(const std::vector<std::string>& args, const PublisherOutput& output);

// The program: the process arguments, standard output and standard error.
int RunPublisher();

}  // namespace dl
