#include "publisher/publisher.h"

#include "base/clock.h"
#include "base/console.h"
#include "base/error.h"
#include "base/format.h"
#include "base/process.h"
#include "base/text.h"
#include "base/unicode.h"
#include "crypto/gcrypt_init.h"
#include "publisher/command_args.h"
#include "publisher/manifest_signing.h"
#include "publisher/private_file.h"
#include "publisher/private_key_pem.h"
#include "publisher/publisher_usage.h"
#include "publisher/release_builder.h"
#include "publisher/release_check.h"
#include "publisher/release_stamp.h"
#include "release/release_key.h"
#include "release/release_time.h"
#include "release/sync_exclusions.h"

namespace dl {
namespace {

// The key of tests/keys: anyone can sign with it.
constexpr char kDevelopmentKeyHex[] = "1b56609b71ea2a81cdfb98a39f3d79e49393f7335a6c36fe14cfdacb97a725df";
constexpr uint64_t kProgressIntervalMs = 2000;

std::wstring Native(const std::string& utf8) { return ToUtf16(utf8); }

std::string Bytes(uint64_t bytes) { return ToUtf8(FormatBytes(bytes)); }

int UsageError(const PublisherOutput& output, const std::string& command, const std::string& reason) {
  output.err("dmyayin: " + reason);
  const std::string usage = CommandUsage(command);
  output.err(usage.empty() ? PublisherUsage() : usage);
  return kPublisherUsageError;
}

// Parses a command's arguments; on a usage error or a help request returns the
// exit code to end with, else -1.
int Prepare(const std::string& command, const std::vector<std::string>& args, const std::vector<OptionSpec>& specs,
            size_t minPositional, size_t maxPositional, const PublisherOutput& output, ParsedArgs& parsed) {
  parsed = ParseArgs(args, specs);
  if (parsed.help) {
    output.out(CommandUsage(command));
    return kPublisherOk;
  }
  if (!parsed.error.empty()) return UsageError(output, command, parsed.error);
  if (parsed.positional.size() < minPositional) return UsageError(output, command, "eksik argüman");
  if (parsed.positional.size() > maxPositional)
    return UsageError(output, command, "fazla argüman: " + parsed.positional[maxPositional]);
  return -1;
}

// The sweep deletes on every player's disk whatever the release does not list;
// the operator is told which files it leaves alone all the same.
void WarnAboutSweep(const ReleaseOptions& options, const PublisherOutput& output) {
  std::string kept;
  for (const std::string& pattern : SweepBuiltInKeeps()) kept += (kept.empty() ? "" : ", ") + pattern;
  for (const std::string& pattern : options.ignore) kept += ", " + Trim(pattern);
  output.err(
      "UYARI: --fazlalari-sil: oyuncuların kurulumunda listede olmayan her dosya silinir; yalnız şunlar "
      "kalır: " +
      kept + " ve launcher'ın kendisi");
}

void WarnIfDevelopmentKey(const std::string& publicHex, const PublisherOutput& output) {
  if (publicHex == kDevelopmentKeyHex)
    output.err("UYARI: bu GELİŞTİRME anahtarı (tests/keys, herkese açık); gerçek yayında kullanmayın");
}

// Calls `line` at most once per interval.
class Throttle {
 public:
  bool Due() {
    const uint64_t now = TickCountMs();
    if (now - last_ < kProgressIntervalMs) return false;
    last_ = now;
    return true;
  }

