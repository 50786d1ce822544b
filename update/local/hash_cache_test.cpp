/*
 * Tests HashCache through its public methods. The cases cover matching by path key with exact size
 * and time, overwrite and removal by key, the exact bytes Save writes and their round trip, and
 * which loose or malformed files Load accepts. They also cover when SaveIfChanged writes and
 * concurrent use from several threads. The helpers wrap Lookup with a sentinel that shows whether
 * a miss touched the output, and wrap Save with a check that the error code is cleared.
 */
#include "update/local/hash_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "base/file_ops.h"
#include "base/files.h"
#include "base/format.h"
#include "base/text.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

const std::string kDigestA = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
const std::string kDigestB = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
const std::string kDigestC = "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1";
constexpr int64_t kTime = 134060832000000000;  // 2025-10-26, a FILETIME

// Returns the stored digest on a hit and the "(yok)" sentinel on a miss, failing the test if a
// miss changed the output.
std::string Lookup(const HashCache& cache, std::string_view path, int64_t size, int64_t mtime) {
  std::string digest = "(yok)";
  if (!cache.Lookup(path, size, mtime, digest)) {
    EXPECT_EQ(digest, "(yok)") << "digest touched on a miss";
  }
  return digest;
}

std::string SaveToText(const HashCache& cache, const TempFolder& temp) {
  const std::wstring path = temp.Join("cache.json");
  // The error is preset to 99 so the check below shows that a successful Save writes 0 into it.
  uint32_t error = 99;
  EXPECT_TRUE(cache.Save(path, &error));
  EXPECT_EQ(error, 0u);
  std::string text;
  EXPECT_TRUE(ReadWholeFile(path, text));
  return text;
}

