#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "base/files.h"
#include "base/unicode.h"
#include "tests/support/temp_folder.h"
#include "tools/manifest_signing.h"
#include "tools/private_file.h"
#include "tools/publisher.h"

namespace dl {
namespace {

mode_t ModeOf(const std::wstring& path) {
  struct stat info {};
  if (::lstat(ToUtf8(path).c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

TEST(PrivateFilePosixTest, TheKeyFileIsOwnerOnlyWhateverTheUmaskAndNeverReplaced) {
  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  const std::wstring path = temp.Join("k.pem");
  const mode_t previous = ::umask(0);
  const bool written = WritePrivateFile(path, "gizli", 5);
  ::umask(previous);
  ASSERT_TRUE(written);
  EXPECT_EQ(ModeOf(path), 0600u);

  uint32_t error = 0;
  EXPECT_FALSE(WritePrivateFile(path, "yeni", 4, &error));
  EXPECT_EQ(error, 80u);
  std::string content;
  ASSERT_TRUE(ReadWholeFile(path, content));
  EXPECT_EQ(content, "gizli");

  // A dangling link is not followed to create the key where it points.
  const std::wstring link = temp.Join("bag.pem");
  ASSERT_EQ(::symlink(ToUtf8(temp.Join("hedef.pem")).c_str(), ToUtf8(link).c_str()), 0);
  EXPECT_FALSE(WritePrivateFile(link, "gizli", 5, &error));
  EXPECT_FALSE(StatFile(temp.Join("hedef.pem")).exists);
}

TEST(PrivateFilePosixTest, TheKeyCommandWritesAnOwnerOnlyFileAndKeepsAnExistingOne) {
  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  std::string out;
  std::string err;
  const PublisherOutput output{[&](const std::string& line) { out += line + "\n"; },
                               [&](const std::string& line) { err += line + "\n"; }};
  const std::string path = ToUtf8(temp.Join("anahtar.pem"));
  ASSERT_EQ(RunPublisherCommand({"anahtar", path}, output), kPublisherOk) << err;
  EXPECT_EQ(ModeOf(temp.Join("anahtar.pem")), 0600u);
  std::string before;
  ASSERT_TRUE(ReadWholeFile(temp.Join("anahtar.pem"), before));

  EXPECT_EQ(RunPublisherCommand({"anahtar", path}, output), kPublisherFailed);
  EXPECT_NE(err.find("dosya zaten var, üzerine yazılmaz: " + path), std::string::npos) << err;
  std::string after;
  ASSERT_TRUE(ReadWholeFile(temp.Join("anahtar.pem"), after));
  EXPECT_EQ(after, before);
}

TEST(PrivateFilePosixTest, TheCommittedDevelopmentKeyLoads) {
  SigningKey key;
  std::string error;
  ASSERT_TRUE(LoadSigningKey(ToUtf16(DL_SOURCE_DIR "/tests/keys/dev_release_key.pem"), key, error)) << error;
  EXPECT_EQ(PublicKeyHex(key.publicKey), "1b56609b71ea2a81cdfb98a39f3d79e49393f7335a6c36fe14cfdacb97a725df");
}

}  // namespace
}  // namespace dl
