// Which texts may name a mirror, and where a folder keeps its manifest.
#include "release/server_url.h"

#include <gtest/gtest.h>

namespace dl {
namespace {

// The rows cover upper-case schemes, a one-letter host, a missing host, other schemes, a
// scheme-relative URL, and blanks or control bytes inside or before the URL.
TEST(ServerUrlTest, OnlyHttpAndHttpsUrlsWithAHostNameMirrors) {
  const struct {
    const char* url;
    bool ok;
  } rows[] = {
      {"http://127.0.0.1:8080/yama/", true},
      {"https://yansi.example/yama", true},
      {"HTTPS://YANSI.EXAMPLE/", true},
      {"http://a", true},
      {"http://", false},
      {"https:///yama/", false},
      {"http://?x", false},
      {"ftp://yansi.example/", false},
      {"file:///C:/oyun/", false},
      {"javascript:alert(1)", false},
      {"//yansi.example/yama/", false},
      {"yama/", false},
      {"", false},
      {"http://yansi example/", false},
      {"http://yansi.example/\tyama/", false},
      {"http://yansi.example/\x7F", false},
      {" http://yansi.example/", false},
  };
  for (const auto& row : rows) EXPECT_EQ(IsMirrorUrl(row.url), row.ok) << "\"" << row.url << "\"";
}

// A ".JSON" ending in any case is kept as the manifest itself. A folder with a query gets the file
// name after the query, because ManifestUrlOfFolder does not look for '?'.
TEST(ServerUrlTest, AFolderUrlGetsManifestJson) {
  const struct {
    const char* folder;
    const char* manifest;
  } rows[] = {
      {"http://a/yama/", "http://a/yama/manifest.json"},
      {"http://a/yama", "http://a/yama/manifest.json"},
      {"http://a/yama/test.JSON", "http://a/yama/test.JSON"},
      {"http://a/yama?k=1", "http://a/yama?k=1/manifest.json"},
      {"", ""},
  };
  for (const auto& row : rows) EXPECT_EQ(ManifestUrlOfFolder(row.folder), row.manifest) << row.folder;
}

}  // namespace
}  // namespace dl