TEST(HashCacheTest, LookupNeedsTheKeySizeAndTimeExactly) {
  HashCache cache;
  cache.Store("Data/A.pak", 1000, kTime, kDigestA);
  // A size above 4294967295 checks that sizes are kept as 64-bit values.
  cache.Store("Veri/Şehir.pak", 5000000000, kTime, kDigestB);
  // Matching ignores letter case, including non-ASCII letters, and treats a backslash like a
  // slash. A size or time off by one, the size minus 2^32, a prefix of the path, or its last part
  // alone are all misses.
  const struct {
    const char* path;
    int64_t size, mtime;
    std::string expected;
  } cases[] = {
      {"Data/A.pak", 1000, kTime, kDigestA},    {"data\\a.PAK", 1000, kTime, kDigestA},
      {"DATA/a.pak", 1000, kTime, kDigestA},    {"veri/şehir.PAK", 5000000000, kTime, kDigestB},
      {"Data/A.pak", 1001, kTime, "(yok)"},     {"Data/A.pak", 1000, kTime + 1, "(yok)"},
      {"Data/A.pak", 1000, kTime - 1, "(yok)"}, {"Veri/Şehir.pak", 5000000000 - 4294967296, kTime, "(yok)"},
      {"Data/A.pa", 1000, kTime, "(yok)"},      {"A.pak", 1000, kTime, "(yok)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Lookup(cache, c.path, c.size, c.mtime), c.expected);
  }
}

TEST(HashCacheTest, StoreOverwritesRemoveAndPruneGoByKey) {
  TempFolder temp;
  HashCache cache;
  cache.Store("data/a.pak", 1, 1, kDigestA);
  cache.Store("Data/A.PAK", 2, 2, kDigestB);  // same key: replaces all four values
  EXPECT_EQ(cache.Count(), 1u);
  // The first values are gone, not kept beside the new ones.
  EXPECT_EQ(Lookup(cache, "data/a.pak", 1, 1), "(yok)");
  EXPECT_EQ(Lookup(cache, "data/a.pak", 2, 2), kDigestB);
  EXPECT_NE(SaveToText(cache, temp).find("\"path\": \"Data/A.PAK\""), std::string::npos)
      << "the letter case last stored is kept";

  cache.Store("b.txt", 3, 3, kDigestC);
  cache.Store("c.txt", 4, 4, kDigestC);
  // Remove goes by key, so "B.TXT" removes "b.txt", and removing a path never stored does nothing.
  cache.Remove("B.TXT");
  cache.Remove("yok.txt");
  EXPECT_EQ(cache.Count(), 2u);
  EXPECT_EQ(Lookup(cache, "b.txt", 3, 3), "(yok)");

  cache.Store("d.txt", 5, 5, kDigestC);
  // Only keys that exist are kept: "D.txt" keeps d.txt, "yok.txt" matches nothing, and c.txt is
  // the one dropped.
  cache.Prune({PathKey("data/a.pak"), PathKey("D.txt"), PathKey("yok.txt")});
  EXPECT_EQ(cache.Count(), 2u);
  EXPECT_EQ(Lookup(cache, "DATA/A.PAK", 2, 2), kDigestB);
  EXPECT_EQ(Lookup(cache, "d.txt", 5, 5), kDigestC);
  EXPECT_EQ(Lookup(cache, "c.txt", 4, 4), "(yok)");

  cache.Prune({});
  EXPECT_EQ(cache.Count(), 0u);
}

// The exact bytes of cache.json, the same on every platform: "format" then
// "files", one line per entry with its members in a fixed order, entries in
// byte order of their paths (upper case before lower case, UTF-8 last).
TEST(HashCacheTest, SaveWritesTheExactLayout) {
  TempFolder temp;
  HashCache cache;
  // An empty cache writes the files array as [] on its own member line.
  EXPECT_EQ(SaveToText(cache, temp),
            "{\n"
            "  \"format\": 1,\n"
            "  \"files\": []\n"
            "}\n");

  // The entries are stored in an order unlike the output, to show that Save sorts by path bytes:
  // "C" first, then "a", "a/b", "b", and the path starting with a non-ASCII letter last.
  cache.Store("b", 2, kTime, kDigestB);
  // The quotes in this path must come out escaped as \" in the file.
  cache.Store("Üst/dosya \"tırnak\".txt", 0, 0, kDigestC);
  cache.Store("C", 5000000000, kTime + 1, kDigestC);
  cache.Store("a", 1, kTime, kDigestA);
  cache.Store("a/b", 3, kTime, kDigestA);
  const std::string expected =
      "{\n"
      "  \"format\": 1,\n"
      "  \"files\": [\n"
      "    {\"path\": \"C\", \"size\": 5000000000, \"mtime\": 134060832000000001, \"sha256\": \"" +
      kDigestC +
      "\"},\n"
      "    {\"path\": \"a\", \"size\": 1, \"mtime\": 134060832000000000, \"sha256\": \"" +
      kDigestA +
      "\"},\n"
      "    {\"path\": \"a/b\", \"size\": 3, \"mtime\": 134060832000000000, \"sha256\": \"" +
      kDigestA +
      "\"},\n"
      "    {\"path\": \"b\", \"size\": 2, \"mtime\": 134060832000000000, \"sha256\": \"" +
      kDigestB +
      "\"},\n"
      "    {\"path\": \"Üst/dosya \\\"tırnak\\\".txt\", \"size\": 0, \"mtime\": 0, \"sha256\": \"" +
      kDigestC +
      "\"}\n"
      "  ]\n"
      "}\n";
  EXPECT_EQ(SaveToText(cache, temp), expected);

  // Loading what was saved and saving again changes nothing.
  HashCache reloaded;
  // Reloading the saved file must give back all five entries, found by key in any letter case.
  ASSERT_TRUE(reloaded.Load(temp.Join("cache.json")));
  EXPECT_EQ(reloaded.Count(), 5u);
  EXPECT_EQ(Lookup(reloaded, "c", 5000000000, kTime + 1), kDigestC);
  EXPECT_EQ(SaveToText(reloaded, temp), expected);
  // Only cache.json remains in the folder, so the atomic writes leave no other file behind.
  EXPECT_EQ(ListFolder(temp.path()), std::vector<std::wstring>{L"cache.json"});
}

// One Load input: the text written, whether Load should succeed, and how many entries should
// remain.
struct LoadCase {
  const char* name;
  std::string text;
  bool ok;
  size_t count;
};

// Builds one files element with the given path first, then the other members as raw text.
std::string Element(std::string_view path, std::string_view rest) {
  return "{\"path\": \"" + std::string(path) + "\", " + std::string(rest) + "}";
}

// Wraps elements in a root object with format 1 and a files array.
std::string Files(const std::string& elements) { return "{\"format\": 1, \"files\": [" + elements + "]}"; }

TEST(HashCacheTest, LoadKeepsOnlyCompleteEntries) {
  const std::string good = "\"size\": 1, \"mtime\": 2, \"sha256\": \"" + kDigestA + "\"";
  // The format number is not checked, a byte-order mark is accepted, and the document must be an
  // object holding a files array. Within it, only elements with all four members and a
  // 64-character lower-case string digest are kept.
  const LoadCase cases[] = {
      {"format 7 loads normally", "{\"format\": 7, \"files\": [" + Element("a", good) + "]}", true, 1},
      {"no format member", "{\"files\": [" + Element("a", good) + "]}", true, 1},
      {"byte-order mark", "\xEF\xBB\xBF" + Files(Element("a", good)), true, 1},
      {"no entries", Files(""), true, 0},
      {"files is an object", "{\"format\": 1, \"files\": {}}", false, 0},
      {"no files member", "{\"format\": 1}", false, 0},
      {"root is an array", std::string("[").append(Element("a", good)).append("]"), false, 0},
      {"not JSON", Files(Element("a", good)) + ",", false, 0},
      {"empty file", "", false, 0},
      {"upper-case digest dropped",
       Files(Element("a",
                     "\"size\": 1, \"mtime\": 2, \"sha256\": "
                     "\"BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD\"") +
             "," + Element("b", good)),
       true, 1},
      {"short digest dropped",
       Files(Element("a", "\"size\": 1, \"mtime\": 2, \"sha256\": \"" + kDigestA.substr(1) + "\"")), true, 0},
      {"digest as a number dropped", Files(Element("a", "\"size\": 1, \"mtime\": 2, \"sha256\": 5")), true, 0},
      {"missing mtime dropped", Files(Element("a", "\"size\": 1, \"sha256\": \"" + kDigestA + "\"")), true, 0},
      {"missing path dropped", Files("{" + good + "}"), true, 0},
      {"non-object elements skipped", Files("1, \"a\", null, [], " + Element("b", good)), true, 1},
  };
  TempFolder temp;
  const std::wstring path = temp.Join("cache.json");
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteFileAtomic(path, c.text.data(), c.text.size()));
    HashCache cache;
    // An entry stored before Load shows that Load empties the cache even when it fails.
    cache.Store("onceki", 1, 1, kDigestC);
    EXPECT_EQ(cache.Load(path), c.ok);
    EXPECT_EQ(cache.Count(), c.count) << "the cache is emptied first";
  }
}

