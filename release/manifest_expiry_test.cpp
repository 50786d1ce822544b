// The optional "expiresUtc" key, kept apart from the parser's own tests: an
// older launcher ignores it, this one reads it as text like "generatedAtUtc".
#include <gtest/gtest.h>

#include <string>

#include "release/manifest.h"

namespace dl {
namespace {

TEST(ManifestExpiryTest, ExpiresUtcIsReadAsTextWhenPresent) {
  struct Row {
    const char* document;
    const char* expiresUtc;
  } const rows[] = {
      {R"({"files":[]})", ""},
      {R"({"expiresUtc":"2027-01-01T00:00:00Z","files":[]})", "2027-01-01T00:00:00Z"},
      // Read as written: the guard, not the parser, judges the text.
      {R"({"expiresUtc":"yarın","files":[]})", "yarın"},
      {R"({"expiresUtc":5,"files":[]})", ""},
      {R"({"launch":{"expiresUtc":"2027-01-01T00:00:00Z"},"files":[]})", ""},
  };
  for (const Row& row : rows) {
    Manifest manifest;
    std::string error;
    ASSERT_TRUE(ParseManifest(row.document, std::char_traits<char>::length(row.document), manifest, error))
        << row.document << ": " << error;
    EXPECT_EQ(manifest.expiresUtc, row.expiresUtc) << row.document;
  }
}

}  // namespace
}  // namespace dl
