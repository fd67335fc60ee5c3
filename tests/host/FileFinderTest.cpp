/*
 * Runs the file finder and the directory copier against real files in a temporary directory. A
 * finder first collects search directories with an integer key; FindFirst then starts a search,
 * FindNext moves it on, and the getters describe the current match until one of the two returns
 * false. Matches come by ascending key, then in the order the directories were added, then by
 * name. The copier tests cover path rules, creation of parents, and trees that contain their own
 * destination.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "host/app/DirectoryCopier.h"
#include "host/app/FileFinder.h"
#include "support/TempDirectoryTest.h"

namespace {

// Every path that a search reports, in order.
std::vector<std::string> AllPaths(CFileFinder& finder, const std::string& pattern) {
  std::vector<std::string> paths;
  // The path is read before FindNext runs, because that call replaces the current match or, at the
  // end, empties it.
  for (bool found = finder.FindFirst(pattern); found; found = finder.FindNext())
    paths.push_back(finder.GetFilePath());
  return paths;
}

}  // namespace

using FileFinderTest = TempDirectoryTest;

TEST_F(FileFinderTest, WithoutDirectoriesFindsNothing) {
  CFileFinder finder;
  EXPECT_FALSE(finder.FindFirst("*"));
  EXPECT_EQ(finder.GetFilePath(), "");
  EXPECT_FALSE(finder.FindNext());
}

TEST_F(FileFinderTest, SearchesLowerKeysFirstAndRepeatsDuplicates) {
  // The same file name in four directories lets the reported path tell which directory was
  // searched, and when.
  for (const char* name : {"min", "neg", "zero", "pos"}) WriteFile(std::string(name) + "/f.txt");
  CFileFinder finder;
  finder.AddSearchDirectory(Path("pos"), false, 7);
  finder.AddSearchDirectory(Path("zero"), false, 0);
  finder.AddSearchDirectory(Path("neg"), false, -5);
  // The lowest possible key must still sort first; comparing keys by subtraction would overflow
  // here.
  finder.AddSearchDirectory(Path("min"), false, INT_MIN);
  // The same directory under the same key is kept twice, so its file is reported twice.
  finder.AddSearchDirectory(Path("zero"), false, 0);
  // A directory that does not exist adds no match and does not stop the search, although its key
  // -7 puts it before "neg".
  finder.AddSearchDirectory(Path("missing"), false, -7);
  EXPECT_EQ(AllPaths(finder, "f.txt"),
            (std::vector<std::string>{Path("min/f.txt"), Path("neg/f.txt"), Path("zero/f.txt"),
                                      Path("zero/f.txt"), Path("pos/f.txt")}));

  finder.RemoveSearchPriority(3);  // no such key: nothing changes
  EXPECT_EQ(AllPaths(finder, "f.txt").size(), 5u);
  // Removes both entries stored under key 0, which takes the five matches down to three.
  finder.RemoveSearchPriority(0);
  EXPECT_EQ(AllPaths(finder, "f.txt"),
            (std::vector<std::string>{Path("min/f.txt"), Path("neg/f.txt"), Path("pos/f.txt")}));
  finder.ClearSearchDirectories();
  EXPECT_FALSE(finder.FindFirst("f.txt"));
}

TEST_F(FileFinderTest, AfterTheLastMatchThePathIsEmpty) {
  WriteFile("d/only.txt");
  CFileFinder finder;
  finder.AddSearchDirectory(Path("d"), false, 0);
  ASSERT_TRUE(finder.FindFirst("only.txt"));
  EXPECT_EQ(finder.GetFileName(), "only.txt");
  EXPECT_FALSE(finder.IsDirectory());
  EXPECT_FALSE(finder.FindNext());
  // The path of the last match does not linger once the search has run out.
  EXPECT_EQ(finder.GetFilePath(), "");
}

// Cutting two characters from Path("d") drops "/d", and "\d" is put in its place, so the directory
// is added with a backslash yet must be reported with slashes.
TEST_F(FileFinderTest, PatternDirectoryIsWrittenWithSlashes) {
  WriteFile("d/sub/b.txt");
  WriteFile("d/sub/a.txt");
  WriteFile("d/sub/c.dat");
  CFileFinder finder;
  // The stored directory gets "/" separators and a final "/".
  finder.AddSearchDirectory(Path("d").substr(0, Path("d").size() - 2) + "\\d", false, 0);
  // The pattern holds two backslashes after escaping; they come back as a single slash. The
  // results are sorted by name, although b.txt was written first.
  EXPECT_EQ(AllPaths(finder, "sub\\\\*.txt"),
            (std::vector<std::string>{Path("d/sub/a.txt"), Path("d/sub/b.txt")}));
  EXPECT_EQ(AllPaths(finder, "sub/c.dat"), std::vector<std::string>{Path("d/sub/c.dat")});
}

// Names are matched as directory search on the target matched them.
TEST_F(FileFinderTest, MatchesNamesLikeTheTargetsDirectorySearch) {
  for (const char* name : {"README", "a.b.q47script", "Main.Q47SCRIPT", "x.txt", "xy.txt"}) WriteFile(std::string("d/") + name);
  CFileFinder finder;
  finder.AddSearchDirectory(Path("d"), false, 0);
  struct Case {
    const char* pattern;
    std::vector<std::string> names;
  };
  // Case is ignored when matching, but the stored spelling is reported. "?" takes exactly one
  // character, so xy.txt fails "?.txt", while "*" may take none, so "x*.txt" finds x.txt. "*.*"
  // also finds README, which has no dot, and the two dot entries. Capitals sort before small
  // letters, so README comes before a.b.q47script.
  const Case cases[] = {
      {"*.q47script", {"Main.Q47SCRIPT", "a.b.q47script"}},
      {"main.q47script", {"Main.Q47SCRIPT"}},
      {"?.txt", {"x.txt"}},
      {"x*.txt", {"x.txt", "xy.txt"}},
      {"*.*", {".", "..", "Main.Q47SCRIPT", "README", "a.b.q47script", "x.txt", "xy.txt"}},
      {"nothing*", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> names;
    for (bool found = finder.FindFirst(c.pattern); found; found = finder.FindNext()) names.push_back(finder.GetFileName());
    EXPECT_EQ(names, c.names) << c.pattern;
  }
}

// Even an empty directory yields two matches, so a caller that walks a tree has to skip the dot
// entries.
TEST_F(FileFinderTest, DotEntriesAreDirectories) {
  MakeDirectory("d");
  CFileFinder finder;
  finder.AddSearchDirectory(Path("d"), false, 0);
  ASSERT_TRUE(finder.FindFirst("*"));
  EXPECT_EQ(finder.GetFileName(), ".");
  EXPECT_TRUE(finder.IsDirectory());
  EXPECT_TRUE(finder.IsDots());
  ASSERT_TRUE(finder.FindNext());
  EXPECT_TRUE(finder.IsDots());
  EXPECT_FALSE(finder.FindNext());
}

TEST_F(FileFinderTest, RecursiveAddPutsEachDirectoryBeforeItsChildren) {
  for (const char* dir : {"t/b/y", "t/a/x", "t/a/w"}) MakeDirectory(dir);
  for (const char* dir : {"t/", "t/a/", "t/a/w/", "t/a/x/", "t/b/", "t/b/y/"}) WriteFile(std::string(dir) + "f");
  // A plain file inside the branch must not be taken for a search directory.
  WriteFile("t/a/file-not-dir");
  CFileFinder finder;
  // All directories of the branch share key 1, so the order in which they were added decides: t,
  // then a with w and x, then b with y. Siblings are sorted by name, not by creation.
  finder.AddSearchDirectory(Path("t"), true, 1);
  EXPECT_EQ(AllPaths(finder, "f"),
            (std::vector<std::string>{Path("t/f"), Path("t/a/f"), Path("t/a/w/f"), Path("t/a/x/f"), Path("t/b/f"),
                                      Path("t/b/y/f")}));
}

TEST_F(FileFinderTest, RecursiveAddDoesNotFollowLinksBackUp) {
  WriteFile("t/sub/f");
  WriteFile("elsewhere/f");
  // This link leads to a parent and the next one to its own directory; following either would add
  // the same directories again without end.
  std::filesystem::create_directory_symlink(Path("t"), Path("t/sub/up"));
  std::filesystem::create_directory_symlink(Path("t/sub"), Path("t/sub/self"));
  std::filesystem::create_directory_symlink(Path("elsewhere"), Path("t/other"));
  CFileFinder finder;
  finder.AddSearchDirectory(Path("t"), true, 0);
  // A link to a directory outside the branch is followed like a directory.
  EXPECT_EQ(AllPaths(finder, "f"), (std::vector<std::string>{Path("t/other/f"), Path("t/sub/f")}));
}

TEST(DirectoryCopier, TellsRelativePaths) {
  struct Case {
    const char* path;
    bool relative;
  };
  // A leading slash of either kind or a colon anywhere makes a path not relative, so "C:data" and
  // even "a/b:c" are refused. The empty path counts as relative.
  const Case cases[] = {{"", true},          {"data", true},       {"data\\maps\\x", true}, {"./x", true},
                        {"/abs", false},     {"\\abs", false},     {"C:data", false},       {"C:\\data", false},
                        {"a/b:c", false}};
  for (const Case& c : cases) EXPECT_EQ(CDirectoryCopier::IsRelativePath(c.path), c.relative) << c.path;
}

using DirectoryCopierTest = TempDirectoryTest;

TEST_F(DirectoryCopierTest, CreatesDirectoriesWithParentsAgainstItsBase) {
  std::filesystem::current_path(m_root);
  CDirectoryCopier copier;
  // The copier was built while m_root was current. Changing back before it is used shows that
  // relative paths go by the directory at construction, not the one at the call.
  std::filesystem::current_path(m_savedDirectory);
  // With false the missing parents a and a/b are not created, so the call fails; the next call
  // passes true and succeeds.
  EXPECT_FALSE(copier.CreateDirectory("a/b/c", false));
  EXPECT_TRUE(copier.CreateDirectory("a\\b//c", true));
  EXPECT_TRUE(std::filesystem::is_directory(Path("a/b/c")));
  EXPECT_TRUE(copier.CreateDirectory(Path("a/b/c"), true));  // already there
  EXPECT_TRUE(CDirectoryCopier::IsDirectory(Path("a/b")));
}

TEST_F(DirectoryCopierTest, CopiesATreeKeepingFilesAlreadyThere) {
  WriteFile("src/top.txt", "top");
  WriteFile("src/keep.txt", "new");
  WriteFile("src/noext", "plain");
  WriteFile("src/sub/deep/d.txt", "deep");
  MakeDirectory("src/empty");
  // This file exists before the copy and must keep "old"; skipping it does not make the copy
  // report failure.
  WriteFile("dst/keep.txt", "old");
  CDirectoryCopier copier;
  EXPECT_TRUE(copier.CopyDirectory(Path("src"), Path("dst")));
  EXPECT_EQ(ReadFile("dst/top.txt"), "top");
  EXPECT_EQ(ReadFile("dst/keep.txt"), "old");
  EXPECT_EQ(ReadFile("dst/noext"), "plain");
  EXPECT_EQ(ReadFile("dst/sub/deep/d.txt"), "deep");
  EXPECT_TRUE(std::filesystem::is_directory(Path("dst/empty")));

  EXPECT_FALSE(copier.CopyDirectory(Path("missing"), Path("nowhere/x")));
  // A missing source is noticed before any part of the destination is created.
  EXPECT_FALSE(std::filesystem::exists(Path("nowhere")));
}

TEST_F(DirectoryCopierTest, CopyIntoItsOwnTreeEnds) {
  WriteFile("src/a.txt", "a");
  WriteFile("src/sub/b.txt", "b");
  // The source holds a link back to itself, and the destination lies inside the source too, so a
  // plain recursive walk would have two ways to go on forever.
  std::filesystem::create_directory_symlink(Path("src"), Path("src/sub/loop"));
  CDirectoryCopier copier;
  EXPECT_TRUE(copier.CopyDirectory(Path("src"), Path("src/sub/copy")));
  EXPECT_EQ(ReadFile("src/sub/copy/a.txt"), "a");
  EXPECT_EQ(ReadFile("src/sub/copy/sub/b.txt"), "b");
  // The copy leaves out its own destination and the link back to the source, yet still takes b.txt
  // from the same directory.
  EXPECT_FALSE(std::filesystem::exists(Path("src/sub/copy/sub/copy")));
  EXPECT_FALSE(std::filesystem::exists(Path("src/sub/copy/sub/loop")));
}
