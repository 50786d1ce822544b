/*
 * Runs the moved-aside ledger calls on a temporary folder that is both the installation root and
 * the parent of the data folder. Each test makes real files, writes or appends ledger text, runs
 * CleanMovedAside, then checks which files are left, the exact ledger bytes and the launcher log.
 * The log is read through LogText, which closes it, so a log check must come after every call that
 * may write to the log.
 */
#include "update/local/moved_aside.h"

#include <gtest/gtest.h>

#include "base/file_ops.h"
#include "base/files.h"
#include "base/launcher_log.h"
#include "base/paths.h"
#include "base/unicode.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

class MovedAsideTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.path().empty());
    ASSERT_TRUE(log_.Open(temp_.Join("Launcher.log")));
    // Both root and data folder sit in the temp folder, so every path Copy makes is below the
    // root. The data folder itself is not created here, which the tests without a ledger rely on.
    options_.root = temp_.path();
    options_.dataDir = temp_.Join("LauncherData");
    options_.log = &log_;
  }

  std::wstring Ledger() const { return MovedAsideLedgerPath(options_.dataDir); }
  void WriteLedger(const std::string& text) { ASSERT_TRUE(WriteFileAtomic(Ledger(), text.data(), text.size())); }
  std::string ReadLedger() const {
    std::string text;
    // A missing ledger reads as "<missing>", not as an empty string, so a test can tell a deleted
    // ledger from an emptied one.
    if (!ReadWholeFile(Ledger(), text)) return "<missing>";
    return text;
  }
  std::string LogText() {
    // Closes the fixture's log before reading its file; nothing logged after this call can be
    // checked.
    log_.Close();
    std::string text;
    ReadWholeFile(temp_.Join("Launcher.log"), text);
    return text;
  }
  // A moved-aside copy in the installation.
  std::wstring Copy(const char* relativePath) {
    const std::wstring path = temp_.Join(relativePath);
    EXPECT_TRUE(WriteFileAtomic(path, "old", 3));
    return path;
  }
  // A copy that stays put when deleted, on every system and also for root:
  // a folder of that name (only files are ever deleted).
  std::wstring Undeletable(const char* relativePath) {
    const std::wstring path = temp_.Join(relativePath);
    // The file inside makes the name a folder. DeleteFileAt on it fails while StatFile still finds
    // it, the same pair a copy held by a running client gives, so CleanMovedAside keeps its line.
    EXPECT_TRUE(WriteFileAtomic(path + kNativeSeparator + L"inner.bin", "x", 1));
    return path;
  }

  TempFolder temp_;
  LauncherLog log_;
  SyncOptions options_;
};

TEST_F(MovedAsideTest, TheLedgerLivesInTheDataFolder) {
  EXPECT_EQ(MovedAsideLedgerPath(L"LauncherData"),
            std::wstring(L"LauncherData") + kNativeSeparator + L"yana_alinan.txt");
}

TEST_F(MovedAsideTest, CopiesNothingUsesAnyMoreAreDeletedAndTheRestStayListed) {
  const std::wstring a = Copy("Data/ağaç.pak.1234.old");
  const std::wstring b = Copy("Client.dll.99.old");
  const std::wstring held = Undeletable("Game.exe.5678.old");
  // The held copy's line sits between the two deletable ones, so the rewritten ledger shows that
  // only surviving lines are kept, each ending in CR LF.
  WriteLedger(ToUtf8(a) + "\r\n" + ToUtf8(held) + "\r\n" + ToUtf8(b) + "\r\n");

  CleanMovedAside(options_);
  EXPECT_FALSE(StatFile(a).exists);
  EXPECT_FALSE(StatFile(b).exists);
  EXPECT_TRUE(StatFile(held).exists);
  EXPECT_EQ(ReadLedger(), ToUtf8(held) + "\r\n");
  const std::string log = LogText();
  // The expected text is the UTF-8 bytes of the log message. The count 2 takes in a and b but not
  // the held copy.
  EXPECT_NE(log.find(" Yana al\xC4\xB1nm\xC4\xB1\xC5\x9F eski dosya silindi: 2 (art\xC4\xB1k "
                     "kullan\xC4\xB1lm\xC4\xB1yordu)\r\n"),
            std::string::npos)
      << log;
}

