// The publisher's help texts (Turkish, UTF-8, lines joined by '\n', no final
// line feed). Constant data.
#pragma once

#include <string>

namespace dl {

// The overview listing every command.
std::string PublisherUsage();

// The help of one command; empty for a name that is no command.
std::string CommandUsage(const std::string& command);

}  // namespace dl
