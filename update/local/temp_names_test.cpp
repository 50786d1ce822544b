/*
 * Checks TempNames against worked tables. Each listed path's download name must equal the expected
 * one. It must also not equal, by PathKey, any listed path, and its ".eski" set-aside name must
 * not equal one either. No two files may share a download name. A second test looks names up in
 * other letter cases and through a default-built TempNames.
 */
#include "update/local/temp_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/text.h"

namespace dl {
namespace {

// Only path is set, since the TempNames constructor reads no other field of ManifestFile.
std::vector<ManifestFile> Files(const std::vector<std::string>& paths) {
  std::vector<ManifestFile> files;
  for (const std::string& path : paths) {
    ManifestFile file;
    file.path = path;
    files.push_back(file);
  }
  return files;
}

TEST(TempNamesTest, EachFileGetsANameNoListedFileAndNoOtherDownloadUses) {
  struct Row {
    const char* name;
    std::vector<std::string> paths;
    std::vector<std::string> temps;  // in the order of `paths`
  };
  // "the first number is listed too": x.part is listed and so is x.1.part, so x gets x.2.part.
  // "x.part" keeps its plain x.part.part because nothing lists that. In the set-aside rows,
  // x.1.part is skipped when x.1.part.eski is listed.
  const Row rows[] = {
      {"no clash: the plain names", {"a.bin", "b/c.txt", "d.old"}, {"a.bin.part", "b/c.txt.part", "d.old.part"}},
      {"a file and its download name", {"x", "x.part"}, {"x.1.part", "x.part.part"}},
      {"listed the other way round", {"x.part", "x"}, {"x.part.part", "x.1.part"}},
      {"letter case does not separate names", {"Veri/X", "veri/x.PART"}, {"Veri/X.1.part", "veri/x.PART.part"}},
      {"a chain of names", {"x", "x.part", "x.part.part"}, {"x.1.part", "x.part.1.part", "x.part.part.part"}},
      {"the first number is listed too", {"x", "x.part", "x.1.part"}, {"x.2.part", "x.part.part", "x.1.part.part"}},
      {"the first number is another file's plain name",
       {"x", "x.part", "x.1"},
       {"x.2.part", "x.part.part", "x.1.part"}},
      {"a listed folder of that name", {"x", "x.part/y"}, {"x.1.part", "x.part/y.part"}},
      {"a deeper folder of that name", {"a/x", "a/X.part/b/c"}, {"a/x.1.part", "a/X.part/b/c.part"}},
      {"same name in another folder is no clash", {"a/x", "b/x.part"}, {"a/x.part", "b/x.part.part"}},
      {"non-ASCII letters fold too", {"Şehir.pak", "şehir.pak.part"}, {"Şehir.pak.1.part", "şehir.pak.part.part"}},
      // The delta route sets an old download aside as "<download>.eski".
      {"a listed set-aside name", {"x", "x.part.ESKI"}, {"x.1.part", "x.part.ESKI.part"}},
      {"a listed folder of the set-aside name", {"x", "x.part.eski/y"}, {"x.1.part", "x.part.eski/y.part"}},
      {"a numbered name whose set-aside name is listed",
       {"x", "x.part", "x.1.part.eski"},
       {"x.2.part", "x.part.part", "x.1.part.eski.part"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TempNames names(Files(row.paths));
    std::set<std::string> keys;
    for (const std::string& path : row.paths) keys.insert(PathKey(path));
    std::set<std::string> used;
    for (size_t i = 0; i < row.paths.size(); ++i) {
      const std::string temp = names.For(row.paths[i]);
      EXPECT_EQ(temp, row.temps[i]) << row.paths[i];
      // Compared by PathKey, as the constructor compares, so a name that differs only in letter
      // case counts as listed.
      EXPECT_EQ(keys.count(PathKey(temp)), 0u) << temp << " is a listed file";
      EXPECT_EQ(keys.count(PathKey(temp + ".eski")), 0u) << temp << ".eski is a listed file";
      // insert(...).second is false when an earlier path in the row already received this download
      // name.
      EXPECT_TRUE(used.insert(PathKey(temp)).second) << temp << " is used twice";
    }
  }
}

TEST(TempNamesTest, AnyLetterCaseOfAListedPathFindsItsName) {
  const TempNames names(Files({"Data/X", "data/x.part"}));
  // The lookup goes by PathKey, but the name returned keeps the spelling that was listed,
  // "Data/X".
  EXPECT_EQ(names.For("DATA/x"), "Data/X.1.part");
  // A default-built TempNames has no numbered names, so every path gets the plain ".part" suffix.
  EXPECT_EQ(TempNames().For("a/b"), "a/b.part");
}

}  // namespace
}  // namespace dl
