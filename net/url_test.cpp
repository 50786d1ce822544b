#include "net/url.h"

#include <gtest/gtest.h>

namespace dl {
namespace {

TEST(UrlTest, IsAbsoluteUrlAcceptsOnlyHttpAndHttpsInAnyLetterCase) {
  struct Row {
    const char* text;
    bool absolute;
  };
  const Row rows[] = {
      {"http://a/", true}, {"https://a/b", true}, {"HTTP://A", true},   {"HtTpS://x", true}, {"http://", true},
      {"http:/a", false},  {"https:a", false},    {"ftp://a/", false},  {"files/", false},   {"/x", false},
      {"", false},         {" http://a", false},  {"httpx://a", false}, {"//a/b", false},
  };
  for (const Row& row : rows) EXPECT_EQ(IsAbsoluteUrl(row.text), row.absolute) << row.text;
}

TEST(UrlTest, ResolveUrlTable) {
  struct Row {
    const char* base;
    const char* reference;
    const char* expected;
  };
  const Row rows[] = {
      // The folder of the manifest; its query and fragment are dropped.
      {"https://h.example/a/manifest.json?x=1", "files/", "https://h.example/a/files/"},
      {"https://h.example/a/manifest.json#top", "files/", "https://h.example/a/files/"},
      {"https://h.example/patch/manifest.json", "files/", "https://h.example/patch/files/"},
      {"https://h.example/a/manifest.json?p=x/y", "hata", "https://h.example/a/hata"},
      {"http://h:8080/a/", "haberler.txt", "http://h:8080/a/haberler.txt"},
      // A base that is only scheme and host.
      {"https://h.example", "files/", "https://h.example/files/"},
      {"https://h.example/", "files/", "https://h.example/files/"},
      // A query or fragment straight after the host stays out of the result.
      {"https://h.example?x=1", "files/", "https://h.example/files/"},
      {"https://h.example#f", "/x", "https://h.example/x"},
      // Rooted references keep only scheme and host.
      {"https://h.example/a/b", "/x", "https://h.example/x"},
      {"https://h.example", "/x?y=1", "https://h.example/x?y=1"},
      {"http://h:81/a/b?q", "/", "http://h:81/"},
      // Absolute references win.
      {"https://h.example/a/b", "http://o.example/c", "http://o.example/c"},
      {"no scheme", "HTTPS://o/c", "HTTPS://o/c"},
      // Without "://" (or with nothing after it) the reference stays as it is.
      {"h.example/a/b", "files/", "files/"},
      {"", "files/", "files/"},
      {"http://", "files/", "files/"},
      // Empty reference: the folder itself.
      {"https://h.example/a/b.json", "", "https://h.example/a/"},
      // "../" is not interpreted; the server sees it as written.
      {"https://h.example/a/b.json", "../c", "https://h.example/a/../c"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.base) + " + " + row.reference);
    EXPECT_EQ(ResolveUrl(row.base, row.reference), row.expected);
  }
}

}  // namespace
}  // namespace dl
