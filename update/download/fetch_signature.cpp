/*
 * Fetches the signature file beside a manifest into memory and sorts the answer into found, not
 * found or failed, returning false only when the fetch was cancelled.
 */
#include "update/download/fetch_signature.h"

#include "net/http_client.h"
#include "release/signature.h"

namespace dl {

bool FetchSignature(HttpClient& client, const std::string& manifestUrl, const std::atomic<bool>* cancel,
                    FetchedSignature& fetched) {
  // Reset first, so no text or error of an earlier call survives into this one.
  fetched = FetchedSignature();
  const HttpResult got = client.GetToMemory(SignatureUrl(manifestUrl), fetched.text, kMaxSignatureFileSize, cancel);
  if (got.cancelled) return false;
  if (got.ok) {
    fetched.outcome = SignatureFetch::Found;
  } else {
    fetched.outcome = got.notFound ? SignatureFetch::NotFound : SignatureFetch::Failed;
    fetched.error = got.message;
  }
  return true;
}

}  // namespace dl
