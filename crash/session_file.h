// The game's run file "oturum.txt": one fact per line ("key: value" or
// "key = value") and a "temiz_cikis" line when the game ended normally. The
// game writes it, so anything unexpected is skipped rather than refused.
// Stateless and thread-safe.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace dl {

// Folded key (TurkishFold, 1 to 40 bytes) to trimmed UTF-8 value; the first
// line with a key wins.
using SessionValues = std::map<std::string, std::string>;

// Keys the report looks up, in order of preference (already folded).
inline const std::vector<std::string_view> kAccountKeys = {"hesap", "hesap adi", "kullanici", "kullanici adi",
                                                           "account"};
inline const std::vector<std::string_view> kCharacterKeys = {"karakter", "karakter adi", "char"};
inline const std::vector<std::string_view> kVersionKeys = {"surum", "versiyon", "version", "dal"};

SessionValues ParseSessionFile(std::string_view text);

// The value of the first of `keys` whose value is not empty; empty when none.
std::string FindSessionValue(const SessionValues& values, const std::vector<std::string_view>& keys);

// Whether a line, trimmed and folded, begins with "temiz_cikis" or "temiz cikis".
bool HasCleanExitMark(std::string_view text);

}  // namespace dl