TEST(HashCacheTest, LoadReadsLooseValuesAsTheyCome) {
  TempFolder temp;
  const std::wstring path = temp.Join("cache.json");
  // The text has five elements, of which kopya.txt and KOPYA.TXT share a key, so four entries
  // remain.
  const std::string text =
      Files(Element("Dosya.txt", "\"size\": \"12\", \"mtime\": true, \"sha256\": \"" + kDigestA + "\"") + "," +
            "{\"path\": 5, \"size\": 3, \"mtime\": 4, \"sha256\": \"" + kDigestB + "\"}," +
            Element("kopya.txt", "\"size\": 1, \"mtime\": 1, \"sha256\": \"" + kDigestA + "\"") + "," +
            Element("KOPYA.TXT", "\"size\": 2, \"mtime\": 2, \"sha256\": \"" + kDigestC + "\"") + "," +
            Element("kesir.txt", "\"size\": 7.9, \"mtime\": -1, \"sha256\": \"" + kDigestA + "\""));
  ASSERT_TRUE(WriteFileAtomic(path, text.data(), text.size()));
  HashCache cache;
  ASSERT_TRUE(cache.Load(path));
  EXPECT_EQ(cache.Count(), 4u);
  EXPECT_EQ(Lookup(cache, "dosya.txt", 0, 0), kDigestA) << "non-numbers read as 0";
  EXPECT_EQ(Lookup(cache, "", 3, 4), kDigestB) << "a path that is not text is empty";
  EXPECT_EQ(Lookup(cache, "kopya.txt", 1, 1), "(yok)") << "a later element of the same key replaces";
  EXPECT_EQ(Lookup(cache, "kopya.txt", 2, 2), kDigestC);
  EXPECT_EQ(Lookup(cache, "kesir.txt", 7, -1), kDigestA) << "a fraction is cut toward zero";
}

