/*
 * Builds a shared, read-only picture from a pixel vector, giving an empty handle when a size is
 * not positive or the count is not width times height.
 */
#include "ui/theme_image.h"

#include <utility>

namespace dl {

ThemeImage ThemeImage::FromPixels(int32_t width, int32_t height, std::vector<uint32_t> pixels) {
  ThemeImage image;
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
    return image;
  auto data = std::make_shared<Data>();
  data->width = width;
  data->height = height;
  data->pixels = std::move(pixels);
  image.data_ = std::move(data);
  return image;
}

}  // namespace dl
