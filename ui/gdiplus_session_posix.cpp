/*
 * Gives the session its Linux behaviour: nothing is started, token_ stays 0 so ok() is false, and
 * moves just pass the zero along.
 */
#include "ui/gdiplus_session.h"

#include <utility>

namespace dl {

GdiplusSession::GdiplusSession() = default;
GdiplusSession::~GdiplusSession() = default;
GdiplusSession::GdiplusSession(GdiplusSession&& other) noexcept : token_(std::exchange(other.token_, 0)) {}
GdiplusSession& GdiplusSession::operator=(GdiplusSession&& other) noexcept {
  token_ = std::exchange(other.token_, 0);
  return *this;
}

}  // namespace dl
