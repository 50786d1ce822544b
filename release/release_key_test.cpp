/*
 * Checks that the release key's hex text, its raw bytes and the first entry of ReleaseKeys agree,
 * and runs ParseReleaseKeyList over a table of build settings. Each row holds its expected outcome
 * as one string: the parsed keys as Described writes them, or the error text. One comparison
 * therefore covers both accepted and refused settings.
 */
#include "release/release_key.h"

#include <gtest/gtest.h>

#include "base/text.h"

namespace dl {
namespace {

// Five distinct well-formed keys. Only their first 8 bytes appear in the expected texts, and
// kFifth serves only to push a list past four keys.
constexpr char kDev[] = "1b56609b71ea2a81cdfb98a39f3d79e49393f7335a6c36fe14cfdacb97a725df";
constexpr char kSecond[] = "d30478df35f214dd7ddc0b7c2fba1384e1ff85592ab4b0574f38ec5cb022a5d0";
constexpr char kThird[] = "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a";
constexpr char kFourth[] = "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c";
constexpr char kFifth[] = "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025";

TEST(ReleaseKeyTest, HexAndBytesAgree) {
  const std::string hex = ReleasePublicKeyHex();
  EXPECT_TRUE(IsSha256Hex(hex)) << hex;  // 64 lower-case hex digits
  EXPECT_EQ(LowerHex(ReleasePublicKey().data(), ReleasePublicKey().size()), hex);
  ASSERT_FALSE(ReleaseKeys().empty());
  // The test compares 32 bytes, the full key length, so the front of ReleaseKeys must be exactly
  // the built-in key.
  EXPECT_EQ(LowerHex(ReleaseKeys().front().publicKey.data(), 32), hex);
}

// Only a to f are raised, which is enough to write a key's hex digits in upper case. Rows use it
// to show that case is ignored both when a key is read and when a repeated key is spotted.
std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string Described(const std::vector<ReleaseKey>& keys) {
  std::string text;
  // Each key becomes its name, a colon, its first 8 bytes as 16 lower-case hex digits and a space,
  // so a two-key list yields two such groups.
  for (const ReleaseKey& key : keys) text += key.name + ":" + LowerHex(key.publicKey.data(), 8) + " ";
  return text;
}

// The build setting: today's single key, or a short list while a key rotates.
TEST(ReleaseKeyTest, TheSettingHoldsOneKeyOrAShortList) {
  const std::string dev = kDev, second = kSecond;
  // The rows expect the following. An unnamed key first in the list takes the release key's name,
  // and an unnamed key at position n takes anahtar-n. A hand-written name uses ASCII letters,
  // digits, dots, underscores and hyphens, up to 32 characters. A hand-written name may not equal
  // a name that an unnamed key elsewhere in the list would receive.
  struct Row {
    std::string setting;
    const char* keys;  // "name:first 8 bytes " per key, or the error
  } const rows[] = {
      {dev, "tarnh-2026-11:1b56609b71ea2a81 "},
      {Upper(dev), "tarnh-2026-11:1b56609b71ea2a81 "},
      {dev + "," + second, "tarnh-2026-11:1b56609b71ea2a81 anahtar-2:d30478df35f214dd "},
      {" " + dev + " ;\t" + second + ",", "tarnh-2026-11:1b56609b71ea2a81 anahtar-2:d30478df35f214dd "},
      {"eski=" + dev + ";yeni.2027_a-b=" + second, "eski:1b56609b71ea2a81 yeni.2027_a-b:d30478df35f214dd "},
      {second + ",gelistirme=" + dev, "tarnh-2026-11:d30478df35f214dd gelistirme:1b56609b71ea2a81 "},
      {dev + "," + second + "," + kThird + "," + kFourth,
       "tarnh-2026-11:1b56609b71ea2a81 anahtar-2:d30478df35f214dd anahtar-3:d75a980182b10ab7 "
       "anahtar-4:3d4017c3e843895a "},
      {"", "no key given"},
      {" ,; ", "no key given"},
      {dev.substr(1), "each key must be 64 hexadecimal characters, optionally written as name=key"},
      {dev + "0", "each key must be 64 hexadecimal characters, optionally written as name=key"},
      {"=" + dev, "each key must be 64 hexadecimal characters, optionally written as name=key"},
      {"ad soyad=" + dev, "each key must be 64 hexadecimal characters, optionally written as name=key"},
      {"ş=" + dev, "each key must be 64 hexadecimal characters, optionally written as name=key"},
      {std::string(33, 'a') + "=" + dev, "each key must be 64 hexadecimal characters, optionally written as name=key"},
      {dev + "," + Upper(dev), "a key is given twice"},
      {"a=" + dev + ",a=" + second, "a name is given twice"},
      {"anahtar-2=" + dev + "," + second, "a name is given twice"},
      {second + ",tarnh-2026-11=" + dev, "a name is given twice"},
      {"anahtar-1=" + dev + "," + second, "anahtar-1:1b56609b71ea2a81 anahtar-2:d30478df35f214dd "},
      {"anahtar-02=" + second + "," + dev, "anahtar-02:d30478df35f214dd anahtar-2:1b56609b71ea2a81 "},
      {dev + "," + second + "," + kThird + "," + kFourth + "," + kFifth, "at most 4 keys"},
  };
  // The list starts with one placeholder key. A refused setting must leave it in place, and an
  // accepted one must replace it, since no expected text names it.
  for (const Row& row : rows) {
    std::vector<ReleaseKey> keys = {ReleaseKey{"önceki", {}}};
    std::string error;
    const bool ok = ParseReleaseKeyList(row.setting, keys, error);
    EXPECT_EQ(ok ? Described(keys) : error, row.keys) << row.setting;
    if (!ok) {
      EXPECT_EQ(keys.size(), 1u) << "a refused setting leaves the list alone: " << row.setting;
    }
  }
}

}  // namespace
}  // namespace dl
