#include "update/sync_manifest.h"

#include <chrono>
#include <thread>

#include "base/file_reader.h"
#include "base/files.h"
#include "base/format.h"
#include "base/unicode.h"
#include "net/http_client.h"
#include "update/accepted_release.h"
#include "update/check_signature.h"
#include "update/fetch_signature.h"
#include "update/manifest_freshness.h"
#include "update/release_time.h"
#include "update/signature_guard.h"

namespace dl {
namespace {

constexpr int kSignatureAttempts = 3;
constexpr int kPauseSteps = 30;  // 1.5 s between attempts
constexpr auto kPauseStep = std::chrono::milliseconds(50);
// An unverified body up to this size may be parsed only to tell the user what
// is wrong with it: its tree stays within a few tens of megabytes.
constexpr size_t kParseUnverifiedLimit = 1024 * 1024;

bool CheckingSignatures(const SyncOptions& options) {
  if (options.signaturePolicy == SignaturePolicy::Off || options.trustedKeys == nullptr) return false;
  for (int32_t i = 0; i < options.trustedKeyCount; ++i)
    if (options.trustedKeys[i].keyName != nullptr && options.trustedKeys[i].keyName[0] != '\0') return true;
  return false;
}

// False when the cancel flag was seen during the pause.
bool PauseBeforeRetry(const SyncRun& run) {
  for (int step = 0; step < kPauseSteps; ++step) {
    if (run.Cancelled()) return false;
    std::this_thread::sleep_for(kPauseStep);
  }
  return !run.Cancelled();
}

// Compared a piece at a time: reading a large copy whole would cost its size
// in fresh memory on every start.
bool HoldsBytes(const std::wstring& path, const std::string& bytes) {
  FileReader reader;
  uint64_t size = 0;
  uint64_t lastWrite = 0;
  if (!reader.Open(path) || !reader.QuerySizeAndTime(size, lastWrite) || size != bytes.size()) return false;
  char piece[16384];
  size_t offset = 0;
  for (size_t got = 0; reader.Read(piece, sizeof piece, got); offset += got) {
    if (got == 0) return offset == bytes.size();
    if (got > bytes.size() - offset || bytes.compare(offset, got, piece, got) != 0) return false;
  }
  return false;
}

// An unchanged copy is left as it is: a large manifest is not rewritten and
// flushed on every run.
void Store(const std::wstring& path, const std::string& bytes) {
  if (HoldsBytes(path, bytes)) return;
  WriteFileAtomic(path, bytes.data(), bytes.size());
}

// False with the message the run reports when `body` is no valid manifest.
bool ParseServerManifest(const std::string& body, Manifest& manifest, std::wstring& error) {
  std::string parseError;
  if (ParseManifest(body.data(), body.size(), manifest, parseError)) return true;
  error = L"sunucudaki manifest geçersiz: " + ToUtf16(parseError);
  return false;
}

// The rollback and freeze guard, after the signature accepted the manifest and
// before anything of it is stored. False when the run must fall back to the
// stored manifest; the run's signature fields then say why.
bool PassesFreshnessGuard(SyncRun& run, const Manifest& manifest, const std::string& newestAccepted,
                          ManifestFetch& fetch) {
  const FreshnessJudgement judged =
      JudgeManifestFreshness(manifest.generatedAtUtc, manifest.expiresUtc, newestAccepted, NowReleaseTime());
  if (judged.verdict == Freshness::Fresh) return true;
  run.result.signatureFailed = true;
  run.result.signatureStatus = judged.status;
  run.result.refusal = judged.verdict == Freshness::Older ? ManifestRefusal::Older : ManifestRefusal::Expired;
  fetch.lastError = L"manifest reddedildi — " + judged.status;
  run.Log(L"Manifest reddedildi: " + judged.status);
  run.Log(L"GÜVENLİK: sunucudaki manifest REDDEDİLDİ; güncelleme UYGULANMIYOR (hiçbir dosya indirilmez / silinmez).");
  return false;
}

}  // namespace

std::wstring StoredManifestPath(const std::wstring& dataDir) { return dataDir + kNativeSeparator + L"manifest.json"; }

ManifestFetch FetchAcceptedManifest(SyncRun& run, HttpClient& client) {
  const SyncOptions& options = run.options;
  ManifestFetch fetch;
  const bool checking = CheckingSignatures(options);
  bool seen = false;
  bool required = false;
  // Read once: a run compares with what was accepted before it started.
  const std::string newestAccepted = ReadAcceptedRelease(options.dataDir);
  if (checking) {
    seen = GuardFileExists(options.dataDir);
    required = options.signaturePolicy == SignaturePolicy::Required || seen;
  } else {
    run.result.signatureStatus = L"kapalı";
  }

  std::string body;
  HttpResult got = client.GetToMemory(options.manifestUrl, body, kMaxManifestBytes, &run.cancel);
  for (int attempt = 1;; ++attempt) {
    if (got.cancelled) {
      fetch.state = ManifestFetch::Cancelled;
      return fetch;
    }
    if (!got.ok) {
      fetch.lastError = got.message;
      return fetch;
    }
    Manifest manifest;
    if (!checking) {
      if (!ParseServerManifest(body, manifest, fetch.lastError)) return fetch;
      if (!PassesFreshnessGuard(run, manifest, newestAccepted, fetch)) return fetch;
      Store(StoredManifestPath(options.dataDir), body);
      fetch.state = ManifestFetch::Accepted;
      fetch.manifest = std::move(manifest);
      return fetch;
    }

    // The signature judges the raw bytes before anything parses them: a body
    // built to need gigabytes as a JSON tree is refused for what it costs to
    // hash it.
    FetchedSignature signature;
    if (!FetchSignature(client, options.manifestUrl, &run.cancel, signature)) {
      fetch.state = ManifestFetch::Cancelled;
      return fetch;
    }
    const SignatureJudgement judged =
        JudgeManifestSignature(body, signature, required, options.trustedKeys, options.trustedKeyCount);
    const SignatureCheck code = judged.check;
    const std::wstring& status = judged.status;
    // Something that is no manifest at all (an error page) says so at once
    // instead of as three signature failures.
    if (code == SignatureCheck::Failed && body.size() <= kParseUnverifiedLimit &&
        !ParseServerManifest(body, manifest, fetch.lastError))
      return fetch;
    if (code == SignatureCheck::Verified || code == SignatureCheck::UnsignedAccepted) {
      if (!ParseServerManifest(body, manifest, fetch.lastError)) return fetch;
      if (!PassesFreshnessGuard(run, manifest, newestAccepted, fetch)) return fetch;
      run.result.signatureStatus = status;
      run.Log(L"Manifest imzası: " + status);
      Store(StoredManifestPath(options.dataDir), body);
      if (code == SignatureCheck::UnsignedAccepted) {
        run.Log(L"UYARI: manifest İMZASIZ kabul edildi (geçiş dönemi). Yayın hattı imzalamıyor olabilir.");
      } else {
        Store(StoredManifestPath(options.dataDir) + L".sig", signature.text);
        if (!seen) WriteGuardFile(options.dataDir, manifest.generatedAtUtc);
        // Only a signed time moves the floor: an unsigned one could be set far
        // ahead by anyone on the way and block every later release.
        if (IsNewerThanAccepted(manifest.generatedAtUtc, newestAccepted))
          WriteAcceptedRelease(options.dataDir, manifest.generatedAtUtc);
      }
      fetch.state = ManifestFetch::Accepted;
      fetch.manifest = std::move(manifest);
      return fetch;
    }

    run.result.signatureStatus = status;
    run.Log(FormatText(L"Manifest imzası %d/%d: ", attempt, kSignatureAttempts) + status);
    if (attempt == kSignatureAttempts) {
      run.result.signatureFailed = true;
      run.result.refusal = ManifestRefusal::Signature;
      fetch.lastError = L"imza doğrulanamadı — " + status;
      run.Log(
          L"GÜVENLİK: sunucudaki manifest DOĞRULANAMADI; güncelleme UYGULANMIYOR "
          L"(hiçbir dosya indirilmez / silinmez).");
      return fetch;
    }
    if (!PauseBeforeRetry(run)) {
      fetch.state = ManifestFetch::Cancelled;
      return fetch;
    }
    got = client.GetToMemory(options.manifestUrl, body, kMaxManifestBytes, &run.cancel);
  }
}

}  // namespace dl
