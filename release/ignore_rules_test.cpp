/*
 * Tests how IgnoreRules cleans and matches patterns, GlobMatches on its own, and the exclusion
 * sets built from IgnoreRules. Table rows run through fresh objects under SCOPED_TRACE, so a
 * failure names its row. GlobMatches is also compared with a memoized recursive matcher on random
 * pairs and run on patterns that would stall a backtracking matcher. The last tests check which
 * paths the sweep's keep set and the remove protection cover, root-only or at any depth.
 */
#include "release/ignore_rules.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "release/sync_exclusions.h"

namespace dl {
namespace {

struct CleaningRow {
  const char* input;
  bool kept;
  const char* pattern;
  bool matchPath;
};

TEST(IgnoreRulesTest, AddCleansPatternsIntoKeysAndKinds) {
  // Worked case: the fifth input trims to ./.\x\, turns into ././x/, loses both leading ./ and the
  // trailing /, leaving X, which holds no slash and so stays a component rule. In a//b/ only the
  // outer slash goes, and the doubled one inside keeps it a path rule.
  const CleaningRow rows[] = {
      {"LauncherData/", true, "LAUNCHERDATA", false},
      {"/Logs", true, "LOGS", true},
      {"Logs/old", true, "LOGS/OLD", true},
      {"*.part", true, "*.PART", false},
      {" \t./.\\x\\ \r\n", true, "X", false},
      {"\\Logs\\", true, "LOGS", true},
      {"././/a", true, "A", true},  // what "./" leaves behind still anchors it
      {"a//b/", true, "A//B", true},
      {"ç.txt", true, "Ç.TXT", false},
      {"", false, "", false},
      {" \t\r\n", false, "", false},
      {"./", false, "", false},
      {"./././", false, "", false},
      {"/", false, "", false},
      {"\\\\/", false, "", false},
  };
  for (const CleaningRow& row : rows) {
    SCOPED_TRACE(std::string("pattern [") + row.input + "]");
    IgnoreRules rules;
    rules.Add(row.input);
    // Inputs that clean to nothing, down to a run of slashes, must add no rule at all.
    if (!row.kept) {
      EXPECT_TRUE(rules.rules().empty());
      continue;
    }
    ASSERT_EQ(rules.rules().size(), 1u);
    EXPECT_EQ(rules.rules()[0].pattern, row.pattern);
    EXPECT_EQ(rules.rules()[0].matchPath, row.matchPath);
  }
}

TEST(IgnoreRulesTest, AddPathAnchorsAndAddAllKeepsOrder) {
  IgnoreRules rules;
  rules.AddPath("Launcher.exe");
  rules.AddPath("  ");
  rules.AddAll({"b/", "", "/c", "*.d"});
  // The blank AddPath and the empty AddAll entry add nothing, leaving four rules in call order.
  ASSERT_EQ(rules.rules().size(), 4u);
  EXPECT_EQ(rules.rules()[0].pattern, "LAUNCHER.EXE");
  EXPECT_TRUE(rules.rules()[0].matchPath);
  EXPECT_EQ(rules.rules()[1].pattern, "B");
  EXPECT_FALSE(rules.rules()[1].matchPath);
  EXPECT_EQ(rules.rules()[2].pattern, "C");
  EXPECT_TRUE(rules.rules()[2].matchPath);
  EXPECT_EQ(rules.rules()[3].pattern, "*.D");

  EXPECT_TRUE(rules.Matches("launcher.EXE"));
  // AddPath anchors even a name without a slash: bin/Launcher.exe is tried as BIN and as
  // BIN/LAUNCHER.EXE, never by its last component alone.
  EXPECT_FALSE(rules.Matches("bin/Launcher.exe"));
}

struct MatchRow {
  const char* rule;
  const char* path;
  bool matches;
};

TEST(IgnoreRulesTest, MatchesPathsAndComponents) {
  const MatchRow rows[] = {
      {"*.log", "a/b/c.LOG", true},
      {"*.log", "a/b.log/c", true},
      {"*.log", "a/b/c.logx", false},
      {"/logs", "logs/x.txt", true},
      {"/logs", "logs", true},
      {"/logs", "LOGS\\x", true},
      {"/logs", "a/logs/x.txt", false},
      {"logs", "logs/x.txt", true},
      {"logs", "a/logs/x.txt", true},
      {"logs", "a/mylogs", false},
      {"Logs/old", "logs/OLD/x", true},
      {"Logs/old", "x/logs/old", false},
      {"a/**/z.txt", "a/z.txt", true},
      {"a/**/z.txt", "a/b/c/z.txt", true},
      {"a/**/z.txt", "a/z.txt/below", true},
      {"a/**/z.txt", "b/a/z.txt", false},
      {"a/**/z.txt", "a/bz.txt", false},
      {"?.txt", "ab.txt", false},
      {"?.txt", "a.txt", true},
      {"?.txt", "ç.TXT", true},
      {"?.txt", "x/.txt", false},
      {"a/*", "a/b", true},
      {"a/*", "a/b/c", true},
      {"a/*", "a", false},
      {"**/x", "x", true},
      {"**/x", "a/b/x", true},
      {"**/x", "a/b/xy", false},
      {"/*.ini", "Server.ini", true},
      {"/*.ini", "sub/Server.ini", false},
      {"data/*.pak", "data/sub/x.pak", false},
      {"data/**.pak", "data/sub/x.pak", true},
      {"ŞİR", "şir", false},  // the fold is the invariant one, not the Turkish one
      {"ŞIR", "şir", true},
  };
  for (const MatchRow& row : rows) {
    SCOPED_TRACE(std::string("rule [") + row.rule + "] path [" + row.path + "]");
    IgnoreRules rules;
    rules.Add(row.rule);
    EXPECT_EQ(rules.Matches(row.path), row.matches);
  }
}

TEST(IgnoreRulesTest, NoRulesMatchNothingAndAnyRuleMayMatch) {
  IgnoreRules rules;
  EXPECT_FALSE(rules.Matches("a"));
  EXPECT_FALSE(rules.Matches(""));
  // Any rule may match: a/x/b hits the component rule x through its middle segment, and y/z/b hits
  // the path rule /y/z through its prefix Y/Z.
  rules.Add("x");
  rules.Add("/y/z");
  EXPECT_FALSE(rules.Matches("a/b"));
  EXPECT_TRUE(rules.Matches("a/x/b"));
  EXPECT_TRUE(rules.Matches("y/z/b"));
}

struct GlobRow {
  const char* pattern;
  const char* text;
  bool matches;
};

TEST(GlobMatchesTest, StarsQuestionMarksAndLiterals) {
  const GlobRow rows[] = {
      {"*", "", true},
      {"*", "abc", true},
      {"*", "a/b", false},
      {"**", "", true},
      {"**", "a/b/c", true},
      {"***", "a/b", true},
      {"a*", "a/b", false},
      {"*b", "a/b", false},
      {"*/*", "a/b", true},
      {"*a*b", "xaybzb", true},
      {"*a*b", "xa/b", false},
      {"**/x", "x", true},
      {"**/x", "a/x", true},
      {"**/x", "ax", false},
      {"**/x", "a/bx", false},
      {"a/**/b", "a/b", true},
      {"a/**/b", "a/x/y/b", true},
      {"a/**/b", "ab", false},
      {"a/**/b", "a/xb", false},
      {"a/**", "a/b/c", true},
      {"a/**", "a", false},
      {"a**/b", "ax/y/b", true},
      {"a**/b", "a/b", true},
      {"a**/b", "ab", false},  // "zero folders" only where "**/" starts a folder name
      {"**/", "", true},
      {"**/", "a/", true},
      {"**/", "a", false},
      {"**/**/x", "x", true},
      {"**/*/x", "x", false},
      {"**/*/x", "a/b/x", true},
      {"x/**/**/y", "x/y", true},
      {"?", "/", false},
      {"?", "É", true},
      {"??", "É", false},
      {"*?", "É", true},
      {"?*?", "É", false},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"abc", "ABC", false},  // keys are compared byte for byte
      {"", "", true},
      {"", "a", false},
      {"a", "", false},
  };
  for (const GlobRow& row : rows) {
    SCOPED_TRACE(std::string("pattern [") + row.pattern + "] text [" + row.text + "]");
    EXPECT_EQ(GlobMatches(row.pattern, row.text), row.matches);
  }
}

// A plain recursive matcher with memory, written from the rules alone, to check
// the iterative one on many random pairs.
class ReferenceGlob {
 public:
  // The memo holds one entry for each pair of pattern and text positions, both ends included; -1
  // means not yet computed.
  ReferenceGlob(std::string_view pattern, std::string_view text)
      : p_(pattern), t_(text), memo_((p_.size() + 1) * (t_.size() + 1), -1) {}

