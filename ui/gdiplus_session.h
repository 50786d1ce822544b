// Keeps GDI+ started for as long as the object lives. Decoding and drawing need
// one; the owner (the window controller, the preview, a test) creates it before
// the first theme load and destroys it after the last picture is released. On
// Linux there is nothing to start and ok() is false. Move-only; create and
// destroy on one thread.
#pragma once

#include <cstdint>

namespace dl {

class GdiplusSession {
 public:
  GdiplusSession();
  ~GdiplusSession();
  GdiplusSession(GdiplusSession&& other) noexcept;
  GdiplusSession& operator=(GdiplusSession&& other) noexcept;
  GdiplusSession(const GdiplusSession&) = delete;
  GdiplusSession& operator=(const GdiplusSession&) = delete;

  bool ok() const { return token_ != 0; }

 private:
  uintptr_t token_ = 0;
};

}  // namespace dl
