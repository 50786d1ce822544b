// The Turkish failure texts of the HTTP client, in one place so both platform
// halves report the same words.
#pragma once

#include <cstdint>
#include <string>

#include "net/http_client.h"
#include "net/http_session.h"

namespace dl {

// `text` + ": " + the Windows error text; `winError` = code; ok cleared.
void FailWithSystemError(HttpResult& result, const std::wstring& text, uint32_t code);
// `text` alone; `winError` 0; ok cleared.
void FailWithText(HttpResult& result, const std::wstring& text);
// "iptal edildi" with `cancelled` set.
void FailCancelled(HttpResult& result);
// "sunucu N döndü"; for GETs 404 and 410 also set `notFound` and add
// " (dosya sunucuda yok)".
void FailWithStatus(HttpResult& result, uint32_t status, bool markNotFound);
// The message of an exchange that stopped before the response headers.
void FailAtStage(HttpResult& result, HttpStage stage, uint32_t code, const std::wstring& host);

}  // namespace dl
