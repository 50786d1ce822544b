/*
 * Starts GDI+ in the constructor and shuts it down in the destructor, keyed by the startup token;
 * a zero token means startup failed and nothing is shut down.
 */
#include "ui/gdiplus_session.h"

#include <windows.h>
#include <objidl.h>
#include <propidl.h>

#include <utility>

#include <gdiplus.h>

namespace dl {

GdiplusSession::GdiplusSession() {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  // On failure token_ stays 0, so ok() reports false and the destructor skips the shutdown.
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok) token_ = token;
}

GdiplusSession::~GdiplusSession() {
  if (token_ != 0) Gdiplus::GdiplusShutdown(token_);
}

GdiplusSession::GdiplusSession(GdiplusSession&& other) noexcept : token_(std::exchange(other.token_, 0)) {}

GdiplusSession& GdiplusSession::operator=(GdiplusSession&& other) noexcept {
  if (this != &other) {
    // The token being replaced is shut down first, because after the exchange nothing holds it any
    // more.
    if (token_ != 0) Gdiplus::GdiplusShutdown(token_);
    token_ = std::exchange(other.token_, 0);
  }
  return *this;
}

}  // namespace dl