// Lines ending in LF alone, with trailing blanks, from an edited ledger: read
// as the same paths and written back in the program's own form.
TEST_F(MovedAsideTest, ALedgerWithBareLineFeedsAndTrailingSpacesIsRewrittenWithCrLf) {
  const std::wstring first = Undeletable("Data/first.pak.1.old");
  const std::wstring second = Undeletable("Data/second.pak.2.old");
  const std::wstring gone = temp_.Join("Data/gone.pak.3.old");
  // first and second are folders, so they stay listed. gone was never created: its delete fails
  // and StatFile finds nothing, so its line is dropped. The last line has no LF, and its tail " \r
  // \r" is trimmed as one run of spaces and CRs.
  WriteLedger(ToUtf8(first) + "   \n\n" + ToUtf8(gone) + " \r\n   \n" + ToUtf8(second) + " \r \r");

  CleanMovedAside(options_);
  EXPECT_EQ(ReadLedger(), ToUtf8(first) + "\r\n" + ToUtf8(second) + "\r\n");
  EXPECT_EQ(LogText(), "") << "nothing was deleted";
}

TEST_F(MovedAsideTest, ALedgerWithNothingLeftToDoIsDeletedWithoutALogLine) {
  // A plain file below the root that no row names; it must survive every row.
  const std::wstring bystander = Copy("Data/keep.pak");
  struct Row {
    const char* name;
    std::string text;
  };
  // The first row names copies that were never made, so each of its lines is dropped. The other
  // rows hold no path at all, and each row leaves nothing to keep.
  const Row rows[] = {
      {"copies deleted by hand", ToUtf8(temp_.Join("a.1.old")) + "\r\n" + ToUtf8(temp_.Join("b.2.old")) + "\r\n"},
      {"empty file", ""},
      {"only line ends", "\r\n\n\r\n"},
      {"only spaces", "   \r\n \n  "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row writes the ledger again, since the clean before it deleted the ledger.
    WriteLedger(row.text);
    CleanMovedAside(options_);
    EXPECT_FALSE(StatFile(Ledger()).exists);
    EXPECT_TRUE(StatFile(bystander).exists);
  }
  // No row deletes a file, so across all four rows nothing is logged.
  EXPECT_EQ(LogText(), "");
}

// The ledger is a text file anyone may edit: only moved-aside copies, ".old"
// files below the root, are ever deleted; any other line is dropped and the
// file it names stays.
TEST_F(MovedAsideTest, LinesNamingAnythingButACopyBelowTheRootAreDroppedUntouched) {
  TempFolder elsewhere;
  ASSERT_FALSE(elsewhere.path().empty());
  // A second temporary folder gives an ".old" file that lies outside the root.
  const std::wstring outside = elsewhere.Join("kurban.1.old");
  ASSERT_TRUE(WriteFileAtomic(outside, "x", 1));
  const std::wstring plain = Copy("Data/harita.pak");
  const std::wstring settings = Copy("Server.ini");
  const std::wstring copy = Copy("Data/harita.pak.7.old");
  // Leaves the root by its parent references, though it starts with the root.
  const std::wstring escaping = temp_.Join("Data") + kNativeSeparator + L".." + kNativeSeparator + L".." +
                                kNativeSeparator + FileNamePart(temp_.path()) + L"-yan.2.old";
  // The file really exists beside the root, where the parent references in escaping lead, so a
  // cleaner that followed them would delete it; it must survive.
  const std::wstring escapingTarget =
      ParentDirectory(temp_.path()) + kNativeSeparator + FileNamePart(temp_.path()) + L"-yan.2.old";
  ASSERT_TRUE(WriteFileAtomic(escapingTarget, "x", 1));
  // Six lines: one outside the root, two not ending in ".old", one escaping, the root itself and
  // one real copy. Only the copy passes every check.
  WriteLedger(ToUtf8(outside) + "\r\n" + ToUtf8(plain) + "\r\n" + ToUtf8(escaping) + "\r\n" + ToUtf8(copy) + "\r\n" +
              ToUtf8(settings) + "\r\n" + ToUtf8(temp_.path()) + "\r\n");

  CleanMovedAside(options_);
  EXPECT_TRUE(StatFile(outside).exists);
  EXPECT_TRUE(StatFile(plain).exists);
  EXPECT_TRUE(StatFile(settings).exists);
  EXPECT_TRUE(StatFile(escapingTarget).exists);
  EXPECT_TRUE(StatFile(temp_.path()).exists);
  EXPECT_FALSE(StatFile(copy).exists) << "the one real copy still goes";
  EXPECT_FALSE(StatFile(Ledger()).exists) << "the other lines are dropped, not kept for later";
  EXPECT_NE(LogText().find("silindi: 1 ("), std::string::npos);
  // escapingTarget is not inside temp_, so the test removes it itself.
  DeleteFileAt(escapingTarget);
}

TEST_F(MovedAsideTest, CleaningWithoutALedgerDoesNothing) {
  // Without a ledger, ReadWholeFile fails and CleanMovedAside returns before writing anything, so
  // the data folder never appears.
  CleanMovedAside(options_);
  EXPECT_FALSE(StatFile(options_.dataDir).exists);
  EXPECT_EQ(LogText(), "");
}

TEST_F(MovedAsideTest, AppendAddsLinesInOrderAfterTheExistingOnes) {
  WriteLedger("C:\\Oyun\\Game.exe.1.old\r\n");
  // The non-ASCII name checks the UTF-8 conversion on append: the expected bytes are its UTF-8
  // form.
  AppendMovedAside(options_, {L"C:\\Oyun\\Data\\ağaç.pak.2.old", L"C:\\Oyun\\Client.dll.3.old"});
  EXPECT_EQ(ReadLedger(),
            "C:\\Oyun\\Game.exe.1.old\r\nC:\\Oyun\\Data\\a\xC4\x9F"
            "a\xC3\xA7.pak.2.old\r\nC:\\Oyun\\Client.dll.3.old\r\n");
  EXPECT_EQ(ListFolder(options_.dataDir), std::vector<std::wstring>{L"yana_alinan.txt"}) << "no temporary file left";
}

TEST_F(MovedAsideTest, AppendStartsAMissingLedgerAndIgnoresAnEmptyList) {
  // An empty list returns before the ledger is read or written, so even the data folder stays
  // absent.
  AppendMovedAside(options_, {});
  EXPECT_FALSE(StatFile(options_.dataDir).exists);
  // A missing ledger reads as empty text, so no CR LF goes before the first path.
  AppendMovedAside(options_, {L"C:\\Oyun\\a.1.old"});
  EXPECT_EQ(ReadLedger(), "C:\\Oyun\\a.1.old\r\n");
  AppendMovedAside(options_, {});
  EXPECT_EQ(ReadLedger(), "C:\\Oyun\\a.1.old\r\n");
}

// An edited ledger may lack the last line end; the next path must not be glued
// onto the last one.
TEST_F(MovedAsideTest, AppendAfterALastLineWithoutItsLineEndStartsANewLine) {
  WriteLedger("C:\\Oyun\\a.1.old");
  AppendMovedAside(options_, {L"C:\\Oyun\\b.2.old"});
  EXPECT_EQ(ReadLedger(), "C:\\Oyun\\a.1.old\r\nC:\\Oyun\\b.2.old\r\n");
}

TEST_F(MovedAsideTest, WhatIsAppendedIsCleanedByTheNextRun) {
  const std::wstring a = Copy("Data/x.pak.10.old");
  const std::wstring b = Copy("Data/y.pak.11.old");
  // Each append reads the ledger again and adds its line. One clean then deletes both copies and
  // the ledger, and logs a single count of 2.
  AppendMovedAside(options_, {a});
  AppendMovedAside(options_, {b});
  CleanMovedAside(options_);
  EXPECT_FALSE(StatFile(a).exists);
  EXPECT_FALSE(StatFile(b).exists);
  EXPECT_FALSE(StatFile(Ledger()).exists);
  EXPECT_NE(LogText().find("silindi: 2 ("), std::string::npos);
}

}  // namespace
}  // namespace dl
