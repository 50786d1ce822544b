#include <windows.h>

#include <aclapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/files.h"
#include "publisher/private_file.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

std::vector<BYTE> CurrentUserSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD needed = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  std::vector<BYTE> sid;
  if (needed != 0 && GetTokenInformation(token, TokenUser, buffer.data(), needed, &needed)) {
    const PSID user = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    sid.assign(static_cast<BYTE*>(user), static_cast<BYTE*>(user) + GetLengthSid(user));
  }
  CloseHandle(token);
  return sid;
}

TEST(PrivateFileWinTest, OnlyTheCurrentUserMayOpenTheKeyFileAndItIsNeverReplaced) {
  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  const std::wstring path = temp.Join("k.pem");
  ASSERT_TRUE(WritePrivateFile(path, "gizli", 5));

  PACL acl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl,
                                  nullptr, &descriptor),
            static_cast<DWORD>(ERROR_SUCCESS));
  // Every entry allows, and names the user or the system itself (wine rebuilds
  // the list from file modes and adds SYSTEM); nothing for Everyone or Users.
  ASSERT_NE(acl, nullptr);
  std::vector<BYTE> user = CurrentUserSid();
  ASSERT_FALSE(user.empty());
  BYTE systemSid[SECURITY_MAX_SID_SIZE];
  DWORD systemSize = sizeof systemSid;
  ASSERT_TRUE(CreateWellKnownSid(WinLocalSystemSid, nullptr, systemSid, &systemSize));
  bool userAllowed = false;
  for (DWORD i = 0; i < acl->AceCount; ++i) {
    void* ace = nullptr;
    ASSERT_TRUE(GetAce(acl, i, &ace));
    const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    ASSERT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE) << "entry " << i;
    PSID sid = const_cast<DWORD*>(&allowed->SidStart);
    const bool isUser = EqualSid(sid, user.data()) != 0;
    EXPECT_TRUE(isUser || EqualSid(sid, systemSid)) << "entry " << i << " grants someone else";
    userAllowed = userAllowed || isUser;
  }
  EXPECT_TRUE(userAllowed);
  LocalFree(descriptor);

  uint32_t error = 0;
  EXPECT_FALSE(WritePrivateFile(path, "yeni", 4, &error));
  EXPECT_EQ(error, 80u);
  std::string content;
  ASSERT_TRUE(ReadWholeFile(path, content));
  EXPECT_EQ(content, "gizli");
}

// A key file the folder's usual access list lets others read is refused; the
// publisher's own owner-only file is not.
TEST(PrivateFileWinTest, AKeyFileOthersMayReadIsRefused) {
  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  const std::wstring shared = temp.Join("paylasilan.pem");
  ASSERT_TRUE(WriteFileAtomic(shared, "gizli", 5));
  const std::string problem = ReadableByOthers(shared);
  EXPECT_EQ(problem.rfind("özel anahtar dosyası", 0), 0u) << problem;
  const std::wstring own = temp.Join("kendi.pem");
  ASSERT_TRUE(WritePrivateFile(own, "gizli", 5));
  EXPECT_EQ(ReadableByOthers(own), "");
}

}  // namespace
}  // namespace dl
