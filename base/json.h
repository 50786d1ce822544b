// A strict JSON reader and an indenting writer over UTF-8 byte text, for the
// manifest and the hash cache. Texts stay UTF-8 bytes (never converted); error
// texts are Turkish and carry the byte position where reading stopped.
// A JsonValue owns its whole tree and is used by one thread at a time; separate
// parses and writes on different threads are independent.
#pragma once

#include "base/json_reader.h"
#include "base/json_value.h"
#include "base/json_writer.h"
