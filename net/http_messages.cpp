/*
 * Fills in the failure side of an HttpResult: every helper clears ok and sets message, and
 * FailCancelled, FailWithStatus and FailAtStage build their text and then go through FailWithText
 * or FailWithSystemError, so winError always matches the kind of message.
 */
#include "net/http_messages.h"

#include "base/error.h"
#include "base/format.h"

namespace dl {

void FailWithSystemError(HttpResult& result, const std::wstring& text, uint32_t code) {
  result.ok = false;
  result.winError = code;
  result.message = FormatText(L"%s: %s", text.c_str(), WindowsErrorText(code).c_str());
}

void FailWithText(HttpResult& result, const std::wstring& text) {
  result.ok = false;
  result.winError = 0;
  result.message = text;
}

void FailCancelled(HttpResult& result) {
  FailWithText(result, L"iptal edildi");
  result.cancelled = true;
}

void FailWithStatus(HttpResult& result, uint32_t status, bool markNotFound) {
  result.status = status;
  // notFound is set only when the caller asks and the status is 404 or 410; a 404 with
  // markNotFound false gets neither the flag nor the suffix.
  result.notFound = markNotFound && (status == 404 || status == 410);
  std::wstring text = FormatText(L"sunucu %d döndü", static_cast<int>(status));
  if (result.notFound) text += L" (dosya sunucuda yok)";
  // FailWithText does not touch status or notFound, so both survive next to the message.
  FailWithText(result, text);
}

void FailAtStage(HttpResult& result, HttpStage stage, uint32_t code, const std::wstring& host) {
  switch (stage) {
    case HttpStage::Connect:
      FailWithSystemError(result, FormatText(L"sunucuya bağlanılamadı (%s)", host.c_str()), code);
      break;
    case HttpStage::OpenRequest: FailWithSystemError(result, L"istek açılamadı", code); break;
    case HttpStage::Send:
      FailWithSystemError(result, FormatText(L"sunucuya ulaşılamadı (%s)", host.c_str()), code);
      break;
    case HttpStage::Receive:
      FailWithSystemError(result, FormatText(L"sunucu yanıt vermedi (%s)", host.c_str()), code);
      break;
    // The headers arrived, so the result is left exactly as it is.
    case HttpStage::Response: break;
  }
}

}  // namespace dl
