/*
 * Produces Ed25519 signature files for manifests. The signed message is a fixed prefix followed by
 * the manifest bytes, and the result is one text line with the key id and the signature.
 * SignManifestFile runs its steps in order: read the manifest, require the launcher's parser to
 * accept it, load the key after the permission check, sign, verify with the launcher's own check,
 * then write atomically. A failing step stops before anything is written and leaves one Turkish
 * error line.
 */
#include "publisher/manifest_signing.h"

#include <cstring>

#include "base/error.h"
#include "base/files.h"
#include "base/text.h"
#include "base/unicode.h"
#include "publisher/private_file.h"
#include "publisher/private_key_pem.h"
#include "release/manifest.h"
#include "release/signature.h"
#include "release/trusted_key.h"

namespace dl {
namespace {

// Prepended to the manifest before signing, so the signature covers this prefix as well as the
// file bytes.
constexpr std::string_view kSignedPrefix = "DM-MANIFEST-IMZA-1\n";

std::string FileError(const char* what, const std::wstring& path, uint32_t code) {
  return std::string(what) + ": " + ToUtf8(path) + " - " + ToUtf8(WindowsErrorText(code));
}

}  // namespace

std::string SignatureLine(const std::string& keyIdHex, const std::array<uint8_t, 64>& signature) {
  return "DM-MANIFEST-IMZA 1 ed25519 " + keyIdHex + " " + LowerHex(signature.data(), signature.size()) + "\n";
}

bool SignManifestBytes(std::string_view manifest, const SigningKey& key, std::string& signatureFile,
                       std::string& error) {
  std::string message;
  message.reserve(kSignedPrefix.size() + manifest.size());
  message.append(kSignedPrefix).append(manifest);
  std::array<uint8_t, 64> signature{};
  if (!SignEd25519(key, message.data(), message.size(), signature, error)) return false;
  std::string line = SignatureLine(KeyIdHex(key.publicKey), signature);

  // The launcher's own check, with this key as its only trusted row.
  TrustedKey row{"imzalayan", {}};
  std::memcpy(row.publicKey, key.publicKey.data(), 32);
  std::string verifyError;
  if (VerifyManifestSignature(manifest, line, &row, 1, nullptr, nullptr, &verifyError) != SignatureVerdict::Valid) {
    error = "imza launcher denetiminden geçmedi: " + verifyError;
    return false;
  }
  signatureFile = std::move(line);
  return true;
}

bool LoadSigningKey(const std::wstring& pemPath, SigningKey& key, std::string& error) {
  if (std::string problem = ReadableByOthers(pemPath); !problem.empty()) {
    error = std::move(problem);
    return false;
  }
  std::string text;
  uint32_t code = 0;
  if (!ReadWholeFile(pemPath, text, &code)) {
    error = FileError("özel anahtar okunamadı", pemPath, code);
    return false;
  }
  std::string reason;
  const bool ok = DecodePrivateKeyPem(text, key, reason);
  // The PEM text holds the secret key, so it is wiped whether or not decoding succeeded.
  WipeSecret(text);
  if (!ok) error = reason + ": " + ToUtf8(pemPath);
  return ok;
}

std::wstring DefaultSignaturePath(const std::wstring& manifestPath) { return manifestPath + L".sig"; }

bool SignManifestFile(const std::wstring& manifestPath, const std::wstring& pemPath, const std::wstring& signaturePath,
                      SignOutcome& outcome, std::string& error) {
  std::string manifest;
  uint32_t code = 0;
  if (!ReadWholeFile(manifestPath, manifest, &code)) {
    error = FileError("manifest okunamadı", manifestPath, code);
    return false;
  }
  // A manifest the launcher cannot read would be refused however well it is signed.
  Manifest parsed;
  std::string parseError;
  if (!ParseManifest(manifest.data(), manifest.size(), parsed, parseError)) {
    error = "manifest launcher'ın okuyucusundan geçmiyor, imzalanmadı: " + parseError;
    return false;
  }
  SigningKey key;
  if (!LoadSigningKey(pemPath, key, error)) return false;
  std::string line;
  if (!SignManifestBytes(manifest, key, line, error)) return false;
  const std::wstring target = signaturePath.empty() ? DefaultSignaturePath(manifestPath) : signaturePath;
  if (!WriteFileAtomic(target, line.data(), line.size(), &code)) {
    error = FileError("imza dosyası yazılamadı", target, code);
    return false;
  }
  outcome.signaturePath = target;
  // Key id and public key come from the loaded key, so the caller can show which key signed.
  outcome.keyId = KeyIdHex(key.publicKey);
  outcome.publicKeyHex = PublicKeyHex(key.publicKey);
  return true;
}

}  // namespace dl
