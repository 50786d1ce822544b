/*
 * Fetches the signature file beside the manifest and turns the fetch and the verification into one
 * of four outcomes, each with a Turkish status line. The order of the checks matters: cancellation
 * first, then a fetched file is judged, then a missing file, and any other fetch failure comes
 * last.
 */
#include "update/check_signature.h"

#include "base/unicode.h"
#include "net/http_client.h"
#include "update/signature.h"

namespace dl {

SignatureCheck CheckManifestSignature(HttpClient& client, const SyncOptions& options, const std::string& manifest,
                                      bool required, const std::atomic<bool>* cancel, std::string& signatureText,
                                      std::wstring& status) {
  signatureText.clear();
  const HttpResult fetched =
      client.GetToMemory(SignatureUrl(options.manifestUrl), signatureText, kMaxSignatureFileSize, cancel);
  // Returning here, before any assignment, is what leaves `status` untouched on cancel.
  if (fetched.cancelled) return SignatureCheck::Cancelled;

  if (fetched.ok) {
    std::string keyId, keyName, error;
    const SignatureVerdict verdict = VerifyManifestSignature(manifest, signatureText, options.trustedKeys,
                                                             options.trustedKeyCount, &keyId, &keyName, &error);
    if (verdict == SignatureVerdict::Valid) {
      status = L"geçerli (" + ToUtf16(keyName) + L", " + ToUtf16(keyId) + L")";
      return SignatureCheck::Verified;
    }
    status = L"TUTMADI: " + ToUtf16(error);
    // The verifier can report the signature's key id even when the check fails, so the status
    // names which key the file claimed.
    if (!keyId.empty()) status += L" [imzadaki anahtar " + ToUtf16(keyId) + L"]";
    return SignatureCheck::Failed;
  }

  // The tests show that both 404 and 410 count as not found. Only this case can yield
  // UnsignedAccepted.
  if (fetched.notFound) {
    if (!required) {
      status = L"imzasız (geçiş dönemi: manifest.json.sig yok)";
      return SignatureCheck::UnsignedAccepted;
    }
    status = L"imza dosyası (manifest.json.sig) sunucuda yok";
    return SignatureCheck::Failed;
  }
  // A signature file that cannot be fetched is not a missing one: treating a
  // network fault as "unsigned" would let anyone on the way strip signatures.
  status = L"imza dosyası alınamadı: " + fetched.message;
  return SignatureCheck::Failed;
}

}  // namespace dl
