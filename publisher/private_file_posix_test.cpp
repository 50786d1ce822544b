/*
 * POSIX tests that private key files are owner-only and never overwritten. They cover
 * WritePrivateFile directly, the anahtar command through RunPublisherCommand, and LoadSigningKey
 * refusing key files with any group or other bit. Modes are read with lstat, so a link's own entry
 * is seen rather than its target.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/files.h"
#include "base/unicode.h"
#include "publisher/manifest_signing.h"
#include "publisher/private_file.h"
#include "publisher/publisher.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

mode_t ModeOf(const std::wstring& path) {
  struct stat info {};
  // Returns 0 on failure; no test expects 0, so a missing file fails the comparison.
  if (::lstat(ToUtf8(path).c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

TEST(PrivateFilePosixTest, TheKeyFileIsOwnerOnlyWhateverTheUmaskAndNeverReplaced) {
  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  const std::wstring path = temp.Join("k.pem");
  // With umask 0 nothing is removed by the umask, so the check shows 0600 comes from the write
  // itself and not from a restrictive environment.
  const mode_t previous = ::umask(0);
  const bool written = WritePrivateFile(path, "gizli", 5);
  ::umask(previous);
  ASSERT_TRUE(written);
  EXPECT_EQ(ModeOf(path), 0600u);

  uint32_t error = 0;
  EXPECT_FALSE(WritePrivateFile(path, "yeni", 4, &error));
  // 80 is the "file exists" code, and the first content must survive.
  EXPECT_EQ(error, 80u);
  std::string content;
  ASSERT_TRUE(ReadWholeFile(path, content));
  EXPECT_EQ(content, "gizli");

  // A dangling link is not followed to create the key where it points.
  const std::wstring link = temp.Join("bag.pem");
  ASSERT_EQ(::symlink(ToUtf8(temp.Join("hedef.pem")).c_str(), ToUtf8(link).c_str()), 0);
  // O_EXCL fails on the dangling link, so the path it points to must still not exist.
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

  // A second run on the same path must fail and leave the bytes unchanged.
  EXPECT_EQ(RunPublisherCommand({"anahtar", path}, output), kPublisherFailed);
  EXPECT_NE(err.find("dosya zaten var, üzerine yazılmaz: " + path), std::string::npos) << err;
  std::string after;
  ASSERT_TRUE(ReadWholeFile(temp.Join("anahtar.pem"), after));
  EXPECT_EQ(after, before);
}

// As ssh does with its keys: a private key file that its group or others may
// read is refused, with the way to mend it; owner-only, the same bytes load.
TEST(PrivateFilePosixTest, AKeyFileOthersMayReadIsRefusedUntilItIsTheOwnersAlone) {
  TempFolder temp;
  std::string pem;
  ASSERT_TRUE(ReadWholeFile(ToUtf16(DL_SOURCE_DIR "/tests/keys/dev_release_key.pem"), pem));
  const std::wstring path = temp.Join("anahtar.pem");
  ASSERT_TRUE(WriteFileAtomic(path, pem.data(), pem.size()));
  const std::string name = ToUtf8(path);
  // Each mode grants a single read, write or execute bit to group or others. Any such bit is
  // refused; for example, 0620 only lets the group write.
  for (const mode_t mode : {0644, 0640, 0604, 0620, 0601}) {
    ASSERT_EQ(::chmod(name.c_str(), mode), 0);
    SigningKey key;
    std::string error;
    EXPECT_FALSE(LoadSigningKey(path, key, error)) << std::oct << mode;
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode));
    EXPECT_EQ(error, std::string("özel anahtar dosyası başkalarınca da okunabiliyor (izinler ") + text +
                         "); yalnız sahibi okuyabilmeli, kullanılmadı. Düzeltmek için: chmod 600 " + name);
  }
  // Owner read-write and owner read-only both load. The expected hex is the public key of the test
  // key file.
  for (const mode_t mode : {0600, 0400}) {
    ASSERT_EQ(::chmod(name.c_str(), mode), 0);
    SigningKey key;
    std::string error;
    ASSERT_TRUE(LoadSigningKey(path, key, error)) << error;
    EXPECT_EQ(PublicKeyHex(key.publicKey), "1b56609b71ea2a81cdfb98a39f3d79e49393f7335a6c36fe14cfdacb97a725df");
  }
}

}  // namespace
}  // namespace dl