// A cache written by hand or by an older launcher: a member given twice keeps
// its last value, escapes are decoded, and only the last "files" counts.
TEST(HashCacheTest, LoadTakesRepeatedMembersAndEscapes) {
  TempFolder temp;
  const std::wstring path = temp.Join("cache.json");
  // A first, well-formed file is loaded so that the second Load shows its entries are replaced.
  const std::string first = Files(Element("eski.txt", "\"size\": 1, \"mtime\": 1, \"sha256\": \"" + kDigestA + "\""));
  // The text has two "files" members, a size given twice, escapes in the path and digest, and an
  // unknown member holding an array. The direct read refuses the repeated "files", so the tree
  // reading decides.
  const std::string text =
      "{\"files\": [" + Element("yok.txt", "\"size\": 1, \"mtime\": 1, \"sha256\": \"" + kDigestA + "\"") +
      "], \"files\": [" +
      Element("\\u00d6zel/\\\"a\\\".txt", "\"size\": 1, \"size\": 2, \"mtime\": 3, \"sha256\": \"" + kDigestB + "\"") +
      ", " +
      Element("b", "\"size\": 4, \"mtime\": 5, \"sha256\": \"\\u0062" + kDigestC.substr(1) + "\", \"not\": [1.5e3]") +
      "], \"format\": 1}";
  ASSERT_TRUE(WriteFileAtomic(path, first.data(), first.size()));
  HashCache cache;
  ASSERT_TRUE(cache.Load(path));
  EXPECT_EQ(Lookup(cache, "eski.txt", 1, 1), kDigestA);
  ASSERT_TRUE(WriteFileAtomic(path, text.data(), text.size()));
  ASSERT_TRUE(cache.Load(path));
  EXPECT_EQ(cache.Count(), 2u);
  // The entry of the first "files" array is not loaded, since only the last one counts.
  EXPECT_EQ(Lookup(cache, "yok.txt", 1, 1), "(yok)");
  EXPECT_EQ(Lookup(cache, "\xC3\x96zel/\"a\".txt", 2, 3), kDigestB);
  EXPECT_EQ(Lookup(cache, "b", 4, 5), "b" + kDigestC.substr(1));
}

TEST(HashCacheTest, UnreadableFileEmptiesTheCache) {
  TempFolder temp;
  HashCache cache;
  cache.Store("a", 1, 1, kDigestA);
  // A missing file fails Load and still empties the cache.
  EXPECT_FALSE(cache.Load(temp.Join("yok.json")));
  EXPECT_EQ(cache.Count(), 0u);
}

