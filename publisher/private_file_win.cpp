/*
 * Windows side of owner-only key files, built on security descriptors. WritePrivateFile builds a
 * protected access list with a single allow entry for the process's user and creates the file with
 * it through CREATE_NEW. The file therefore has these permissions from the moment it exists.
 * ReadableByOthers reads a file's access list and reports the first allow entry granting reading
 * to anyone but the current user, LocalSystem or Administrators. CurrentUserSid supplies the
 * user's SID to both.
 */
#include "publisher/private_file.h"

#include <windows.h>

#include <aclapi.h>

#include <memory>
#include <vector>

#include "base/unicode.h"

namespace dl {
namespace {

// Deleter for Handle. Null and INVALID_HANDLE_VALUE both mean there is nothing to close, since
// Windows calls return either.
struct HandleCloser {
  void operator()(HANDLE handle) const {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};
using Handle = std::unique_ptr<void, HandleCloser>;

bool Fail(uint32_t* error, DWORD code) {
  if (error != nullptr) *error = code;
  return false;
}

// The SID of the account this process runs as, copied out of its token.
bool CurrentUserSid(std::vector<BYTE>& sid, DWORD& failure) {
  HANDLE rawToken = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &rawToken)) {
    failure = GetLastError();
    return false;
  }
  const Handle token(rawToken);
  DWORD needed = 0;
  // This call only asks for the buffer size and is expected to fail; needed == 0 below catches a
  // failure that reported no size.
  GetTokenInformation(rawToken, TokenUser, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  if (needed == 0 || !GetTokenInformation(rawToken, TokenUser, buffer.data(), needed, &needed)) {
    failure = GetLastError();
    return false;
  }
  // The SID points into buffer, so it is copied out before buffer is freed on return.
  const PSID user = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
  sid.resize(GetLengthSid(user));
  if (!CopySid(static_cast<DWORD>(sid.size()), sid.data(), user)) {
    failure = GetLastError();
    return false;
  }
  return true;
}

bool IsWellKnown(PSID sid, WELL_KNOWN_SID_TYPE type) {
  BYTE known[SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof known;
  return CreateWellKnownSid(type, nullptr, known, &size) && EqualSid(sid, known);
}

}  // namespace

std::string ReadableByOthers(const std::wstring& path) {
  const std::string name = ToUtf8(path);
  const std::string mend =
      "; yalnız sahibi okuyabilmeli, kullanılmadı. Düzeltmek için dosyanın izinlerini yalnız "
      "kendi hesabınıza verin (ya da dmyayin anahtar ile yeni bir anahtar yapın): " +
      name;
  PACL acl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl, nullptr,
                            &descriptor) != ERROR_SUCCESS)
    return {};  // reading it reports the failure
  std::vector<BYTE> user;
  DWORD failure = 0;
  std::string problem;
  // A null DACL grants everyone full access, unlike an empty one.
  if (acl == nullptr) {
    problem = "özel anahtar dosyasının erişim listesi yok (herkes okuyabilir)" + mend;
  } else if (!CurrentUserSid(user, failure)) {
    problem = "özel anahtar dosyasının izinleri denetlenemedi" + mend;
  } else {
    // Generic rights count too, because an entry may carry them unmapped.
    constexpr DWORD kReading = FILE_READ_DATA | GENERIC_READ | GENERIC_ALL;
    for (DWORD i = 0; i < acl->AceCount && problem.empty(); ++i) {
      void* ace = nullptr;
      if (!GetAce(acl, i, &ace)) continue;
      const auto* header = static_cast<ACE_HEADER*>(ace);
      // Deny entries and inherit-only entries grant no reading on this file, so only effective
      // allow entries are judged.
      if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE) != 0) continue;
      const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
      if ((allowed->Mask & kReading) == 0) continue;
      PSID sid = const_cast<DWORD*>(&allowed->SidStart);
      if (EqualSid(sid, user.data()) || IsWellKnown(sid, WinLocalSystemSid) ||
          IsWellKnown(sid, WinBuiltinAdministratorsSid))
        continue;
      problem = "özel anahtar dosyası başkalarınca da okunabiliyor" + mend;
    }
  }
  // Frees the descriptor; acl points into it and is not used afterwards.
  LocalFree(descriptor);
  return problem;
}

bool WritePrivateFile(const std::wstring& path, const void* data, size_t length, uint32_t* error) {
  // WriteFile takes a DWORD length, so a larger buffer cannot be written in the single call below.
  if (length > MAXDWORD) return Fail(error, ERROR_FILE_TOO_LARGE);
  DWORD failure = 0;
  std::vector<BYTE> sid;
  if (!CurrentUserSid(sid, failure)) return Fail(error, failure);

  // One ACE for the owner, and the protected flag so the folder's inheritable
  // entries (Users, Everyone ...) are not added.
  const DWORD aclSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + static_cast<DWORD>(sid.size());
  std::vector<BYTE> aclBuffer(aclSize);
  PACL acl = reinterpret_cast<PACL>(aclBuffer.data());
  SECURITY_DESCRIPTOR descriptor;
  if (!InitializeAcl(acl, aclSize, ACL_REVISION) ||
      !AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, sid.data()) ||
      !InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
      !SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) ||
      !SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
    return Fail(error, GetLastError());
  SECURITY_ATTRIBUTES attributes{sizeof attributes, &descriptor, FALSE};

  // CREATE_NEW fails when any entry already exists. The reparse-point flag keeps a link from being
  // followed.
  Handle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) return Fail(error, GetLastError());
  DWORD written = 0;
  if (!WriteFile(file.get(), data, static_cast<DWORD>(length), &written, nullptr) || written != length ||
      !FlushFileBuffers(file.get())) {
    failure = GetLastError();
    // A short write can leave GetLastError at 0, so a generic write fault is reported instead.
    if (failure == 0) failure = ERROR_WRITE_FAULT;
  }
  if (failure != 0) {
    // The handle is closed first, because the file was opened without sharing and could not be
    // deleted while it is open.
    file.reset();
    DeleteFileW(path.c_str());
    return Fail(error, failure);
  }
  return true;
}

}  // namespace dl
