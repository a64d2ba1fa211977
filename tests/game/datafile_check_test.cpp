// The datafile structure check on files made by the library's dat tool, cut short or of another
// kind.
#include "datafile_check.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "fixture.h"

namespace {

// Runs the structure check on real datafiles and on damaged or foreign ones, expecting a yes only
// for the intact files. Each test gets freshly built files in its own folder, spoils a copy or
// writes other contents, and hands the path to the check with the object types wanted and their
// number.
const int TWO_DATA[] = {DAT_DATA, DAT_DATA};

std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream closes at the end of the statement, so the bytes are written out before the
// caller goes on; truncating lets one name be reused for shorter contents.
void write_file(const std::string &path, const std::string &bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Each test in a scratch folder that holds, for compression 0 (none), 1 (per object) and 2 (the
// whole file), a datafile c<N>.dat of two DATA objects with their NAME properties.
class DatafileCheck : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { start_library_headless(); }
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/vell-datcheck.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    write_file(folder_ + "/a.txt", "hello world, the first object\n");
    write_file(folder_ + "/b.txt", std::string(300, 'b') + "the second object\n");
    for (int c = 0; c <= 2; ++c) {
      const std::string command = "cd " + folder_ + " && " DAT_TOOL " -a -t DATA -s1 -c" +
                                  std::to_string(c) + " c" + std::to_string(c) +
                                  ".dat a.txt b.txt > /dev/null";
      ASSERT_EQ(std::system(command.c_str()), 0);
    }
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string path(const std::string &name) const { return folder_ + "/" + name; }
  std::string folder_;
};

TEST_F(DatafileCheck, WholeFilesOfEveryCompressionFit) {
  for (int c = 0; c <= 2; ++c) {
    const std::string file = path("c" + std::to_string(c) + ".dat");
    // Loading with the library first shows that the file itself is good, so a refusal below comes
    // from the check.
    DATAFILE *read = load_datafile(file.c_str());
    ASSERT_NE(read, nullptr) << "the library reads " << file;
    unload_datafile(read);
    EXPECT_TRUE(datafile_fits(file.c_str(), TWO_DATA, 2)) << file;
    EXPECT_TRUE(datafile_fits(file.c_str(), TWO_DATA, 1)) << "more objects than needed: " << file;
  }
}

TEST_F(DatafileCheck, EveryTruncationIsRefused) {
  for (int c = 0; c <= 2; ++c) {
    const std::string whole = read_file(path("c" + std::to_string(c) + ".dat"));
    // Without this an unreadable file would give an empty string, the loop below would run no
    // rounds and the test would pass.
    ASSERT_GT(whole.size(), 16u);
    for (size_t size = 0; size < whole.size(); ++size) {
      write_file(path("cut.dat"), whole.substr(0, size));
      EXPECT_FALSE(datafile_fits(path("cut.dat").c_str(), TWO_DATA, 2))
          << "compression " << c << " cut to " << size << " of " << whole.size() << " bytes";
    }
  }
}

TEST_F(DatafileCheck, WrongTypesOrTooFewObjectsAreRefused) {
  // Here the count fits but the types do not; with three the types fit but the count does not, so
  // each refusal has one cause.
  const int bitmaps[] = {DAT_BITMAP, DAT_BITMAP};
  const int three[] = {DAT_DATA, DAT_DATA, DAT_DATA};
  for (int c = 0; c <= 2; ++c) {
    const std::string file = path("c" + std::to_string(c) + ".dat");
    EXPECT_FALSE(datafile_fits(file.c_str(), bitmaps, 2)) << file;
    EXPECT_FALSE(datafile_fits(file.c_str(), three, 3)) << file;
  }
}

TEST_F(DatafileCheck, FilesOfOtherKindsAreRefused) {
  BITMAP *picture = create_bitmap(16, 16);
  clear_to_color(picture, makecol(200, 40, 40));
  ASSERT_EQ(save_bitmap(path("picture.bmp").c_str(), picture, nullptr), 0);
  destroy_bitmap(picture);
  EXPECT_FALSE(datafile_fits(path("picture.bmp").c_str(), TWO_DATA, 2));

  write_file(path("empty.dat"), "");
  EXPECT_FALSE(datafile_fits(path("empty.dat").c_str(), TWO_DATA, 2));
  EXPECT_FALSE(datafile_fits(path("missing.dat").c_str(), TWO_DATA, 2));

  // Random bytes, alone and behind a valid plain header, where they read as huge or negative
  // counts and sizes.
  std::mt19937 random(20261221);
  for (int round = 0; round < 50; ++round) {
    std::string noise(64 + round * 40, '\0');
    for (char &byte : noise) byte = static_cast<char>(random());
    write_file(path("noise.dat"), noise);
    EXPECT_FALSE(datafile_fits(path("noise.dat").c_str(), TWO_DATA, 2)) << "round " << round;
    // The length 12 is given because the header holds zero bytes, at which a plain C string would
    // end. Its last four bytes declare two objects, as many as are asked for, so the count alone
    // gives no reason to refuse.
    write_file(path("noise.dat"), std::string("slh.ALL.\0\0\0\2", 12) + noise);
    EXPECT_FALSE(datafile_fits(path("noise.dat").c_str(), TWO_DATA, 2)) << "round " << round;
  }
}

// A declared size far beyond the data: refused without trying to allocate it.
TEST_F(DatafileCheck, HugeDeclaredSizeIsRefused) {
  std::string whole = read_file(path("c0.dat"));
  const size_t chunk = whole.find("DATA");
  ASSERT_NE(chunk, std::string::npos);
  // The four bytes after the tag are a size, high byte first: 0x7ffffff0 is 2147483632, still
  // positive in a signed 32-bit int. Four bytes replace four, so nothing behind them moves.
  whole.replace(chunk + 4, 4, std::string("\x7f\xff\xff\xf0", 4));
  write_file(path("huge.dat"), whole);
  EXPECT_FALSE(datafile_fits(path("huge.dat").c_str(), TWO_DATA, 2));
}

}  // namespace
