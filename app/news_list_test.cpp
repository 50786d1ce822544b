#include "app/news_list.h"

#include <gtest/gtest.h>

namespace dl {
namespace {

TEST(NewsListTest, LinesBecomeTitlesWithAnAddressOnlyWhenItIsHttp) {
  const std::vector<NewsItem> items = ParseNewsList(
      "  Sunucu bakımı perşembe 10:00'da.  \r\n"
      "\n"
      "Yeni etkinlik | https://ornek.test/etkinlik \n"
      "|https://ornek.test/basliksiz\n"
      "Dosya adresi|file:///C:/Windows\n"
      "Adressiz çizgi|\n"
      "Büyük harf|HTTP://ORNEK.TEST/a|b\n"
      "Tırnaklı|https://ornek.test/\" --kisayol\n"
      "Tek tırnaklı|https://ornek.test/'a\n"
      "Boşluklu|https://ornek.test/a b\n"
      "Sekmeli|https://ornek.test/a\tb\n"
      "Denetim|https://ornek.test/a\x01\n"
      "   \n");
  struct Want {
    const wchar_t* title;
    const wchar_t* url;
  };
  const Want want[] = {
      {L"Sunucu bakımı perşembe 10:00'da.", L""},
      {L"Yeni etkinlik", L"https://ornek.test/etkinlik"},
      {L"Dosya adresi", L""},
      {L"Adressiz çizgi", L""},
      {L"Büyük harf", L"HTTP://ORNEK.TEST/a|b"},
      {L"Tırnaklı", L""},
      {L"Tek tırnaklı", L""},
      {L"Boşluklu", L""},
      {L"Sekmeli", L""},
      {L"Denetim", L""},
  };
  ASSERT_EQ(items.size(), std::size(want));
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].title, want[i].title) << "line " << i;
    EXPECT_EQ(items[i].url, want[i].url) << "line " << i;
  }
}

TEST(NewsListTest, TheListSitsBesideTheManifestUnlessTheThemeNamesOne) {
  EXPECT_EQ(NewsAddress(L"", "http://127.0.0.1:8080/surum/manifest.json?v=2"),
            "http://127.0.0.1:8080/surum/haberler.txt");
  EXPECT_EQ(NewsAddress(L"https://haber.test/liste.txt", "http://x.test/manifest.json"),
            "https://haber.test/liste.txt");
  EXPECT_EQ(NewsAddress(L"haberler.txt", "http://x.test/manifest.json"), "");
  EXPECT_EQ(NewsAddress(L"", "manifest.json"), "");
}

}  // namespace
}  // namespace dl
