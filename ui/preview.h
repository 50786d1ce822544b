// The theme designers' preview: the theme drawn once at design size in a
// sample state and saved as a PNG file, without a window or the network.
// Starts and stops GDI+ itself; call from one thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/theme.h"
#include "ui/view_state.h"

namespace dl {

// The sample view named `stateName` (exact, letter case included: "hazir" or
// empty, "tariyor", "indiriliyor", "hata", "cevrimdisi"; anything else an
// empty Busy view), with two sample news lines when `withNews`.
ViewState PreviewView(std::wstring_view stateName, bool withNews);

// Index of the last button whose section name equals `sectionName` (ASCII
// letter case ignored); -1 when none does or the name is empty.
int32_t FindButtonBySection(const Theme& theme, std::string_view sectionName);

// Loads the theme (`themePath`, `root`), draws it in the sample state with the
// button `hoverSection` hovered at `scale` (the design size for 0.1 or less;
// the window's pixel size at that scale) and writes `outputPath`. False with a Turkish
// `errorText` when GDI+, the PNG encoder or the file fails; theme warnings
// leave a text in `errorText` even when the preview succeeds.
bool RenderPreview(const std::wstring& themePath, const std::wstring& root, std::wstring_view stateName,
                   std::string_view hoverSection, const std::wstring& outputPath, std::wstring& errorText,
                   float scale = 1.0f);

}  // namespace dl
