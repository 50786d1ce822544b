#include "report_server/basic_auth.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/files.h"
#include "base/unicode.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

TEST(BasicAuthTest, OnlyTheOperatorWithThePassword) {
  EXPECT_EQ(Base64(""), "");
  EXPECT_EQ(Base64("f"), "Zg==");
  EXPECT_EQ(Base64("fo"), "Zm8=");
  EXPECT_EQ(Base64("foo"), "Zm9v");
  EXPECT_EQ(Base64("operator:gizli"), "b3BlcmF0b3I6Z2l6bGk=");

  const BasicAuth auth("gizli");
  EXPECT_TRUE(auth.Allows("Basic b3BlcmF0b3I6Z2l6bGk="));
  for (const char* wrong :
       {"", "Basic ", "Basic b3BlcmF0b3I6Z2l6bGk", "Basic b3BlcmF0b3I6Z2l6bGk==", "basic b3BlcmF0b3I6Z2l6bGk=",
        "Basic " /* other user */ "YWRtaW46Z2l6bGk="})
    EXPECT_FALSE(auth.Allows(wrong)) << wrong;
  EXPECT_FALSE(BasicAuth("").Allows("Basic b3BlcmF0b3I6"));
}

TEST(BasicAuthTest, ThePasswordIsTheFilesFirstLine) {
  TempFolder temp;
  const struct {
    const char* content;
    bool ok;
    const char* password;
  } rows[] = {{"gizli\n", true, "gizli"},
              {"gizli parola\r\nikinci\n", true, "gizli parola"},
              {"son satırsız", true, "son satırsız"},
              {"\nikinci\n", false, ""},
              {"", false, ""}};
  for (const auto& row : rows) {
    const std::string path = ToUtf8(temp.Join("parola"));
    ASSERT_TRUE(WriteFileAtomic(temp.Join("parola"), row.content, std::strlen(row.content)));
    std::string password, error;
    EXPECT_EQ(ReadPasswordFile(path, password, error), row.ok) << row.content;
    if (row.ok) {
      EXPECT_EQ(password, row.password);
    } else
      EXPECT_FALSE(error.empty());
  }
  std::string password, error;
  EXPECT_FALSE(ReadPasswordFile(ToUtf8(temp.Join("yok")), password, error));
}

}  // namespace
}  // namespace dl
