/*
 * Draws real outlines through AddTextLines and checks their bounds: how many lines fill a box,
 * that the block sits in the box's middle, that each alignment pushes the ink to its side, and
 * that bad input adds nothing. The fixture starts GDI+ and works out the line height the way
 * AddTextLines does, so expectations can be stated in lines.
 */
#include "ui/text_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "ui/font_family.h"
#include "ui/gdiplus_session.h"

namespace dl {
namespace {

namespace gp = Gdiplus::DllExports;

const std::wstring kLong =
    L"Oyun a\u00e7\u0131k ya da dosya kullan\u0131mda: Duskmere.exe. Oyunu kapat\u0131p YEN\u0130DEN DENE'ye "
    L"bas\u0131n.";

struct PathDeleter {
  void operator()(Gdiplus::GpPath* path) const { gp::GdipDeletePath(path); }
};

class TextPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gdiplus_.ok());
    family_ = OpenFontFamily(L"Segoe UI");
    ASSERT_NE(family_, nullptr);
    UINT16 em = 0, spacing = 0;
    gp::GdipGetEmHeight(family_.get(), Gdiplus::FontStyleBold, &em);
    gp::GdipGetLineSpacing(family_.get(), Gdiplus::FontStyleBold, &spacing);
    // Same formula as AddTextLines uses, so the case heights below are counted in its lines.
    lineHeight_ = kEm * spacing / em;
  }

  // The outlines' bounds; empty when nothing was added.
  Gdiplus::RectF Lay(const std::wstring& text, const RectF4& box, int32_t align, bool wrap, bool& added) {
    Gdiplus::GpPath* raw = nullptr;
    Gdiplus::RectF bounds;
    // `added` is written only when the path could be created; otherwise the caller's value stays.
    if (gp::GdipCreatePath(Gdiplus::FillModeWinding, &raw) != Gdiplus::Ok) return bounds;
    const std::unique_ptr<Gdiplus::GpPath, PathDeleter> path(raw);
    added = AddTextLines(path.get(), text, family_.get(), Gdiplus::FontStyleBold, kEm, box, align, wrap);
    gp::GdipGetPathWorldBounds(path.get(), &bounds, nullptr, nullptr);
    return bounds;
  }

  static constexpr float kEm = 16;
  GdiplusSession gdiplus_;
  FontFamilyOwner family_;
  float lineHeight_ = 0;
};

TEST_F(TextPathTest, LinesFillTheBoxAsFarAsTheyFitAndSitInItsMiddle) {
  // A height of 3.2 lines holds 3 whole lines, 2.5 holds 2, and 0.6 still gets 1 since
  // AddTextLines never goes below one.
  const struct {
    const wchar_t* what;
    std::wstring text;
    float lines;  // box height in lines
    bool wrap;
    int expectedLines;
  } cases[] = {
      {L"short, one line", L"Oyun haz\u0131r.", 3.2f, true, 1},
      {L"long, unwrapped", kLong, 3.2f, false, 1},
      {L"long, wrapped into a box of three", kLong, 3.2f, true, 3},
      {L"long, wrapped into a box of two", kLong, 2.5f, true, 2},
      {L"long, box lower than a line", kLong, 0.6f, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.what);
    const RectF4 box{40, 100, 260, lineHeight_ * c.lines};
    bool added = false;
    const Gdiplus::RectF bounds = Lay(c.text, box, 1, c.wrap, added);
    EXPECT_TRUE(added);
    // Ink spans the lines but for the space above capitals and below descenders.
    EXPECT_GT(bounds.Height, lineHeight_ * (c.expectedLines - 0.5f));
    EXPECT_LT(bounds.Height, lineHeight_ * c.expectedLines);
    const float above = bounds.Y - box.y, below = box.y + box.h - (bounds.Y + bounds.Height);
    // Centring is checked as equal margins above and below the ink, within half a line.
    EXPECT_LT(std::fabs(above - below), lineHeight_ * 0.5f) << above << " above, " << below << " below";
    EXPECT_GE(bounds.X, box.x - 1);
    // A line too long for the box, wrapped or not, ends in an ellipsis inside it.
    EXPECT_LE(bounds.X + bounds.Width, box.x + box.w + 1);
  }
}

TEST_F(TextPathTest, EachLineFollowsTheAlignment) {
  const RectF4 box{0, 0, 400, lineHeight_ * 2};
  const struct {
    int32_t align;
    float left, right;  // room on each side, roughly
    const char* what;
  } cases[] = {{0, 0, -1, "left"}, {1, -1, -1, "centre"}, {2, -1, 0, "right"}};
  for (const auto& c : cases) {
    bool added = false;
    // A short word that fits in the 400-wide box, so no ellipsis changes its width.
    const Gdiplus::RectF bounds = Lay(L"Bak\u0131m", box, c.align, false, added);
    ASSERT_TRUE(added) << c.what;
    const float left = bounds.X - box.x, right = box.x + box.w - (bounds.X + bounds.Width);
    if (c.left == 0) {
      EXPECT_LT(left, kEm / 2) << c.what;
    }
    if (c.right == 0) {
      EXPECT_LT(right, kEm / 2) << c.what;
    }
    if (c.left < 0 && c.right < 0) {
      EXPECT_LT(std::fabs(left - right), kEm / 2) << c.what;
    }
  }
}

TEST_F(TextPathTest, NothingToLayOutAddsNothing) {
  // Starts true so the test sees AddTextLines write false for empty text.
  bool added = true;
  Lay(L"", {0, 0, 100, 40}, 0, true, added);
  EXPECT_FALSE(added);
  Gdiplus::GpPath* raw = nullptr;
  ASSERT_EQ(gp::GdipCreatePath(Gdiplus::FillModeWinding, &raw), Gdiplus::Ok);
  const std::unique_ptr<Gdiplus::GpPath, PathDeleter> path(raw);
  // A null family, a zero em and a null path each make AddTextLines return false.
  EXPECT_FALSE(AddTextLines(path.get(), L"metin", nullptr, 0, kEm, {0, 0, 100, 40}, 0, true));
  EXPECT_FALSE(AddTextLines(path.get(), L"metin", family_.get(), 0, 0, {0, 0, 100, 40}, 0, true));
  EXPECT_FALSE(AddTextLines(nullptr, L"metin", family_.get(), 0, kEm, {0, 0, 100, 40}, 0, true));
}

}  // namespace
}  // namespace dl
