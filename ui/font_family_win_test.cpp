/*
 * Checks OpenFontFamily's fallback chain in two ways. By name: missing faces must still yield a
 * family with a real name. By drawing: each Turkish letter drawn through the labels, or through
 * the family that was picked, must be its plain letter plus a mark on the right side. Paint draws
 * into a 120-pixel square premultiplied bitmap and keeps each pixel's alpha in an Ink, and the
 * letter test compares two Inks. The fixture starts GDI+ before each test, which OpenFontFamily
 * and the label functions need.
 */
#include "ui/font_family.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "ui/gdiplus_primitives.h"
#include "ui/gdiplus_session.h"

namespace dl {
namespace {

namespace gp = Gdiplus::DllExports;

// Names that no installed font is expected to carry; the tests check that the chosen family is
// named neither of them.
const std::wstring kMissing = L"Yok B\u00f6yle Bir Yaz\u0131 Tipi";
const std::wstring kAlsoMissing = L"Bu da Yok";

// Alpha of a drawing, one byte per pixel.
struct Ink {
  static constexpr int kSize = 120;
  // 120 x 120 = 14400 alpha bytes, all starting at zero.
  std::vector<uint8_t> alpha = std::vector<uint8_t>(kSize * kSize, 0);

  bool at(int x, int y) const {
    // Ink means alpha of at least 128. Coordinates off the square count as no ink, so nearby can
    // probe past the edges.
    return x >= 0 && y >= 0 && x < kSize && y < kSize && alpha[static_cast<size_t>(y) * kSize + x] >= 128;
  }
  bool nearby(int x, int y) const {
    // The 3 x 3 neighbourhood lets two separate draws differ by a pixel of antialiasing and still
    // match.
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (at(x + dx, y + dy)) return true;
    return false;
  }
  int count() const {
    int n = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) n += at(x, y);
    return n;
  }
  // Returns kSize for an empty drawing, and bottom returns -1; the letter test skips empty plain
  // letters before using either.
  int top() const {
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        if (at(x, y)) return y;
    return kSize;
  }
  int bottom() const {
    for (int y = kSize - 1; y >= 0; --y)
      for (int x = 0; x < kSize; ++x)
        if (at(x, y)) return y;
    return -1;
  }
};

using Painter = std::function<void(Gdiplus::GpGraphics*, const std::wstring&, const RectF4&)>;

Ink Paint(const Painter& painter, const std::wstring& text) {
  // GDI+ draws straight into this vector through the bitmap made from it; every pixel starts fully
  // transparent.
  std::vector<uint32_t> pixels(Ink::kSize * Ink::kSize, 0);
  Ink ink;
  Gdiplus::GpBitmap* bitmap = nullptr;
  // The stride is 120 pixels x 4 bytes = 480 bytes per row.
  if (gp::GdipCreateBitmapFromScan0(Ink::kSize, Ink::kSize, Ink::kSize * 4, PixelFormat32bppPARGB,
                                    reinterpret_cast<BYTE*>(pixels.data()), &bitmap) != Gdiplus::Ok)
    return ink;
  Gdiplus::GpGraphics* g = nullptr;
  if (gp::GdipGetImageGraphicsContext(bitmap, &g) == Gdiplus::Ok) {
    gp::GdipGraphicsClear(g, 0);
    gp::GdipSetSmoothingMode(g, Gdiplus::SmoothingModeAntiAlias);
    gp::GdipSetTextRenderingHint(g, Gdiplus::TextRenderingHintAntiAlias);
    painter(g, text, {0, 0, Ink::kSize, Ink::kSize});
    // A synchronous flush finishes all drawing before the graphics and bitmap are released and the
    // vector is read.
    gp::GdipFlush(g, Gdiplus::FlushIntentionSync);
    gp::GdipDeleteGraphics(g);
  }
  gp::GdipDisposeImage(bitmap);
  // The top byte of each premultiplied ARGB pixel is its alpha.
  for (size_t i = 0; i < pixels.size(); ++i) ink.alpha[i] = static_cast<uint8_t>(pixels[i] >> 24);
  return ink;
}

FontSpec Spec(const std::wstring& face, bool bold) {
  FontSpec font;
  font.face = face;
  // 34 points; the label functions turn this into 34 x 96 / 72, about 45.3 units to the em.
  font.size = 34;
  font.color = 0xFFFFFFFF;
  font.bold = bold;
  // Align 1 centres the text horizontally.
  font.align = 1;
  return font;
}

Painter Label(const std::wstring& face, bool bold) {
  return [=](Gdiplus::GpGraphics* g, const std::wstring& text, const RectF4& box) {
    // Opaque white, with no shadow and no wrapping, centred vertically, as a plain label draws.
    DrawLabel(g, text, box, Spec(face, bold), 0xFFFFFFFF, false, false, VerticalAlign::Centre);
  };
}

Painter OutlinedLabel(const std::wstring& face, bool bold) {
  return [=](Gdiplus::GpGraphics* g, const std::wstring& text, const RectF4& box) {
    DrawOutlinedLabel(g, text, box, Spec(face, bold), false);
  };
}

// Draws with whatever OpenFontFamily chose, as the labels do.
Painter Family(const std::wstring& face, const std::wstring& fallback) {
  return [=](Gdiplus::GpGraphics* g, const std::wstring& text, const RectF4& box) {
    // The family is opened again on every draw, the same way the label functions open it.
    const FontFamilyOwner family = OpenFontFamily(face, fallback);
    if (!family) return;
    Gdiplus::GpFont* font = nullptr;
    if (gp::GdipCreateFont(family.get(), 34, Gdiplus::FontStyleRegular, Gdiplus::UnitPoint, &font) != Gdiplus::Ok)
      return;
    Gdiplus::GpStringFormat* format = nullptr;
    gp::GdipCreateStringFormat(0, LANG_NEUTRAL, &format);
    gp::GdipSetStringFormatAlign(format, Gdiplus::StringAlignmentCenter);
    gp::GdipSetStringFormatLineAlign(format, Gdiplus::StringAlignmentCenter);
    Gdiplus::GpSolidFill* brush = nullptr;
    gp::GdipCreateSolidFill(0xFFFFFFFF, &brush);
    const Gdiplus::RectF rect(box.x, box.y, box.w, box.h);
    gp::GdipDrawString(g, text.c_str(), -1, font, &rect, format, brush);
    gp::GdipDeleteBrush(brush);
    gp::GdipDeleteStringFormat(format);
    gp::GdipDeleteFont(font);
  };
}

class FontFamilyTest : public ::testing::Test {
 protected:
  // ASSERT in SetUp ends the test when GDI+ did not start; gdiplus_ stays alive until the test
  // finishes.
  void SetUp() override { ASSERT_TRUE(gdiplus_.ok()); }
  GdiplusSession gdiplus_;
};

TEST_F(FontFamilyTest, MissingFacesFallBackToAFamilyThatExists) {
  const struct {
    std::wstring face, fallback;
    const char* what;
  } cases[] = {
      {kMissing, L"Segoe UI", "missing face"},
      {L"", L"Segoe UI", "no face"},
      {kMissing, kAlsoMissing, "face and fallback both missing"},
      {L"", L"", "no names at all"},
  };
  for (const auto& c : cases) {
    const FontFamilyOwner family = OpenFontFamily(c.face, c.fallback);
    EXPECT_NE(family, nullptr) << c.what;
    if (!family) continue;
    const std::wstring name = FontFamilyName(family.get());
    EXPECT_FALSE(name.empty()) << c.what;
    EXPECT_NE(name, kMissing) << c.what;
    EXPECT_NE(name, kAlsoMissing) << c.what;
  }
  // A null family has an empty name.
  EXPECT_EQ(FontFamilyName(nullptr), L"");
}

// The side of the plain letter on which the mark has to add ink.
enum class Mark { Above, Below };

// Each Turkish letter against the letter without its mark: the plain letter's
// shape lies within the marked one, and the mark adds ink on its side. A box
// drawn for a missing glyph, or nothing at all, fails both.
TEST_F(FontFamilyTest, TurkishLettersKeepTheirMarksInTheFallbackFont) {
  // The i pair runs the other way: the dotted i is the marked letter and the dotless one is the
  // plain letter.
  const struct {
    const wchar_t* marked;
    const wchar_t* plain;
    Mark mark;
  } letters[] = {
      {L"\u011f", L"g", Mark::Above}, {L"\u011e", L"G", Mark::Above}, {L"\u0130", L"I", Mark::Above},
      {L"i", L"\u0131", Mark::Above}, {L"\u00f6", L"o", Mark::Above}, {L"\u00d6", L"O", Mark::Above},
      {L"\u00fc", L"u", Mark::Above}, {L"\u00dc", L"U", Mark::Above}, {L"\u015f", L"s", Mark::Below},
      {L"\u015e", L"S", Mark::Below}, {L"\u00e7", L"c", Mark::Below}, {L"\u00c7", L"C", Mark::Below},
  };
  const struct {
    const char* what;
    Painter painter;
  } painters[] = {
      {"label, missing face", Label(kMissing, false)},
      {"bold label, missing face", Label(kMissing, true)},
      {"outlined label, missing face", OutlinedLabel(kMissing, true)},
      {"face and fallback both missing", Family(kMissing, kAlsoMissing)},
  };
  for (const auto& p : painters) {
    for (const auto& l : letters) {
      SCOPED_TRACE(testing::Message() << p.what << ", letter U+" << std::hex << static_cast<int>(l.marked[0])
                                      << " against U+" << static_cast<int>(l.plain[0]));
      const Ink marked = Paint(p.painter, l.marked);
      // The two letters are drawn separately, with the same painter and the same box.
      const Ink plain = Paint(p.painter, l.plain);
      // More than 40 ink pixels, so a blank or near-blank result fails here.
      EXPECT_GT(plain.count(), 40) << "the plain letter has no ink";
      EXPECT_GT(marked.count(), plain.count()) << "the mark adds no ink";
      // An empty plain letter has already failed; skipping it keeps the top() and bottom()
      // sentinels out of the comparisons below.
      if (plain.count() == 0) continue;
      int inside = 0;
      for (int y = 0; y < Ink::kSize; ++y)
        for (int x = 0; x < Ink::kSize; ++x)
          if (plain.at(x, y) && marked.nearby(x, y)) ++inside;
      // At least 95% of the plain letter's ink must have marked ink within one pixel; 1000 plain
      // pixels need 950.
      EXPECT_GE(inside * 100, plain.count() * 95) << "the marked letter is not the plain one with a mark";
      int beyond = 0;
      for (int y = 0; y < Ink::kSize; ++y) {
        // Only rows more than one pixel above the plain letter's top, or below its bottom, count;
        // the extra pixel absorbs antialiasing. When a row is not outside, the inner loop does not
        // run at all.
        const bool outside = l.mark == Mark::Above ? y < plain.top() - 1 : y > plain.bottom() + 1;
        for (int x = 0; x < Ink::kSize && outside; ++x) beyond += marked.at(x, y);
      }
      // The mark has to put at least 6 ink pixels in those rows.
      EXPECT_GE(beyond, 6) << "no mark " << (l.mark == Mark::Above ? "above" : "below") << " the letter";
    }
  }
}

}  // namespace
}  // namespace dl