// Every player's start re-checks an unchanged installation: rewriting and
// flushing a cache of 20,000 entries each time would cost more than the check.
TEST(HashCacheTest, SaveIfChangedWritesOnlyAfterARealChange) {
  TempFolder temp;
  const std::wstring path = temp.Join("cache.json");
  // Each row names a change and whether SaveIfChanged must write afterwards. Storing identical
  // values, removing a missing path or pruning nothing leaves changed_ false, while a new letter
  // case counts as a change.
  const struct {
    const char* name;
    void (*change)(HashCache&);
    bool writes;
  } rows[] = {
      {"nothing", [](HashCache&) {}, false},
      {"the same entry again", [](HashCache& c) { c.Store("Veri/a.pak", 1, kTime, kDigestA); }, false},
      {"a new time", [](HashCache& c) { c.Store("Veri/a.pak", 1, kTime + 1, kDigestA); }, true},
      {"a new digest", [](HashCache& c) { c.Store("Veri/a.pak", 1, kTime, kDigestC); }, true},
      {"another letter case", [](HashCache& c) { c.Store("veri/A.pak", 1, kTime, kDigestA); }, true},
      {"a new entry", [](HashCache& c) { c.Store("c.pak", 3, kTime, kDigestC); }, true},
      {"removing a missing path", [](HashCache& c) { c.Remove("yok.pak"); }, false},
      {"removing an entry", [](HashCache& c) { c.Remove("b.pak"); }, true},
      {"pruning nothing",
       [](HashCache& c) {
         c.Prune({PathKey("Veri/a.pak"), PathKey("b.pak")});
       },
       false},
      {"pruning an entry", [](HashCache& c) { c.Prune({PathKey("b.pak")}); }, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts from a cache loaded from a saved file and then deletes the file, so whether
    // the file exists afterwards shows whether SaveIfChanged wrote.
    HashCache original;
    original.Store("Veri/a.pak", 1, kTime, kDigestA);
    original.Store("b.pak", 2, kTime, kDigestB);
    ASSERT_TRUE(original.Save(path));
    HashCache cache;
    ASSERT_TRUE(cache.Load(path));
    ASSERT_TRUE(DeleteFileAt(path));
    row.change(cache);
    uint32_t error = 99;
    EXPECT_TRUE(cache.SaveIfChanged(path, &error));
    EXPECT_EQ(StatFile(path).exists, row.writes);
    // Once written, the same state is not written again.
    DeleteFileAt(path);
    // A second call after a write finds changed_ cleared and leaves the deleted file absent.
    EXPECT_TRUE(cache.SaveIfChanged(path));
    EXPECT_FALSE(StatFile(path).exists);
  }
}

TEST(HashCacheTest, FailedSaveIsReported) {
  TempFolder temp;
  // A plain file named dosya makes dosya/cache.json impossible to create, so Save must fail with a
  // non-zero error.
  ASSERT_TRUE(WriteFileAtomic(temp.Join("dosya"), "x", 1));
  HashCache cache;
  cache.Store("a", 1, 1, kDigestA);
  uint32_t error = 0;
  EXPECT_FALSE(cache.Save(temp.Join("dosya/cache.json"), &error));
  EXPECT_NE(error, 0u);
}

TEST(HashCacheTest, ThreadsShareOneCache) {
  TempFolder temp;
  HashCache cache;
  constexpr int kThreads = 4, kPerThread = 300;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        // Each thread uses its own paths, so stores from different threads never share a key.
        const std::string path = FormatNarrow("t%d/f%d", t, i);
        cache.Store(path, i, t, kDigestA);
        std::string digest;
        // A Lookup right after Store hits, since no other thread touches this path.
        EXPECT_TRUE(cache.Lookup(path, i, t, digest));
        // Every third path (i = 0, 3, ..., 297) is removed, which is 100 of each thread's 300.
        if (i % 3 == 0) cache.Remove(path);
        if (t == 0 && i % 50 == 0) {
          // Thread 0 saves every 50 paths while the other threads keep storing, so SaveLocked runs
          // between concurrent Puts under the shared mutex.
          EXPECT_TRUE(cache.Save(temp.Join("cache.json")));
        }
      }
    });
  for (std::thread& thread : threads) thread.join();
  // 4 threads × (300 − 100) = 800 live entries.
  EXPECT_EQ(cache.Count(), static_cast<size_t>(kThreads * (kPerThread - kPerThread / 3)));
}

TEST(HashCacheTest, CachePathIsCacheJsonInTheDataFolder) {
  EXPECT_EQ(CachePath(L"LauncherData"), std::wstring(L"LauncherData") + kNativeSeparator + L"cache.json");
}

}  // namespace
}  // namespace dl
