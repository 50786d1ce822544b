#include "update/fetch_verified.h"

#include <chrono>
#include <thread>

#include "base/file_ops.h"
#include "base/format.h"
#include "base/launcher_log.h"
#include "base/unicode.h"
#include "crypto/sha256.h"
#include "net/http_client.h"

namespace dl {
namespace {

constexpr int kAttempts = 3;
constexpr int kFirstPauseMs = 500;
constexpr int kPauseStepMs = 500;
constexpr int kLastPauseMs = 1500;
constexpr size_t kVersionDigits = 16;

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '/' || c == '_' || c == '~';
}

}  // namespace

std::string EncodeUrlPath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(path.size());
  for (char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    if (IsUnreserved(c)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

std::string ContentFileUrl(const std::string& baseUrl, const ManifestFile& file) {
  return baseUrl + EncodeUrlPath(file.path) + "?v=" + file.sha256.substr(0, kVersionDigits);
}

bool FetchVerified(HttpClient& client, const std::string& baseUrl, const ManifestFile& file,
                   const std::wstring& tempPath, SyncProgress& progress, const std::atomic<bool>& cancel,
                   LauncherLog* log, std::wstring& error, uint64_t& bytes, uint32_t* errorCode) {
  const std::string url = ContentFileUrl(baseUrl, file);
  const uint64_t expected = static_cast<uint64_t>(file.size);
  int attempt = 1;
  int pauseMs = kFirstPauseMs;
  for (;;) {
    if (cancel.load()) {
      error = L"iptal edildi";
      if (errorCode != nullptr) *errorCode = 0;
      return false;
    }
    Sha256 hasher;
    uint64_t received = 0;
    const HttpResult result = client.GetToFile(
        url, tempPath,
        [&](const uint8_t* data, size_t size) {
          hasher.Update(data, size);
          received += size;
          progress.downloadBytesDone.fetch_add(size);
        },
        &cancel, file.size);

    std::wstring reason;
    if (!result.ok) {
      reason = result.message;
    } else if (received != expected) {
      reason = FormatText(L"boyut tutmadı (%llu / %llu bayt)", static_cast<unsigned long long>(received),
                          static_cast<unsigned long long>(expected));
    } else if (hasher.Finish() != file.sha256) {
      reason = L"SHA-256 tutmadı (sunucudaki dosya manifestle aynı değil) — dosya REDDEDİLDİ";
    } else {
      bytes = received;
      return true;
    }

    // The bar goes back by what this attempt added; the next one starts at
    // the first byte.
    progress.downloadBytesDone.fetch_sub(received);
    DeleteFileAt(tempPath);
    error = reason;
    if (errorCode != nullptr) *errorCode = result.ok ? 0 : result.winError;
    if (log != nullptr) {
      log->Write(FormatText(L"  deneme %d/%d başarısız: %s — %s", attempt, kAttempts,
                                    ToUtf16(file.path).c_str(), reason.c_str()));
    }
    if (result.cancelled || result.notFound) return false;
    if (attempt < kAttempts) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    ++attempt;
    pauseMs += kPauseStepMs;
    if (pauseMs > kLastPauseMs) return false;
  }
}

}  // namespace dl