  bool Match(size_t p, size_t t) {
    int8_t& known = memo_[p * (t_.size() + 1) + t];
    if (known < 0) known = Compute(p, t) ? 1 : 0;
    return known == 1;
  }

 private:
  size_t Next(size_t i) const {
    ++i;
    while (i < t_.size() && (static_cast<unsigned char>(t_[i]) & 0xC0) == 0x80) ++i;
    return i;
  }

  bool Compute(size_t p, size_t t) {
    if (p == p_.size()) return t == t_.size();
    if (p_[p] == '*') {
      size_t run = p;
      while (run < p_.size() && p_[run] == '*') ++run;
      if (run - p == 1) {
        // A single star tries each end point one whole character at a time and gives up at the end
        // of the text or at a '/', which it may not cover.
        for (size_t k = t;; k = Next(k)) {
          if (Match(run, k)) return true;
          if (k == t_.size() || t_[k] == '/') return false;
        }
      }
      // A double star followed by '/' that starts a folder name either matches nothing or ends
      // just after some later '/'; any other double star covers any run, slashes included.
      const bool folders = run < p_.size() && p_[run] == '/' && (p == 0 || p_[p - 1] == '/');
      if (folders) {
        if (Match(run + 1, t)) return true;
        for (size_t k = t; k < t_.size(); ++k)
          if (t_[k] == '/' && Match(run + 1, k + 1)) return true;
        return false;
      }
      for (size_t k = t;; k = Next(k)) {
        if (Match(run, k)) return true;
        if (k == t_.size()) return false;
      }
    }
    if (t == t_.size()) return false;
    if (p_[p] == '?') return t_[t] != '/' && Match(p + 1, Next(t));
    return p_[p] == t_[t] && Match(p + 1, t + 1);
  }

