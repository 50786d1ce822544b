// A decoded picture of the launcher's theme: 32-bit premultiplied ARGB pixels,
// top-down, four bytes per pixel without padding (the layout drawing surfaces
// take without conversion). The handle is shared and the pixels never change
// after creation, so copies are cheap and any thread may read them; the pixels
// are freed with the last handle. An empty handle means "no picture".
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace dl {

class ThemeImage {
 public:
  ThemeImage() = default;

  // Takes `pixels` (width × height values 0xAARRGGBB, premultiplied). An empty
  // handle when a size is not positive or the pixel count does not match.
  static ThemeImage FromPixels(int32_t width, int32_t height, std::vector<uint32_t> pixels);

  bool empty() const { return data_ == nullptr; }
  explicit operator bool() const { return data_ != nullptr; }
  int32_t width() const { return data_ ? data_->width : 0; }
  int32_t height() const { return data_ ? data_->height : 0; }
  // Row after row from the top; nullptr for an empty handle.
  const uint32_t* pixels() const { return data_ ? data_->pixels.data() : nullptr; }

  // True when both handles share one decoded picture (or both are empty):
  // every theme load decodes anew, so this tells a cached scaling apart.
  bool SameAs(const ThemeImage& other) const { return data_ == other.data_; }

 private:
  struct Data {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
  };
  std::shared_ptr<const Data> data_;
};

}  // namespace dl
