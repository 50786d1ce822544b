#include "update/local/replace_file.h"

#include <windows.h>
#undef ReplaceFile  // windows.h's name for ReplaceFileW

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "base/clock.h"
#include "base/error.h"
#include "base/file_ops.h"
#include "base/files.h"
#include "base/unicode.h"
#include "tests/support/read_only.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

constexpr DWORD kShareReadWrite = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

class Holder {
 public:
  Holder(const std::wstring& path, DWORD share)
      : handle_(
            CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~Holder() {
    if (valid()) CloseHandle(handle_);
  }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;

  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  // What the holder sees, whatever the file is called by now.
  std::string Content() const {
    char buffer[64];
    DWORD got = 0;
    SetFilePointer(handle_, 0, nullptr, FILE_BEGIN);
    if (!ReadFile(handle_, buffer, sizeof buffer, &got, nullptr)) return "<unreadable>";
    return std::string(buffer, got);
  }

 private:
  HANDLE handle_;
};

// The refusals a held target gives: access denied or a sharing violation.
bool IsInUseText(const std::wstring& error, const std::wstring& prefix) {
  return error == prefix + WindowsErrorText(kErrorAccessDenied) ||
         error == prefix + WindowsErrorText(kErrorSharingViolation);
}

const std::vector<uint32_t> kFourPauses = {300, 600, 900, 1200};

class ReplaceFileWinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.path().empty());
    ASSERT_TRUE(WriteFileAtomic(source_, "new", 3));
    ASSERT_TRUE(WriteFileAtomic(target_, "old", 3));
  }

  ReplaceKind Replace(std::wstring* aside) {
    return ReplaceFile(source_, target_, error_, aside, [this](uint32_t ms) { pauses_.push_back(ms); });
  }
  std::string Read(const std::wstring& path) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return "<missing>";
    return bytes;
  }
  // Nothing moved, nothing left behind.
  void ExpectUntouched() {
    EXPECT_EQ(Read(source_), "new");
    EXPECT_EQ(Read(target_), "old");
    EXPECT_EQ(ListFolder(temp_.path()), (std::vector<std::wstring>{L"Client.dll", L"Client.dll.part"}));
  }

  TempFolder temp_;
  const std::wstring source_ = temp_.Join("Client.dll.part");
  const std::wstring target_ = temp_.Join("Client.dll");
  std::wstring error_;
  std::vector<uint32_t> pauses_;
};

TEST_F(ReplaceFileWinTest, ATargetHeldWithoutDeleteSharingCannotBeMovedAsideAndStays) {
  Holder holder(target_, kShareReadWrite);
  ASSERT_TRUE(holder.valid());
  std::wstring aside;
  EXPECT_EQ(Replace(&aside), ReplaceKind::InUse);
  EXPECT_TRUE(IsInUseText(error_, L"KULLANIMDA — ")) << ToUtf8(error_);
  EXPECT_EQ(pauses_, kFourPauses);
  EXPECT_TRUE(aside.empty());
  ExpectUntouched();
}

// A running client maps its files with delete sharing: they cannot be
// replaced, but they can be renamed, and the client keeps its old copy.
TEST_F(ReplaceFileWinTest, ATargetHeldWithDeleteSharingIsMovedAsideAfterFourPauses) {
  Holder holder(target_, kShareAll);
  ASSERT_TRUE(holder.valid());
  const uint64_t before = TickCountMs();
  std::wstring aside;
  EXPECT_EQ(Replace(&aside), ReplaceKind::Done) << ToUtf8(error_);
  const uint64_t after = TickCountMs();
  EXPECT_EQ(pauses_, kFourPauses);

  const std::wstring prefix = target_ + L".";
  ASSERT_GT(aside.size(), prefix.size() + 4);
  ASSERT_EQ(aside.substr(0, prefix.size()), prefix);
  ASSERT_EQ(aside.substr(aside.size() - 4), L".old");
  const std::wstring digits = aside.substr(prefix.size(), aside.size() - prefix.size() - 4);
  ASSERT_EQ(digits.find_first_not_of(L"0123456789"), std::wstring::npos) << ToUtf8(aside);
  const uint64_t ticks = std::stoull(ToUtf8(digits));
  EXPECT_GE(ticks, before);
  EXPECT_LE(ticks, after);

  EXPECT_EQ(Read(target_), "new");
  EXPECT_EQ(Read(aside), "old");
  EXPECT_EQ(holder.Content(), "old");
  EXPECT_EQ(ListFolder(temp_.path()), (std::vector<std::wstring>{L"Client.dll", L"Client.dll." + digits + L".old"}));
}

TEST_F(ReplaceFileWinTest, WithoutAPlaceForTheMovedAsideNameAHeldTargetStays) {
  Holder holder(target_, kShareAll);
  ASSERT_TRUE(holder.valid());
  EXPECT_EQ(Replace(nullptr), ReplaceKind::InUse);
  EXPECT_TRUE(IsInUseText(error_, L"KULLANIMDA — ")) << ToUtf8(error_);
  EXPECT_EQ(pauses_, kFourPauses);
  ExpectUntouched();
}

