// Which request paths name a file of the document folder, on a real folder with a file, a
// subfolder and symbolic links leading in and out.
#include "webserver/document_paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace corv {
namespace {

namespace fs = std::filesystem;

class DocumentPathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "corv-docpaths-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = fs::canonical(pattern);
    docs_ = root_ / "docs";
    fs::create_directories(docs_ / "sub");
    fs::create_directories(docs_ / "folder");
    fs::create_directories(root_ / "docs-old");
    fs::create_directories(root_ / "outside");
    Write(docs_ / "index.htm");
    Write(docs_ / "sub" / "a.htm");
    Write(docs_ / "a b.htm");
    Write(docs_ / "%41.htm");  // a name with a literal percent sign
    Write(docs_ / "A.htm");
    Write(docs_ / "Mirrix.Exe");
    Write(docs_ / "same.htm");
    Write(docs_ / "Same.htm");
    Write(root_ / "outside" / "secret.txt");
    Write(root_ / "docs-old" / "x.htm");
    fs::create_symlink(root_ / "outside" / "secret.txt", docs_ / "link-out");
    fs::create_symlink(docs_ / "sub" / "a.htm", docs_ / "link-in");
    // A folder whose name only begins like the document folder's is outside it too.
    fs::create_symlink(root_ / "docs-old" / "x.htm", docs_ / "link-sibling");
    fs::create_symlink(root_ / "outside", docs_ / "dir-out");
  }
  void TearDown() override { fs::remove_all(root_); }

  static void Write(const fs::path& path) { std::ofstream(path) << path.filename().string(); }

  fs::path root_;
  fs::path docs_;
};

TEST_F(DocumentPathsTest, ServesOnlyRegularFilesBelowTheFolder) {
  using R = TDocumentRefusal;
  struct Case {
    const char* request;
    R refusal;
    const char* file;  // relative to the folder, when served
  };
  const Case cases[] = {
      {"/", R::None, "index.htm"},
      {"///", R::None, "index.htm"},
      {"/index.htm", R::None, "index.htm"},
      {"/sub/a.htm", R::None, "sub/a.htm"},
      {"/sub//a.htm", R::None, "sub/a.htm"},  // empty segments are harmless
      {"/./index.htm", R::None, "index.htm"},
      {"/a%20b.htm", R::None, "a b.htm"},
      {"/index.htm?file=../../etc/passwd", R::None, "index.htm"},
      {"/index.htm#../x", R::None, "index.htm"},
      {"/?x=1", R::None, "index.htm"},
      {"/link-in", R::None, "sub/a.htm"},
      // Decoded once: "%2541" is the literal name "%41.htm", not "A.htm".
      {"/%2541.htm", R::None, "%41.htm"},
      {"/%41.htm", R::None, "A.htm"},
      // Names without regard to letter case; an exact name wins over another spelling.
      {"/mirrix.exe", R::None, "Mirrix.Exe"},
      {"/MIRRIX.EXE", R::None, "Mirrix.Exe"},
      {"/SUB/A.HTM", R::None, "sub/a.htm"},
      {"/a.htm", R::None, "A.htm"},
      {"/same.htm", R::None, "same.htm"},
      {"/Same.htm", R::None, "Same.htm"},
      {"/SAME.HTM", R::None, "Same.htm"},  // the first in byte order
      {"/LINK-OUT", R::OutsideFolder, nullptr},
      {"/INDEX.HTM/", R::NotFound, nullptr},
      {"/../x", R::Forbidden, nullptr},
      {"/../outside/secret.txt", R::Forbidden, nullptr},
      {"/sub/../index.htm", R::Forbidden, nullptr},  // any "..", even one that stays inside
      {"/..", R::Forbidden, nullptr},
      {"/%2e%2e/x", R::Forbidden, nullptr},
      {"/%2E%2E%2Fx", R::Forbidden, nullptr},
      {"/.%2e/outside/secret.txt", R::Forbidden, nullptr},
      {"/a%00b", R::Forbidden, nullptr},
      {"/index.htm%00.bmp", R::Forbidden, nullptr},
      {"/a\\b", R::Forbidden, nullptr},
      {"/..%5coutside%5csecret.txt", R::Forbidden, nullptr},
      {"/%252e%252e/", R::NotFound, nullptr},  // the literal name "%2e%2e"
      {"//etc/passwd", R::NotFound, nullptr},
      {"/missing.htm", R::NotFound, nullptr},
      {"/index.htm/", R::NotFound, nullptr},
      {"/folder", R::NotAFile, nullptr},
      {"/sub/", R::NotAFile, nullptr},
      {"/link-out", R::OutsideFolder, nullptr},
      {"/link-sibling", R::OutsideFolder, nullptr},
      {"/dir-out/secret.txt", R::OutsideFolder, nullptr},
      {"/%zz", R::Malformed, nullptr},
      {"/a%2", R::Malformed, nullptr},
      {"/a%", R::Malformed, nullptr},
      {"", R::Malformed, nullptr},
      {"index.htm", R::Malformed, nullptr},
      {"http://localhost/index.htm", R::Malformed, nullptr},
      {"*", R::Malformed, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    const TDocumentPath result = ResolveDocumentPath(docs_.string(), c.request, "index.htm");
    EXPECT_EQ(result.Refusal, c.refusal);
    if (c.file != nullptr) {
      EXPECT_EQ(result.RealPath, (docs_ / c.file).string());
    } else {
      EXPECT_EQ(result.RealPath, "");
    }
  }
}

TEST_F(DocumentPathsTest, TheDefaultDocumentMustExistToo) {
  fs::remove(docs_ / "index.htm");
  EXPECT_EQ(ResolveDocumentPath(docs_.string(), "/", "index.htm").Refusal, TDocumentRefusal::NotFound);
  EXPECT_EQ(ResolveDocumentPath(docs_.string(), "/", "A.htm").RealPath, (docs_ / "A.htm").string());
}

TEST(PercentDecodeOnce, DecodesEachEscapeOnceAndRefusesBrokenOnes) {
  std::string out = "untouched";
  EXPECT_TRUE(PercentDecodeOnce("/a%2Fb%252e+c", out));
  EXPECT_EQ(out, "/a/b%2e+c");  // "+" is no blank in a path
  EXPECT_TRUE(PercentDecodeOnce("%00", out));
  EXPECT_EQ(out, std::string(1, '\0'));
  out = "untouched";
  EXPECT_FALSE(PercentDecodeOnce("%g0", out));
  EXPECT_FALSE(PercentDecodeOnce("ab%4", out));
  EXPECT_EQ(out, "untouched");
}

}  // namespace
}  // namespace corv
