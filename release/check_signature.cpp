#include "release/check_signature.h"

#include "base/unicode.h"
#include "release/signature.h"

namespace dl {

SignatureJudgement JudgeManifestSignature(std::string_view manifest, const FetchedSignature& fetched, bool required,
                                          const TrustedKey* keys, int32_t keyCount) {
  SignatureJudgement judged;
  switch (fetched.outcome) {
    case SignatureFetch::Found: {
      std::string keyId, keyName, error;
      if (VerifyManifestSignature(manifest, fetched.text, keys, keyCount, &keyId, &keyName, &error) ==
          SignatureVerdict::Valid) {
        judged.check = SignatureCheck::Verified;
        judged.status = L"geçerli (" + ToUtf16(keyName) + L", " + ToUtf16(keyId) + L")";
        return judged;
      }
      judged.status = L"TUTMADI: " + ToUtf16(error);
      if (!keyId.empty()) judged.status += L" [imzadaki anahtar " + ToUtf16(keyId) + L"]";
      return judged;
    }
    case SignatureFetch::NotFound:
      if (!required) {
        judged.check = SignatureCheck::UnsignedAccepted;
        judged.status = L"imzasız (geçiş dönemi: manifest.json.sig yok)";
        return judged;
      }
      judged.status = L"imza dosyası (manifest.json.sig) sunucuda yok";
      return judged;
    case SignatureFetch::Failed: break;
  }
  // A signature file that cannot be fetched is not a missing one: treating a
  // network fault as "unsigned" would let anyone on the way strip signatures.
  judged.status = L"imza dosyası alınamadı: " + fetched.error;
  return judged;
}

}  // namespace dl
