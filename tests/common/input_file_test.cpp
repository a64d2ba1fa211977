// The one open path for files read from disk, on real files of every kind: what it opens, what it
// refuses and with which error, that it never waits on a FIFO, and that it leaves no descriptor
// behind.
#include "input_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr long long CAP = 100;

void write_file(const fs::path &path, const std::string &bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

int open_descriptors(void) {
  int count = 0;
  DIR *folder = opendir("/proc/self/fd");
  while (const dirent *entry = readdir(folder)) count += entry->d_name[0] != '.';
  closedir(folder);
  return count;
}

// A scratch folder holding one file of every kind. Every test is bounded: an open that waited on
// a FIFO would be ended by the alarm, and the test program with it.
class InputFile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = make_scratch_folder("vell-input-file");
    ASSERT_FALSE(folder_.empty());
    fs::create_directories(folder_ / "folder");
    write_file(folder_ / "text", "hello\n");
    write_file(folder_ / "empty", "");
    write_file(folder_ / "at cap", std::string(CAP, 'x'));
    write_file(folder_ / "above cap", std::string(CAP + 1, 'x'));
    ASSERT_EQ(mkfifo((folder_ / "fifo").c_str(), 0644), 0);
    fs::create_symlink("text", folder_ / "link");
    fs::create_symlink("fifo", folder_ / "link to fifo");
    fs::create_symlink("nothing", folder_ / "dangling");
    socket_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", (folder_ / "socket").c_str());
    ASSERT_EQ(bind(socket_, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
  }
  static void TearDownTestSuite() {
    close(socket_);
    remove_scratch_folder(folder_.string());
  }
  void SetUp() override { alarm(20); }
  void TearDown() override { alarm(0); }

  static std::string path(const char *name) { return (folder_ / name).string(); }
  static inline fs::path folder_;
  static inline int socket_ = -1;
};

struct open_case {
  const char *name;  // of the file in the scratch folder, or an absolute path
  int options;
  int expected;  // 0 for a descriptor, else minus the error
};

// clang-format off
const open_case OPEN_CASES[] = {
  // name                  options                            expected
  {"text",                 0,                                 0                   },
  {"empty",                0,                                 0                   },
  {"at cap",               0,                                 0                   },
  {"above cap",            0,                                 -INPUT_TOO_LARGE    },
  {"missing",              0,                                 -ENOENT             },
  {"text/below",           0,                                 -ENOTDIR            },
  {"folder",               0,                                 -INPUT_NOT_REGULAR  },
  {"fifo",                 0,                                 -INPUT_NOT_REGULAR  },
  {"fifo",                 INPUT_EMPTY_NULL,                  -INPUT_NOT_REGULAR  },
  {"socket",               0,                                 -ENXIO              },
  {"link",                 0,                                 0                   },
  {"link",                 INPUT_NO_LINK,                     -ELOOP              },
  {"link to fifo",         0,                                 -INPUT_NOT_REGULAR  },
  {"dangling",             0,                                 -ENOENT             },
  {"/dev/null",            0,                                 -INPUT_NOT_REGULAR  },
  {"/dev/null",            INPUT_EMPTY_NULL,                  0                   },
  {"/dev/zero",            INPUT_EMPTY_NULL,                  -INPUT_NOT_REGULAR  },
};
// clang-format on

TEST_F(InputFile, EveryKindOfFileIsOpenedOrRefusedWithItsError) {
  const int before = open_descriptors();
  for (const open_case &c : OPEN_CASES) {
    const std::string file = c.name[0] == '/' ? c.name : path(c.name);
    SCOPED_TRACE(std::string(c.name) + " with options " + std::to_string(c.options));
    const int fd = open_input_file(file.c_str(), CAP, c.options);
    if (c.expected == 0) {
      ASSERT_GE(fd, 0);
      // A regular file handed out reads as usual: the non-blocking mode of the open is gone.
      struct stat info;
      ASSERT_EQ(fstat(fd, &info), 0);
      if (S_ISREG(info.st_mode)) {
        EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
      }
      close(fd);
    } else {
      EXPECT_LT(fd, 0) << "an error read as a descriptor";
      EXPECT_EQ(fd, c.expected);
    }
    EXPECT_EQ(open_descriptors(), before) << "a descriptor was left open";
  }
}

TEST_F(InputFile, AFifoWithAWriterIsStillRefused) {
  // Held open for reading and writing by the test, the FIFO has data waiting: still no file.
  const int held = open(path("fifo").c_str(), O_RDWR);
  ASSERT_GE(held, 0);
  ASSERT_EQ(write(held, "data", 4), 4);
  std::string bytes = "stale";
  EXPECT_EQ(read_input_file(path("fifo").c_str(), CAP, 0, &bytes), INPUT_NOT_REGULAR);
  EXPECT_TRUE(bytes.empty());
  close(held);
}

TEST_F(InputFile, ReadGivesTheWholeFileOrNothing) {
  std::string bytes;
  EXPECT_EQ(read_input_file(path("text").c_str(), CAP, 0, &bytes), 0);
  EXPECT_EQ(bytes, "hello\n");
  EXPECT_EQ(read_input_file(path("at cap").c_str(), CAP, 0, &bytes), 0);
  EXPECT_EQ(bytes, std::string(CAP, 'x'));
  EXPECT_EQ(read_input_file(path("above cap").c_str(), CAP, 0, &bytes), INPUT_TOO_LARGE);
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(read_input_file("/dev/null", CAP, INPUT_EMPTY_NULL, &bytes), 0);
  EXPECT_TRUE(bytes.empty());
  // A file of the system that tells no size reads whole all the same.
  EXPECT_EQ(read_input_file("/proc/self/status", 1 << 20, 0, &bytes), 0);
  EXPECT_NE(bytes.find("Name:"), std::string::npos);
}

TEST_F(InputFile, ErrorsReadAsOneShortText) {
  EXPECT_STREQ(input_error_text(INPUT_NOT_REGULAR, CAP), "not a regular file");
  EXPECT_STREQ(input_error_text(INPUT_TOO_LARGE, 64LL << 20), "larger than 64 MB");
  EXPECT_STREQ(input_error_text(ENOENT, CAP), std::strerror(ENOENT));
}

// The name handed to the library's loaders leads to the file that was opened, even after its path
// has come to name a FIFO.
TEST_F(InputFile, TheDescriptorsNameOpensTheCheckedFile) {
  write_file(folder_ / "swapped", "checked bytes");
  const int fd = open_input_file(path("swapped").c_str(), CAP, 0);
  ASSERT_GE(fd, 0);
  fs::remove(folder_ / "swapped");
  ASSERT_EQ(mkfifo(path("swapped").c_str(), 0644), 0);
  std::ifstream again(name_of_descriptor(fd).text, std::ios::binary);
  std::string text;
  std::getline(again, text);
  EXPECT_EQ(text, "checked bytes");
  close(fd);
  fs::remove(folder_ / "swapped");
}

}  // namespace