// A scanner that holds a new file's download keeps it from its name. Nothing
// runs from a file that is not installed yet, so that is a failed file, never
// one "in use" that the run may leave as it was.
TEST_F(ReplaceFileWinTest, AMissingTargetWhoseNewFileIsHeldIsAFailureNotInUse) {
  ASSERT_TRUE(DeleteFileAt(target_));
  Holder scanner(source_, kShareReadWrite);
  ASSERT_TRUE(scanner.valid());
  std::wstring aside;
  EXPECT_EQ(Replace(&aside), ReplaceKind::Failed);
  EXPECT_EQ(error_.rfind(L"KULLANIMDA", 0), std::wstring::npos) << ToUtf8(error_);
  EXPECT_EQ(error_.rfind(L"dosya yerine konamadı", 0), 0u) << ToUtf8(error_);
  EXPECT_EQ(pauses_, kFourPauses);
  EXPECT_TRUE(aside.empty());
  EXPECT_EQ(Read(target_), "<missing>");
  EXPECT_EQ(Read(source_), "new");
}

// The old copy is renamed, then the new file cannot follow (here: someone opens
// it without delete sharing during the last pause). The old copy must go back
// under its own name, still usable by the client that holds it.
TEST_F(ReplaceFileWinTest, WhenTheNewFileCannotFollowTheOldOneIsMovedBack) {
  Holder client(target_, kShareAll);
  ASSERT_TRUE(client.valid());
  std::optional<Holder> scanner;
  std::wstring aside;
  const ReplaceKind replaced = ReplaceFile(source_, target_, error_, &aside, [&](uint32_t ms) {
    pauses_.push_back(ms);
    if (ms == 1200) scanner.emplace(source_, kShareReadWrite);
  });
  EXPECT_TRUE(scanner && scanner->valid());
  EXPECT_EQ(replaced, ReplaceKind::InUse);
  EXPECT_TRUE(IsInUseText(error_, L"KULLANIMDA — yeni dosya yerine konamadı: ")) << ToUtf8(error_);
  EXPECT_EQ(pauses_, kFourPauses);
  EXPECT_TRUE(aside.empty());
  EXPECT_EQ(client.Content(), "old");
  ExpectUntouched();
}

// Windows refuses to replace a read-only file (wine replaces it), so the
// read-only refusal is shown here on a file that is also held: clearing the
// attribute costs no pause, only the refusals of the holder do.
TEST_F(ReplaceFileWinTest, AReadOnlyHeldTargetIsClearedWithoutAPauseThenMovedAside) {
  ASSERT_TRUE(MakeReadOnly(target_));
  Holder holder(target_, kShareAll);
  ASSERT_TRUE(holder.valid());
  std::wstring aside;
  EXPECT_EQ(Replace(&aside), ReplaceKind::Done) << ToUtf8(error_);
  EXPECT_EQ(pauses_, (std::vector<uint32_t>{600, 900, 1200}));
  EXPECT_EQ(Read(target_), "new");
  EXPECT_EQ(Read(aside), "old");
  EXPECT_EQ(StatFile(aside).attributes & kAttributeReadOnly, 0u) << "cleared before it was moved aside";
}

// Something that sets the attribute again each time (a sync tool, a policy)
// must not keep the replacement going for ever.
TEST_F(ReplaceFileWinTest, AReadOnlyAttributeThatKeepsComingBackEndsTheAttempts) {
  ASSERT_TRUE(MakeReadOnly(target_));
  Holder holder(target_, kShareAll);
  ASSERT_TRUE(holder.valid());
  std::wstring aside;
  const ReplaceKind replaced = ReplaceFile(source_, target_, error_, &aside, [&](uint32_t ms) {
    pauses_.push_back(ms);
    MakeReadOnly(target_);
  });
  EXPECT_EQ(replaced, ReplaceKind::Failed);
  EXPECT_EQ(error_, L"dosya yerine konamadı");
  EXPECT_EQ(pauses_, (std::vector<uint32_t>{600, 1200}));
  EXPECT_TRUE(aside.empty());
  ClearReadOnly(target_);
  ExpectUntouched();
}

// The real waits, once: the default pause sleeps the full 3 s.
TEST_F(ReplaceFileWinTest, TheDefaultPauseReallyWaits) {
  Holder holder(target_, kShareAll);
  ASSERT_TRUE(holder.valid());
  const uint64_t start = TickCountMs();
  std::wstring aside;
  EXPECT_EQ(ReplaceFile(source_, target_, error_, &aside), ReplaceKind::Done) << ToUtf8(error_);
  EXPECT_GE(TickCountMs() - start, 2900u);
  EXPECT_EQ(Read(target_), "new");
  EXPECT_EQ(Read(aside), "old");
}

}  // namespace
}  // namespace dl
