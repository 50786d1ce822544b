/*
 * Checks a published release folder the way the launcher will read it. It reads manifest.json and
 * its signature, verifies the signature against the given keys, parses the manifest, checks the
 * expiry time, checks the block indexes and packs beside the manifest, and then checks the loose
 * files in the folder the baseUrl resolves to. Every fault is collected in ReleaseCheck instead of
 * stopping the run. Only a missing or unparseable manifest, a baseUrl without a trailing slash, or
 * one that leads outside the folder ends the check early. A bad signature still lets the files be
 * checked.
 */
#include "publisher/release_check.h"

#include <cstring>

#include "base/directory_list.h"
#include "base/error.h"
#include "base/files.h"
#include "base/format.h"
#include "base/paths.h"
#include "base/text.h"
#include "base/unicode.h"
#include "crypto/hash_file.h"
#include "crypto/sha256.h"
#include "delta/block_index.h"
#include "delta/block_index_location.h"
#include "release/manifest.h"
#include "release/release_time.h"
#include "release/signature.h"
#include "release/trusted_key.h"

namespace dl {
namespace {

// Records one problem naming the file, its path and the Windows error text for the code the read
// returned.
bool ReadFile(const std::wstring& path, const char* name, std::string& out, ReleaseCheck& check) {
  uint32_t code = 0;
  if (ReadWholeFile(path, out, &code)) return true;
  check.problems.push_back(std::string(name) + " okunamadı: " + ToUtf8(path) + " - " + ToUtf8(WindowsErrorText(code)));
  return false;
}

// Walks the entries in manifest order. bytesChecked grows only with the pieces actually hashed, so
// missing or wrong-sized files add nothing: three 4-byte files give 12. Progress is reported
// during hashing with the files finished so far, and again after each file.
void CheckFiles(const std::wstring& folder, const Manifest& manifest, const CheckProgressFn& progress,
                ReleaseCheck& check) {
  uint64_t done = 0;
  for (const ManifestFile& file : manifest.files) {
    const std::wstring path = JoinPath(folder, file.path);
    FileStat stat = StatFile(path);
    // A web server serves what a link leads to, so that is what is checked.
    if (stat.exists && (stat.attributes & kAttributeReparsePoint) != 0 && StatThroughLink(path, stat) != 0)
      stat = FileStat{};
    // A folder at the path, or a link that cannot be followed, counts as missing.
    if (!stat.exists || stat.isDirectory) {
      check.problems.push_back("dosya yok: " + file.path);
    } else if (stat.size != static_cast<uint64_t>(file.size)) {
      check.problems.push_back(FormatNarrow("boyut farklı: %s (manifest %lld, dosya %llu bayt)", file.path.c_str(),
                                            static_cast<long long>(file.size),
                                            static_cast<unsigned long long>(stat.size)));
    } else {
      const HashFileResult hashed = HashFile(path, nullptr, [&](uint64_t piece) {
        check.bytesChecked += piece;
        if (progress) progress(done, check.bytesChecked);
      });
      // The byte count is compared as well, so a file whose length changed between the stat and
      // the read still fails.
      if (!hashed.ok)
        check.problems.push_back("okunamadı: " + file.path + " - " + ToUtf8(WindowsErrorText(hashed.winError)));
      else if (hashed.sha256 != file.sha256 || hashed.bytes != static_cast<uint64_t>(file.size))
        check.problems.push_back("içerik farklı (SHA-256 tutmuyor): " + file.path);
    }
    ++done;
    if (progress) progress(done, check.bytesChecked);
  }
  // Set only here, so it is true only when the file walk actually ran.
  check.filesChecked = true;
}

// The block indexes the manifest names, beside it: present, of the named size
// and digest, and describing their file. The launcher would fetch such a file
// whole, so a wrong index costs the players the savings.
void CheckBlockIndexes(const std::wstring& releaseFolder, const Manifest& manifest, ReleaseCheck& check) {
  for (const ManifestFile& file : manifest.files) {
    // A size of zero means the entry names no index.
    if (file.blockIndexSize == 0) continue;
    std::string stored;
    if (!ReadWholeFile(JoinPath(releaseFolder, BlockIndexRelativePath(file.path)), stored)) {
      check.problems.push_back("blok dizini yok: " + BlockIndexRelativePath(file.path));
      continue;
    }
    std::string error;
    BlockIndex index;
    // Size and digest are checked first. The index is parsed against the file's size only when it
    // is the exact file the manifest named.
    if (stored.size() != static_cast<uint64_t>(file.blockIndexSize) ||
        Sha256Hex(stored.data(), stored.size()) != file.blockIndexSha256) {
      check.problems.push_back("blok dizini manifesttekiyle aynı değil (boyut ya da SHA-256): " +
                               BlockIndexRelativePath(file.path));
    } else if (!ParseBlockIndex(stored, static_cast<uint64_t>(file.size), index, error)) {
      check.problems.push_back(error + ": " + BlockIndexRelativePath(file.path));
    }
  }
}

// The packs the manifest names, beside it: present, of the named size, and
// holding each member's bytes where its entry says. The launcher would fall
// back to the loose files, so a wrong pack costs the players time, not data.
// One pack is held at a time.
void CheckPacks(const std::wstring& releaseFolder, const Manifest& manifest, ReleaseCheck& check) {
  // Reported, but the packs that are still referenced are checked anyway.
  if (manifest.droppedPackReferences > 0)
    check.problems.push_back(FormatNarrow("%u dosyanın paket bilgisi tutarsız; launcher onları tek tek indirir",
                                          static_cast<unsigned>(manifest.droppedPackReferences)));
  // Groups the entries by the pack they name, so each pack is read once and all of its members are
  // checked together.
  std::vector<std::vector<const ManifestFile*>> members(manifest.packs.size());
  for (const ManifestFile& file : manifest.files)
    if (file.pack >= 0) members[static_cast<size_t>(file.pack)].push_back(&file);
  std::string stored;
  for (size_t i = 0; i < manifest.packs.size(); ++i) {
    const ManifestPack& pack = manifest.packs[i];
    // An empty path marks a pack entry the manifest reader could not use.
    if (pack.path.empty()) {
      check.problems.push_back(FormatNarrow("packs[%zu] kullanılamıyor (yol ya da boyut geçersiz)", i));
      continue;
    }
    if (!ReadWholeFile(JoinPath(releaseFolder, pack.path), stored)) {
      check.problems.push_back("paket yok: " + pack.path);
      continue;
    }
    // When the size is wrong, the member offsets cannot be trusted, so the members are not hashed.
    if (stored.size() != static_cast<uint64_t>(pack.size)) {
      check.problems.push_back("paketin boyutu manifesttekiyle aynı değil: " + pack.path);
      continue;
    }
    for (const ManifestFile* file : members[i])
      if (Sha256Hex(stored.data() + file->packOffset, static_cast<size_t>(file->size)) != file->sha256)
        check.problems.push_back("paketteki baytlar dosyanın SHA-256'sını vermiyor: " + file->path + " (" + pack.path +
                                 ")");
  }
}

}  // namespace

// Refuses a leading '/' and any of ": ? # % \", then splits on '/'. Empty parts and "." are
// skipped, and ".." drops the previous part, failing if there is none. For example, "icerik/./v2/"
// gives the folder icerik/v2, "a/../" gives the release folder itself, and "../files/" fails.
bool LocalContentFolder(const std::wstring& releaseFolder, const std::string& baseUrl, std::wstring& folder) {
  if (baseUrl.empty()) {
    // The launcher resolves an empty reference to the manifest's own folder.
    folder = releaseFolder;
    return true;
  }
  if (baseUrl.front() == '/' || baseUrl.find_first_of(":?#%\\") != std::string::npos) return false;
  std::vector<std::string> parts;
  size_t start = 0;
  // The loop condition lets a final part after the last slash be read. A trailing slash yields an
  // empty part, and start then passes the end.
  while (start <= baseUrl.size()) {
    size_t slash = baseUrl.find('/', start);
    if (slash == std::string::npos) slash = baseUrl.size();
    const std::string part = baseUrl.substr(start, slash - start);
    start = slash + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (parts.empty()) return false;
      parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string relative;
  for (const std::string& part : parts) relative += (relative.empty() ? "" : "/") + part;
  folder = relative.empty() ? releaseFolder : JoinPath(releaseFolder, relative);
  return true;
}

ReleaseCheck CheckRelease(const std::wstring& releaseFolder, const std::vector<ReleaseKey>& keys, int64_t now,
                          const CheckProgressFn& progress) {
  ReleaseCheck check;
  const std::wstring manifestPath = JoinPath(releaseFolder, "manifest.json");
  const std::wstring signaturePath = JoinPath(releaseFolder, "manifest.json.sig");
  std::string manifestBytes;
  std::string signature;
  // Both files are read before returning, so a missing signature is reported even when the
  // manifest is missing too.
  const bool haveManifest = ReadFile(manifestPath, "manifest.json", manifestBytes, check);
  const bool haveSignature = ReadFile(signaturePath, "manifest.json.sig", signature, check);
  if (!haveManifest) return check;

  // Without a signature file nothing is verified, and signatureValid stays false.
  if (haveSignature) {
    std::vector<TrustedKey> rows;
    for (const ReleaseKey& key : keys) {
      // The rows point at the names held in `keys`, which outlive the verify call.
      TrustedKey row{key.name.c_str(), {}};
      std::memcpy(row.publicKey, key.publicKey.data(), 32);
      rows.push_back(row);
    }
    std::string error;
    const SignatureVerdict verdict = VerifyManifestSignature(
        manifestBytes, signature, rows.data(), static_cast<int32_t>(rows.size()), &check.keyId, &check.keyName, &error);
    check.signatureValid = verdict == SignatureVerdict::Valid;
    // The public key is looked up by the name the verifier returned. If two keys share that name,
    // the last one wins.
    for (const ReleaseKey& key : keys)
      if (check.signatureValid && key.name == check.keyName) check.keyHex = LowerHex(key.publicKey.data(), 32);
    if (!check.signatureValid)
      check.problems.push_back("imza: " + error +
                               (check.keyId.empty() ? "" : " [imzadaki anahtar " + check.keyId + "]"));
  }

  Manifest manifest;
  std::string error;
  if (!ParseManifest(manifestBytes.data(), manifestBytes.size(), manifest, error)) {
    check.problems.push_back(error);
    return check;
  }
  check.manifestValid = true;
  check.generatedAtUtc = manifest.generatedAtUtc;
  check.expiresUtc = manifest.expiresUtc;
  check.fileCount = manifest.files.size();
  // An unreadable time is a problem of its own. Otherwise only a time strictly after expiry fails,
  // so the very second of expiry still passes.
  int64_t expires = 0;
  if (!manifest.expiresUtc.empty() && !ParseReleaseTime(manifest.expiresUtc, expires))
    check.problems.push_back("expiresUtc okunamıyor (" + manifest.expiresUtc +
                             "); launcher bu manifesti süresi dolmuş sayar");
  else if (!manifest.expiresUtc.empty() && now > expires)
    check.problems.push_back("manifestin geçerliliği " + manifest.expiresUtc +
                             " tarihinde bitti; launcher'lar bu yayını reddeder (yeniden yayımlayın)");
  // Indexes and packs sit beside the manifest, so they are checked even when the loose files
  // cannot be.
  CheckBlockIndexes(releaseFolder, manifest, check);
  CheckPacks(releaseFolder, manifest, check);

  if (!manifest.baseUrl.empty() && manifest.baseUrl.back() != '/') {
    // The launcher puts each path straight after this text.
    check.problems.push_back("baseUrl '/' ile bitmiyor (" + manifest.baseUrl +
                             "); launcher dosya yolunu doğrudan arkasına ekler");
    return check;
  }
  std::wstring folder;
  // An outside folder is a note, not a problem: the release may still be correct, it just cannot
  // be checked from here.
  if (!LocalContentFolder(releaseFolder, manifest.baseUrl, folder)) {
    check.notes.push_back("baseUrl bu klasörün içini göstermiyor (" + manifest.baseUrl +
                          "); dosyalar burada denetlenemedi");
    return check;
  }
  CheckFiles(folder, manifest, progress, check);
  return check;
}

}  // namespace dl