  std::string_view p_;
  std::string_view t_;
  std::vector<int8_t> memo_;
};

TEST(GlobMatchesTest, AgreesWithAPlainRecursiveMatcher) {
  std::mt19937 random(20240611);
  const std::vector<std::string> patternPieces = {"a", "b", "/", "*", "**", "?", "**/", "É"};
  const std::vector<std::string> textPieces = {"a", "b", "/", "É"};
  int matched = 0;
  for (int round = 0; round < 60000; ++round) {
    std::string pattern;
    std::string text;
    // Up to six pattern pieces and eight text pieces keep each reference memo small enough for
    // 60000 rounds.
    const int patternLength = static_cast<int>(random() % 7);
    const int textLength = static_cast<int>(random() % 9);
    for (int i = 0; i < patternLength; ++i) pattern += patternPieces[random() % patternPieces.size()];
    for (int i = 0; i < textLength; ++i) text += textPieces[random() % textPieces.size()];
    const bool expected = ReferenceGlob(pattern, text).Match(0, 0);
    matched += expected ? 1 : 0;
    ASSERT_EQ(GlobMatches(pattern, text), expected) << "pattern [" << pattern << "] text [" << text << "]";
  }
  // The pairs must exercise both answers, or the comparison proves little.
  EXPECT_GT(matched, 3000);
  // Over 60000 rounds, these bounds require that between 5 and 95 percent of the pairs match.
  EXPECT_LT(matched, 57000);
}

// Patterns from a manifest are outside input: a backtracking matcher would take
// years on these. Each must finish at once (the test's time limit catches it).
TEST(GlobMatchesTest, HostilePatternsFinish) {
  std::string stars;
  for (int i = 0; i < 30; ++i) stars += "*A";
  std::string deep;
  for (int i = 0; i < 30; ++i) deep += "**A";
  std::string folders;
  for (int i = 0; i < 20; ++i) folders += "**/A";
  std::string flat(4000, 'A');
  std::string nested;
  for (int i = 0; i < 1500; ++i) nested += "A/";
  // The trailing B makes every arrangement of the stars fail, the worst case for a matcher that
  // backtracks.
  EXPECT_FALSE(GlobMatches(stars, flat + "B"));
  EXPECT_TRUE(GlobMatches(stars, flat));
  EXPECT_FALSE(GlobMatches(deep, nested + "B"));
  EXPECT_FALSE(GlobMatches(folders, nested + "B"));
  EXPECT_TRUE(GlobMatches(folders, nested + "A"));

  IgnoreRules rules;
  rules.Add(stars);
  rules.Add(folders + "B");
  // Through Matches the path is keyed in upper case, so the b and aB here meet the patterns' B.
  // The component rule meets thousands of one-letter segments, and the path rule is tried at each
  // of the 1500 prefixes.
  EXPECT_FALSE(rules.Matches(nested + "b"));
  EXPECT_TRUE(rules.Matches(nested + "aB"));
}

TEST(SyncExclusionsTest, SweepRulesProtectLauncherFilesAndManifestExclusions) {
  // The exe rule is root-only, so data/launcher.exe stays open to the sweep, while *.old keeps
  // Launcher.exe.123.old. The Hata rows show that keep is a root folder and not a name prefix.
  const IgnoreRules rules = SweepRules({"screenshots/", "/UserData"}, "Launcher.exe");
  const MatchRow rows[] = {
      {"", "LauncherData/Launcher.log", true},
      {"", "Data/x.pak.part", true},
      {"", "sub/LauncherData/y", true},
      {"", "Launcher.exe.123.old", true},
      {"", "Launcher.exe", true},
      {"", "LAUNCHER.EXE", true},
      {"", "data/launcher.exe", false},
      {"", "a/screenshots/1.png", true},
      {"", "UserData/save.dat", true},
      {"", "x/UserData/save.dat", false},
      {"", "Data/x.pak", false},
      {"", "Server.ini", true},
      {"", "option.INI", true},
      {"", "sub/Server.ini", false},
      {"", "Veri/Option.ini", false},
      {"", "Launcher.ini", false},
      {"", "Hata/gonderilecek/x.txt", true},
      {"", "HATA/iz.txt", true},
      {"", "Veri/Hata/x.txt", false},
      {"", "Hatalar/x.txt", false},
  };
  for (const MatchRow& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(rules.Matches(row.path), row.matches);
  }
  // With an empty launcher path nothing protects Launcher.exe, and bin/Launcher.exe is protected
  // only under bin.
  EXPECT_FALSE(SweepRules({}, "").Matches("Launcher.exe"));
  EXPECT_TRUE(SweepRules({}, "bin/Launcher.exe").Matches("BIN/launcher.exe"));
  EXPECT_FALSE(SweepRules({}, "bin/Launcher.exe").Matches("Launcher.exe"));
}

TEST(SyncExclusionsTest, RemoveProtectionCoversSettingsAtTheRootOnly) {
  // Remove protection keeps settings files at the root, including Launcher.ini, which the sweep
  // does not keep. It also keeps LauncherData at any depth, the launcher path and the manifest's
  // patterns, while partial and old files stay open to remove entries.
  const IgnoreRules rules = RemoveProtectionRules({"*.cfg"}, "bin/Launcher.exe");
  const MatchRow rows[] = {
      {"", "Server.ini", true},
      {"", "option.INI", true},
      {"", "Launcher.ini", true},
      {"", "sub/Server.ini", false},
      {"", "LauncherData/manifest.json", true},
      {"", "a/LauncherData", true},
      {"", "bin/Launcher.exe", true},
      {"", "Launcher.exe", false},
      {"", "x/game.cfg", true},
      {"", "Data/x.pak.part", false},
      {"", "old.exe.123.old", false},
  };
  for (const MatchRow& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(rules.Matches(row.path), row.matches);
  }
  EXPECT_FALSE(RemoveProtectionRules({}, "").Matches("Launcher.exe"));
  // The crash folder is kept from the sweep only: a remove entry may name it.
  EXPECT_FALSE(RemoveProtectionRules({}, "").Matches("Hata/gonderilecek/x.txt"));
}

// The publisher names the sweep's keep set from these texts; read back as
// "ignore" patterns they must keep exactly what the sweep keeps.
TEST(SyncExclusionsTest, TheNamedKeepSetIsTheSweepsOwn) {
  const std::vector<std::string> texts = SweepBuiltInKeeps();
  EXPECT_EQ(texts, (std::vector<std::string>{"LauncherData/", "*.part", "*.part.eski", "*.old", "/Server.ini",
                                             "/Option.ini", "/Hata/"}));
  // Reads the built-in texts back as ignore patterns and checks, path by path, that they decide
  // exactly like SweepRules with no manifest list and no launcher path. The paths sit on both
  // sides of each pattern, such as Server.ini at the root and under e.
  IgnoreRules named;
  named.AddAll(texts);
  const IgnoreRules sweep = SweepRules({}, "");
  for (const char* path :
       {"LauncherData/x", "a/LauncherData/y", "b.part", "b.part.eski", "b.eski", "c/d.OLD", "Server.ini",
        "e/Server.ini", "Option.ini", "f/Option.ini", "Hata/g.txt", "h/Hata/i.txt", "j.txt", "Launcher.ini"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(named.Matches(path), sweep.Matches(path));
  }
}

}  // namespace
}  // namespace dl