 private:
  uint64_t last_ = TickCountMs();
};

int MakeKey(const std::vector<std::string>& args, const PublisherOutput& output) {
  ParsedArgs parsed;
  if (const int code = Prepare("anahtar", args, {}, 1, 1, output, parsed); code >= 0) return code;
  const std::wstring path = Native(parsed.positional[0]);
  SigningKey key;
  std::string error;
  if (!GenerateSigningKey(key, error)) {
    output.err("dmyayin: " + error);
    return kPublisherFailed;
  }
  std::string pem = EncodePrivateKeyPem(key);
  uint32_t code = 0;
  const bool written = WritePrivateFile(path, pem.data(), pem.size(), &code);
  WipeSecret(pem);
  if (!written) {
    if (code == 80 || code == kErrorAlreadyExists)
      output.err("dmyayin: dosya zaten var, üzerine yazılmaz: " + parsed.positional[0]);
    else
      output.err("dmyayin: özel anahtar yazılamadı: " + parsed.positional[0] + " - " + ToUtf8(WindowsErrorText(code)));
    return kPublisherFailed;
  }
  const std::string hex = PublicKeyHex(key.publicKey);
  output.out(hex);
  output.out("cmake ... -DDL_RELEASE_PUBLIC_KEY=" + hex);
  output.out("anahtar kimliği: " + KeyIdHex(key.publicKey));
  output.out("özel anahtar yazıldı (yalnız sahibi okuyabilir, güvenli yerde saklayın): " + parsed.positional[0]);
  return kPublisherOk;
}

int ShowPublicKey(const std::vector<std::string>& args, const PublisherOutput& output) {
  ParsedArgs parsed;
  if (const int code = Prepare("genel-anahtar", args, {}, 1, 1, output, parsed); code >= 0) return code;
  SigningKey key;
  std::string error;
  if (!LoadSigningKey(Native(parsed.positional[0]), key, error)) {
    output.err("dmyayin: " + error);
    return kPublisherFailed;
  }
  const std::string hex = PublicKeyHex(key.publicKey);
  output.out(hex);
  output.out("anahtar kimliği: " + KeyIdHex(key.publicKey));
  WarnIfDevelopmentKey(hex, output);
  return kPublisherOk;
}

int MakeManifest(const std::vector<std::string>& args, const PublisherOutput& output) {
  static const std::vector<OptionSpec> kSpecs = {
      {"--calistir", true}, {"--arguman", true},    {"--calisma-klasoru", true}, {"--yoksay", true},
      {"--kaldir", true},   {"--bir-kez", true},    {"--fazlalari-sil", false},  {"--taban-url", true},
      {"--uretim", true},   {"--gecerlilik", true}, {"--yansi", true},           {"--urun", true},
      {"--kanal", true},    {"--paketsiz", false}};
  ParsedArgs parsed;
  if (const int code = Prepare("manifest", args, kSpecs, 2, 2, output, parsed); code >= 0) return code;
  ReleaseOptions options;
  options.launchExe = parsed.Last("--calistir", options.launchExe);
  options.launchArgs = parsed.Last("--arguman");
  options.launchDir = parsed.Last("--calisma-klasoru", options.launchDir);
  options.ignore = parsed.All("--yoksay");
  options.remove = parsed.All("--kaldir");
  options.once = parsed.All("--bir-kez");
  options.deleteExtraneous = parsed.Has("--fazlalari-sil");
  options.baseUrl = parsed.Last("--taban-url");
  options.mirrors = parsed.All("--yansi");
  options.product = parsed.Last("--urun");
  options.channel = parsed.Last("--kanal");
  if (parsed.Has("--paketsiz")) options.packMemberMaxSize = 0;
  if (parsed.Has("--taban-url") && options.baseUrl.empty())
    return UsageError(output, "manifest", "--taban-url boş olamaz");
  if (parsed.Has("--uretim") && parsed.Last("--uretim").empty())
    return UsageError(output, "manifest", "--uretim boş olamaz");
  if (parsed.Has("--gecerlilik") && parsed.Last("--gecerlilik").empty())
    return UsageError(output, "manifest", "--gecerlilik boş olamaz");
  const ReleaseStamp stamp = StampRelease(parsed.Last("--uretim"), parsed.Last("--gecerlilik"), NowReleaseTime());
  if (!stamp.error.empty()) return UsageError(output, "manifest", stamp.error);
  options.generatedAtUtc = stamp.generatedAtUtc;
  options.expiresUtc = stamp.expiresUtc;

  Throttle throttle;
  const ReleaseBuild build =
      BuildRelease(Native(parsed.positional[0]), Native(parsed.positional[1]), options, [&](const BuildProgress& p) {
        if (!throttle.Due()) return;
        output.err(FormatNarrow("hashleniyor: %llu/%llu dosya, ", static_cast<unsigned long long>(p.filesDone),
                                static_cast<unsigned long long>(p.filesTotal)) +
                   Bytes(p.bytesDone) + " / " + Bytes(p.bytesTotal));
      });
  for (const std::string& warning : build.warnings) output.err(warning);
  if (!build.ok) {
    for (const std::string& problem : build.problems) output.err(problem);
    output.err(FormatNarrow("dmyayin: manifest yazılmadı (%zu sorun)", build.problems.size()));
    return kPublisherFailed;
  }
  if (options.deleteExtraneous) WarnAboutSweep(options, output);
  size_t onceCount = 0;
  for (const ManifestFile& file : build.manifest.files) onceCount += file.once ? 1 : 0;
  output.out("manifest yazıldı: " + parsed.positional[1] + FormatNarrow(" (%zu dosya, ", build.manifest.files.size()) +
             Bytes(build.totalBytes) +
             FormatNarrow(", %zu bir-kez, %zu kaldırılacak, %zu paket; üretim ", onceCount,
                          build.manifest.remove.size(), build.packs.size()) +
             build.manifest.generatedAtUtc +
             (build.manifest.expiresUtc.empty() ? "" : ", geçerlilik sonu " + build.manifest.expiresUtc) + ")");
  return kPublisherOk;
}

int Sign(const std::vector<std::string>& args, const PublisherOutput& output) {
  ParsedArgs parsed;
  if (const int code = Prepare("imzala", args, {}, 2, 3, output, parsed); code >= 0) return code;
  const std::wstring target = parsed.positional.size() > 2 ? Native(parsed.positional[2]) : std::wstring();
  SignOutcome outcome;
  std::string error;
  if (!SignManifestFile(Native(parsed.positional[0]), Native(parsed.positional[1]), target, outcome, error)) {
    output.err("dmyayin: " + error);
    return kPublisherFailed;
  }
  WarnIfDevelopmentKey(outcome.publicKeyHex, output);
  output.out("imza yazıldı: " + ToUtf8(outcome.signaturePath) + " (anahtar kimliği " + outcome.keyId +
             ", genel anahtar " + outcome.publicKeyHex + ")");
  return kPublisherOk;
}

// The keys `dogrula` tries: each --anahtar ("<hex>" or "<name>=<hex>", an
// unnamed one called "--anahtar N"), or else the keys of this build. False
// with the reason on a malformed one.
bool KeysToTry(const ParsedArgs& parsed, std::vector<ReleaseKey>& keys, std::string& error) {
  if (!parsed.Has("--anahtar")) {
    keys = ReleaseKeys();
    return true;
  }
  const std::vector<std::string> given = parsed.All("--anahtar");
  for (size_t i = 0; i < given.size(); ++i) {
    std::vector<ReleaseKey> one;
    std::string reason;
    if (given[i].find_first_of(",; \t") != std::string::npos || !ParseReleaseKeyList(given[i], one, reason)) {
      error = "--anahtar 64 hex karakter olmalı";
      return false;
    }
    if (given[i].find('=') == std::string::npos) one[0].name = FormatNarrow("--anahtar %zu", i + 1);
    for (const ReleaseKey& earlier : keys) {
      if (earlier.publicKey == one[0].publicKey || earlier.name == one[0].name) {
        error = "--anahtar aynı anahtarı ya da adı iki kez veriyor: " + given[i];
        return false;
      }
    }
    keys.push_back(one[0]);
  }
  return true;
}

int Verify(const std::vector<std::string>& args, const PublisherOutput& output) {
  static const std::vector<OptionSpec> kSpecs = {{"--anahtar", true}};
  ParsedArgs parsed;
  if (const int code = Prepare("dogrula", args, kSpecs, 1, 1, output, parsed); code >= 0) return code;
  std::vector<ReleaseKey> keys;
  std::string keyError;
  if (!KeysToTry(parsed, keys, keyError)) return UsageError(output, "dogrula", keyError);
  for (const ReleaseKey& key : keys) WarnIfDevelopmentKey(LowerHex(key.publicKey.data(), 32), output);

  Throttle throttle;
  const ReleaseCheck check =
      CheckRelease(Native(parsed.positional[0]), keys, NowReleaseTime(), [&](uint64_t files, uint64_t bytes) {
        if (!throttle.Due()) return;
        output.err(FormatNarrow("denetleniyor: %llu dosya, ", static_cast<unsigned long long>(files)) + Bytes(bytes));
      });
  for (const std::string& problem : check.problems) output.err(problem);
  for (const std::string& note : check.notes) output.err("NOT: " + note);

  std::string summary =
      check.problems.empty() ? "YAYIN DOĞRU" : FormatNarrow("YAYIN HATALI (%zu sorun)", check.problems.size());
  if (check.signatureValid) {
    // Which key verified: during a key rotation the operator sees whether the
    // release went out under the old key or the new one.
    summary += ": imza geçerli (anahtar " + check.keyName + ", kimlik " + check.keyId + ", genel anahtar " +
               check.keyHex + ")";
  } else {
    std::string tried;
    for (const ReleaseKey& key : keys) tried += (tried.empty() ? "" : ", ") + key.name + " " + KeyIdHex(key.publicKey);
    summary += ": imza GEÇERSİZ (denenen anahtarlar: " + tried + ")";
  }
  if (check.manifestValid) {
    summary +=
        FormatNarrow(", manifest okundu (%llu dosya, üretim ", static_cast<unsigned long long>(check.fileCount)) +
        check.generatedAtUtc + (check.expiresUtc.empty() ? "" : ", geçerlilik sonu " + check.expiresUtc) + ")";
    summary +=
        check.filesChecked ? ", dosyalar denetlendi (" + Bytes(check.bytesChecked) + ")" : ", dosyalar DENETLENMEDİ";
  } else {
    summary += ", manifest okunamadı";
  }
  output.out(summary);
  return check.problems.empty() ? kPublisherOk : kPublisherFailed;
}

}  // namespace

int RunPublisherCommand(const std::vector<std::string>& args, const PublisherOutput& output) {
  if (args.empty()) {
    output.err("dmyayin: komut eksik");
    output.err(PublisherUsage());
    return kPublisherUsageError;
  }
  const std::string& command = args[0];
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (command == "--help" || command == "-h" || command == "yardim") {
    const std::string usage = rest.empty() ? std::string() : CommandUsage(rest[0]);
    if (!rest.empty() && usage.empty()) return UsageError(output, "", "bilinmeyen komut: " + rest[0]);
    output.out(usage.empty() ? PublisherUsage() : usage);
    return kPublisherOk;
  }
  if (command == "anahtar") return MakeKey(rest, output);
  if (command == "genel-anahtar") return ShowPublicKey(rest, output);
  if (command == "manifest") return MakeManifest(rest, output);
  if (command == "imzala") return Sign(rest, output);
  if (command == "dogrula") return Verify(rest, output);
  return UsageError(
      output, "", (command.size() > 1 && command[0] == '-' ? "bilinmeyen seçenek: " : "bilinmeyen komut: ") + command);
}

int RunPublisher() {
  const PublisherOutput early{nullptr, [](const std::string& line) { WriteStderr(ToUtf16(line)); }};
  // The private key's numbers must live in the library's secure memory, which
  // can be switched on only before anything else uses the library.
  if (!InitGcryptSecureMemory()) {
    early.err("dmyayin: şifreleme kitaplığı güvenli bellekle başlatılamadı");
    return kPublisherFailed;
  }
  std::vector<std::wstring> wide = ProcessArguments();
  std::vector<std::string> args;
  for (size_t i = 1; i < wide.size(); ++i) args.push_back(ToUtf8(wide[i]));
  const PublisherOutput output{
      [](const std::string& line) { WriteStdout(ToUtf16(line)); },
      [](const std::string& line) { WriteStderr(ToUtf16(line)); },
  };
  return RunPublisherCommand(args, output);
}

}  // namespace dl
