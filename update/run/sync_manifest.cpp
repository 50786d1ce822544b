#include "update/run/sync_manifest.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "base/data_files.h"
#include "base/file_reader.h"
#include "base/files.h"
#include "base/format.h"
#include "base/unicode.h"
#include "net/http_client.h"
#include "release/check_signature.h"
#include "release/release_time.h"
#include "update/download/fetch_signature.h"
#include "update/download/run_pace.h"
#include "update/local/accepted_release.h"
#include "update/local/signature_guard.h"
#include "update/run/generation_floor.h"
#include "update/run/manifest_freshness.h"
#include "update/run/product_check.h"

namespace dl {
namespace {

constexpr int kSignatureAttempts = 3;
constexpr int kPauseSteps = 30;  // 1.5 s between attempts
constexpr auto kPauseStep = std::chrono::milliseconds(50);
// An unverified body up to this size may be parsed only to tell the user what
// is wrong with it: its tree stays within a few tens of megabytes.
constexpr size_t kParseUnverifiedLimit = 1024 * 1024;

// Only the explicit setting turns checking off: a key table that came out
// empty checks on and verifies nothing, rather than accepting everything.
bool CheckingSignatures(const SyncOptions& options) { return options.signaturePolicy != SignaturePolicy::Off; }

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

// What the rules needed to judge a server's manifest.
struct ManifestRules {
  bool checking = false;
  bool seen = false;      // imza.txt existed when the run started
  bool required = false;  // a missing signature fails
  std::string newestAccepted;
};

// How one server's manifest was judged.
struct ServerAnswer {
  enum Kind { Accepted, Cancelled, NoManifest, Invalid, Refused, SignatureFailed };
  Kind kind = NoManifest;
  // NoManifest, Invalid: the error; Refused, SignatureFailed: the status.
  std::wstring reason;
  bool down = false;  // NoManifest without an answer, or with a server error
  Manifest manifest;  // when Accepted
};

// Marks the run's answer as refused for `refusal` with `status`.
void Refuse(SyncRun& run, ManifestRefusal refusal, const std::wstring& status, ServerAnswer& answer) {
  run.result.signatureFailed = true;
  run.result.signatureStatus = status;
  run.result.refusal = refusal;
  answer.kind = ServerAnswer::Refused;
  answer.reason = status;
  run.Log(L"Manifest reddedildi: " + status);
}

// The product, rollback and freeze guards, after the signature accepted the
// manifest and before anything of it is stored. False when the manifest must
// not be used; the run's signature fields then say why.
bool PassesReleaseGuards(SyncRun& run, const Manifest& manifest, const ManifestRules& rules, ServerAnswer& answer) {
  const std::wstring otherProduct = ProductMismatch(manifest, run.options.productName, run.options.productChannel);
  if (!otherProduct.empty()) {
    Refuse(run, ManifestRefusal::Product, otherProduct, answer);
    return false;
  }
  // A fresh installation has nothing stored: the build's floor keeps a
  // replayed old release out all the same. Every release the publisher signs
  // carries a readable time; one without is judged by the stored time alone.
  int64_t generated = 0;
  const std::string_view floor = rules.checking && ParseReleaseTime(manifest.generatedAtUtc, generated)
                                     ? GenerationFloorFor(rules.newestAccepted)
                                     : std::string_view(rules.newestAccepted);
  const FreshnessJudgement judged =
      JudgeManifestFreshness(manifest.generatedAtUtc, manifest.expiresUtc, floor, NowReleaseTime());
  if (judged.verdict == Freshness::Fresh) return true;
  Refuse(run,
         judged.verdict == Freshness::Older    ? ManifestRefusal::Older
         : judged.verdict == Freshness::Future ? ManifestRefusal::Future
                                               : ManifestRefusal::Expired,
         judged.status, answer);
  return false;
}

// Fetches one server's manifest (and its signature from beside it) and judges
// it; an accepted one is stored before this returns.
ServerAnswer AskServer(SyncRun& run, HttpClient& client, const std::string& manifestUrl, const ManifestRules& rules) {
  const SyncOptions& options = run.options;
  ServerAnswer answer;
  std::string body;
  const HttpResult got = client.GetToMemory(manifestUrl, body, kMaxManifestBytes, &run.cancel);
  if (got.cancelled) {
    answer.kind = ServerAnswer::Cancelled;
    return answer;
  }
  if (!got.ok) {
    answer.reason = got.message;
    answer.down = got.status == 0 || got.status >= 500;
    return answer;
  }
  Manifest manifest;
  if (!rules.checking) {
    if (!ParseServerManifest(body, manifest, answer.reason)) {
      answer.kind = ServerAnswer::Invalid;
      return answer;
    }
    if (!PassesReleaseGuards(run, manifest, rules, answer)) return answer;
    Store(StoredManifestPath(options.dataDir), body);
    answer.kind = ServerAnswer::Accepted;
    answer.manifest = std::move(manifest);
    return answer;
  }

  // The signature judges the raw bytes before anything parses them: a body
  // built to need gigabytes as a JSON tree is refused for what it costs to
  // hash it.
  FetchedSignature signature;
  if (!FetchSignature(client, manifestUrl, &run.cancel, signature)) {
    answer.kind = ServerAnswer::Cancelled;
    return answer;
  }
  const SignatureJudgement judged =
      JudgeManifestSignature(body, signature, rules.required, options.trustedKeys, options.trustedKeyCount);
  const SignatureCheck code = judged.check;
  const std::wstring& status = judged.status;
  // Something that is no manifest at all (an error page) says so at once
  // instead of as three signature failures.
  if (code == SignatureCheck::Failed && body.size() <= kParseUnverifiedLimit &&
      !ParseServerManifest(body, manifest, answer.reason)) {
    answer.kind = ServerAnswer::Invalid;
    return answer;
  }
  if (code != SignatureCheck::Verified && code != SignatureCheck::UnsignedAccepted) {
    answer.kind = ServerAnswer::SignatureFailed;
    answer.reason = status;
    return answer;
  }
  if (!ParseServerManifest(body, manifest, answer.reason)) {
    answer.kind = ServerAnswer::Invalid;
    return answer;
  }
  if (!PassesReleaseGuards(run, manifest, rules, answer)) return answer;
  run.result.signatureStatus = status;
  run.Log(L"Manifest imzası: " + status);
  Store(StoredManifestPath(options.dataDir), body);
  if (code == SignatureCheck::UnsignedAccepted) {
    run.Log(L"UYARI: manifest İMZASIZ kabul edildi (geçiş dönemi). Yayın hattı imzalamıyor olabilir.");
  } else {
    Store(StoredSignaturePath(options.dataDir), signature.text);
    if (!rules.seen) WriteGuardFile(options.dataDir, manifest.generatedAtUtc);
    // Only a signed time moves the floor: an unsigned one could be set far
    // ahead by anyone on the way and block every later release.
    if (IsNewerThanAccepted(manifest.generatedAtUtc, rules.newestAccepted))
      WriteAcceptedRelease(options.dataDir, manifest.generatedAtUtc);
  }
  answer.kind = ServerAnswer::Accepted;
  answer.manifest = std::move(manifest);
  return answer;
}

// What the run checks a manifest against, read once: a run compares with what
// was accepted before it started.
ManifestRules RulesFor(SyncRun& run) {
  const SyncOptions& options = run.options;
  ManifestRules rules;
  rules.checking = CheckingSignatures(options);
  rules.newestAccepted = ReadAcceptedRelease(options.dataDir);
  if (rules.checking) {
    rules.seen = GuardFileExists(options.dataDir);
    rules.required = options.signaturePolicy == SignaturePolicy::Required || rules.seen;
  } else {
    run.result.signatureStatus = L"kapalı";
  }
  return rules;
}

// What one round over the servers came to when none was accepted.
struct RoundVerdict {
  bool signatureFailed = false;
  bool refused = false;
  std::wstring signatureStatus;
};

// Notes why `server`'s answer could not be used.
void NoteUnusable(SyncRun& run, const std::vector<std::string>& servers, size_t server, const ServerAnswer& answer,
                  int attempt, ManifestFetch& fetch, RoundVerdict& round) {
  if (answer.down && attempt == 1) fetch.unreachable.push_back(server);
  if ((answer.kind == ServerAnswer::Refused || answer.kind == ServerAnswer::SignatureFailed) &&
      std::find(fetch.refused.begin(), fetch.refused.end(), server) == fetch.refused.end())
    fetch.refused.push_back(server);
  if (servers.size() > 1)
    run.Log(L"Manifest kullanılamadı (sunucu: " + ToUtf16(servers[server]) + L"): " + answer.reason);
  if (answer.kind == ServerAnswer::SignatureFailed) {
    round.signatureFailed = true;
    round.signatureStatus = answer.reason;
  } else if (answer.kind == ServerAnswer::Refused) {
    round.refused = true;
    fetch.lastError = L"manifest reddedildi — " + answer.reason;
  } else if (!round.refused) {
    fetch.lastError = answer.reason;
  }
}

void Accept(SyncRun& run, const std::vector<std::string>& servers, size_t server, ServerAnswer& answer,
            ManifestFetch& fetch) {
  // Another server's stale or unverifiable manifest does not count against
  // the one that was accepted.
  run.result.signatureFailed = false;
  run.result.refusal = ManifestRefusal::None;
  if (server > 0) run.Log(L"Manifest yansıdan alındı: " + ToUtf16(servers[server]));
  fetch.state = ManifestFetch::Accepted;
  fetch.server = server;
  std::erase(fetch.refused, server);
  fetch.manifest = std::move(answer.manifest);
}

}  // namespace

std::wstring StoredManifestPath(const std::wstring& dataDir) { return DataFilePath(dataDir, kStoredManifestFile); }

std::wstring StoredSignaturePath(const std::wstring& dataDir) { return DataFilePath(dataDir, kStoredSignatureFile); }

FetchedSignature ReadStoredSignature(const std::wstring& dataDir) {
  FetchedSignature stored;
  stored.outcome = SignatureFetch::NotFound;
  const std::wstring signaturePath = StoredSignaturePath(dataDir);
  if (StatFile(signaturePath).exists) {
    stored.outcome = ReadWholeFile(signaturePath, stored.text) ? SignatureFetch::Found : SignatureFetch::Failed;
    stored.error = L"kayıtlı imza dosyası okunamadı";
  }
  return stored;
}

bool StoredManifestVerifies(const SyncOptions& options, const std::string& body, const FetchedSignature& signature,
                            std::wstring& status) {
  if (!CheckingSignatures(options)) return true;
  const bool required = options.signaturePolicy == SignaturePolicy::Required || GuardFileExists(options.dataDir);
  const SignatureJudgement judged =
      JudgeManifestSignature(body, signature, required, options.trustedKeys, options.trustedKeyCount);
  status = judged.status;
  return judged.check == SignatureCheck::Verified || judged.check == SignatureCheck::UnsignedAccepted;
}

ManifestFetch FetchAcceptedManifest(SyncRun& run, const std::vector<std::string>& servers) {
  ManifestFetch fetch;
  const ManifestRules rules = RulesFor(run);

  // However slowly a server trickles, its manifest and signature come within
  // the deadline or the run goes on without them; each server has its own, so
  // one that hangs does not use up the time of the next, and so has each round
  // of the signature's retries, so the pause before a round does not use up
  // that round's time.
  std::vector<std::unique_ptr<HttpClient>> clients(servers.size());
  const auto clientFor = [&](size_t server) -> HttpClient& {
    if (!clients[server]) clients[server] = std::make_unique<HttpClient>(ManifestPace(run.options, &run.cap));
    return *clients[server];
  };

  for (int attempt = 1;; ++attempt) {
    for (std::unique_ptr<HttpClient>& client : clients) client.reset();
    RoundVerdict round;
    for (size_t server = 0; server < servers.size(); ++server) {
      ServerAnswer answer = AskServer(run, clientFor(server), servers[server], rules);
      if (answer.kind == ServerAnswer::Cancelled) {
        fetch.state = ManifestFetch::Cancelled;
        return fetch;
      }
      if (answer.kind == ServerAnswer::Accepted) {
        Accept(run, servers, server, answer, fetch);
        return fetch;
      }
      NoteUnusable(run, servers, server, answer, attempt, fetch, round);
    }

    if (round.signatureFailed) {
      run.result.signatureStatus = round.signatureStatus;
      run.Log(FormatText(L"Manifest imzası %d/%d: ", attempt, kSignatureAttempts) + round.signatureStatus);
      if (attempt == kSignatureAttempts) {
        run.result.signatureFailed = true;
        run.result.refusal = ManifestRefusal::Signature;
        fetch.lastError = L"imza doğrulanamadı — " + round.signatureStatus;
        run.Log(
            L"GÜVENLİK: sunucudaki manifest DOĞRULANAMADI; güncelleme UYGULANMIYOR "
            L"(hiçbir dosya indirilmez / silinmez).");
        return fetch;
      }
      if (!PauseBeforeRetry(run)) {
        fetch.state = ManifestFetch::Cancelled;
        return fetch;
      }
      continue;
    }
    if (round.refused)
      run.Log(
          L"GÜVENLİK: sunucudaki manifest REDDEDİLDİ; güncelleme UYGULANMIYOR (hiçbir dosya indirilmez / silinmez).");
    return fetch;
  }
}

}  // namespace dl
