// Judging a manifest by its signature file: what fetching manifest.json.sig
// brought decides, with the trusted keys, whether the manifest is accepted.
// Pure; the sync run does the fetching (update/fetch_signature.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "release/trusted_key.h"

namespace dl {

// How fetching the signature file ended: the whole file arrived, the server
// answered 404 or 410, or anything else went wrong.
enum class SignatureFetch { Found, NotFound, Failed };

struct FetchedSignature {
  SignatureFetch outcome = SignatureFetch::Failed;
  std::string text;    // the signature file as served, when Found
  std::wstring error;  // the Turkish reason, when Failed
};

// What the judgement decided about a manifest.
enum class SignatureCheck { Verified, UnsignedAccepted, Failed };

struct SignatureJudgement {
  SignatureCheck check = SignatureCheck::Failed;
  std::wstring status;  // the Turkish status text
};

// Verifies `manifest` (the fetched bytes) with a Found signature file against
// the first `keyCount` rows of `keys`. A missing file (NotFound) is accepted as
// unsigned only when `required` is false; a Failed fetch fails whatever it
// brought, never "unsigned".
SignatureJudgement JudgeManifestSignature(std::string_view manifest, const FetchedSignature& fetched, bool required,
                                          const TrustedKey* keys, int32_t keyCount);

}  // namespace dl
