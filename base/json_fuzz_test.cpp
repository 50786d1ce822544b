// Damaged documents of the shape the reader meets in practice: every one must
// either parse or fail with one known message and a position inside the input.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/json.h"

namespace dl {
namespace {

const char* const kMessages[] = {
    "beklenmedik son",
    "geçersiz değer",
    "geçersiz sayı",
    "çok derin iç içe yapı",
    "',' ya da ']' bekleniyordu",
    "anahtar bekleniyordu",
    "':' bekleniyordu",
    "',' ya da '}' bekleniyordu",
    "bitmemiş metin",
    "metinde denetim karakteri",
    "bitmemiş kaçış",
    "geçersiz kaçış",
    "geçersiz \\u kaçışı",
    "eksik \\u kaçışı",
    "eksik vekil çifti",
    "geçersiz vekil çifti",
    "yalnız ikinci vekil",
    "değerden sonra fazladan içerik",
};

// Empty when `error` is one known message followed by " (konum N)" with
// N <= length; otherwise what is wrong with it.
std::string CheckError(const std::string& error, size_t length) {
  for (const char* message : kMessages) {
    const std::string prefix = std::string(message) + " (konum ";
    if (error.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string rest = error.substr(prefix.size());
    if (rest.size() < 2 || rest.back() != ')') return "bad tail";
    const std::string digits = rest.substr(0, rest.size() - 1);
    if (digits.find_first_not_of("0123456789") != std::string::npos) return "bad number";
    if (digits.size() > 1 && digits[0] == '0') return "leading zero";
    if (std::stoull(digits) > length) return "position past the end";
    return "";
  }
  return "unknown message";
}

const char kManifest[] =
    "\xEF\xBB\xBF{\n"
    "  \"version\": 12,\n"
    "  \"launcher\": {\"path\": \"Launcher.exe\", \"size\": 1048576, \"sha256\": "
    "\"9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08\"},\n"
    "  \"baseUrl\": \"files/\",\n"
    "  \"game\": {\"exe\": \"Oyun.exe\", \"args\": [\"-pencere\", \"-dil=tr\"], \"elevated\": false},\n"
    "  \"note\": \"\\u00c7al\\u0131\\u015fma \\ud83d\\ude00 \\\"q\\\" \\\\ \\/ \\b\\f\\n\\r\\t\",\n"
    "  \"ratio\": -1.25e-3, \"limit\": 9223372036854775807, \"none\": null, \"on\": true,\n"
    "  \"keep\": [\"Kayitlar/*\", \"Option.ini\"],\n"
    "  \"remove\": [],\n"
    "  \"files\": [\n"
    "    {\"path\": \"Data/Harita/bolge_001.dat\", \"size\": 123456, \"sha256\": "
    "\"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855\"},\n"
    "    {\"path\": \"Data/Ses/m\xC3\xBCzik.ogg\", \"size\": 0, \"sha256\": "
    "\"2c26b46b68ffc68ff99b453c1d30413413422d706483bfa0f98a5e886266e7ae\"},\n"
    "    {\"path\": \"Oyun.exe\", \"size\": 7340032, \"sha256\": "
    "\"fcde2b2edba56bf408601fb721fe9b5c338d10ee429ea04fae5511b68fbf8fb9\", \"x\": [[{}]]}\n"
    "  ]\n"
    "}\n";

class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  size_t Below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(Next() % n); }

 private:
  uint64_t state_;
};

// Bytes that steer the reader into its less travelled branches.
const char kInteresting[] = "\"\\{}[],:0123456789-+.eEtfnulrsbu \t\r\n\x01\x1f\x7f\x80\xff\xef\xbb\xbf";

char RandomByte(Random& random) {
  if (random.Below(2) == 0) return kInteresting[random.Below(sizeof kInteresting - 1)];
  return static_cast<char>(random.Below(256));
}

void Mutate(std::string& text, Random& random) {
  switch (random.Below(7)) {
    case 0:  // flip bits of one byte
      if (!text.empty()) text[random.Below(text.size())] ^= static_cast<char>(1 + random.Below(255));
      break;
    case 1:  // overwrite one byte
      if (!text.empty()) text[random.Below(text.size())] = RandomByte(random);
      break;
    case 2:  // cut off
      text.resize(random.Below(text.size() + 1));
      break;
    case 3:  // insert a few bytes
      text.insert(random.Below(text.size() + 1), 1 + random.Below(3), RandomByte(random));
      break;
    case 4:  // delete a run
      if (!text.empty()) {
        const size_t at = random.Below(text.size());
        text.erase(at, 1 + random.Below(8));
      }
      break;
    case 5:  // open many containers at once
      text.insert(random.Below(text.size() + 1), 40 + random.Below(40), random.Below(2) ? '[' : '{');
      break;
    default:  // repeat a run somewhere else (nesting, repeated keys)
      if (!text.empty()) {
        const size_t at = random.Below(text.size());
        const std::string run = text.substr(at, 1 + random.Below(40));
        text.insert(random.Below(text.size() + 1), run);
      }
      break;
  }
}

TEST(JsonFuzzTest, DamagedManifestsParseOrFailWithAKnownMessage) {
  const std::string original(kManifest, sizeof kManifest - 1);
  {
    JsonValue value;
    std::string error;
    ASSERT_TRUE(ParseJson(original.data(), original.size(), value, &error)) << error;
  }
  Random random(20240611);
  int parsed = 0;
  int failed = 0;
  for (int round = 0; round < 5000; ++round) {
    std::string text = original;
    const size_t mutations = 1 + random.Below(4);
    for (size_t i = 0; i < mutations; ++i) Mutate(text, random);
    // The reader must not look past the bytes it was given.
    std::vector<char> exact(text.begin(), text.end());
    JsonValue value("untouched");
    std::string error;
    if (ParseJson(exact.data(), exact.size(), value, &error)) {
      ++parsed;
      EXPECT_EQ(error, "");
      const std::string written = WriteJson(value);
      JsonValue again;
      ASSERT_TRUE(ParseJson(written.data(), written.size(), again, &error)) << error << "\n" << written;
      EXPECT_EQ(WriteJson(again), written);
    } else {
      ++failed;
      const std::string problem = CheckError(error, exact.size());
      EXPECT_EQ(problem, "") << "round " << round << ": " << error << "\ninput: " << text;
      EXPECT_EQ(value.kind, JsonKind::String);
      EXPECT_EQ(value.text, "untouched");
    }
  }
  // Both outcomes must be exercised for the test to mean anything.
  EXPECT_GT(parsed, 100);
  EXPECT_GT(failed, 1000);
}

}  // namespace
}  // namespace dl
