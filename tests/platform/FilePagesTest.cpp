/*
 * Checks which paths count as font files, and that resident pages of mapped files can be given
 * back to the kernel without changing what is read from them. The page tests write a patterned
 * file, map it, touch its pages and give them back, with ResidentKb measuring the mapping before
 * and after. The contents are compared last, because reading brings the pages in again. Linux's
 * smaps and pages of 4096 bytes are assumed.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/FilePages.h"

namespace platform {
namespace {

struct NameCase {
  const char* Path;
  bool Font;
};

class FontFileNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(FontFileNames, AreTheFontsAndFontCachesOnly) { EXPECT_EQ(IsFontFile(GetParam().Path), GetParam().Font); }

// The ending decides, in either case, and a compressed bitmap font counts too. A library with font
// in its name, a file called just ttf and a .png after .ttf do not.
INSTANTIATE_TEST_SUITE_P(
    Paths, FontFileNames,
    ::testing::Values(NameCase{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", true},
                      NameCase{"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", true},
                      NameCase{"/usr/share/fonts/X11/misc/6x13.pcf.gz", true},
                      NameCase{"/home/u/.fonts/Upper.OTF", true},
                      NameCase{"/var/cache/fontconfig/9b89f8e3dae116d678bbf48e5f21f69b-le64.cache-8", true},
                      NameCase{"/home/u/.cache/fontconfig/a4e60e8d1e10d2fd-le64.cache-9", true},
                      NameCase{"/usr/lib/x86_64-linux-gnu/libfontconfig.so.1.12.0", false},
                      NameCase{"/usr/lib/x86_64-linux-gnu/libfreetype.so.6", false},
                      NameCase{"/usr/lib/locale/C.utf8/LC_CTYPE", false},
                      NameCase{"/home/u/ttf", false},
                      NameCase{"/home/u/picture.ttf.png", false},
                      NameCase{"", false}));

// Resident kB of the mappings of path, from /proc/self/smaps.
long ResidentKb(const std::string& path) {
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  long kb = 0;
  while (std::getline(smaps, line)) {
    // A mapping starts with a line such as 7f00-7f10 r--p, the field lines follow it. A hex digit
    // alone would not tell them apart, since AnonHugePages starts with one, so a dash before the
    // first space is required too.
    if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') != std::string::npos &&
        line.find(' ') > line.find('-')) {
      // The path ends the header line, so a suffix match is enough. A file mapped in several
      // pieces has several headers, and their sizes are added up.
      inside = line.size() >= path.size() && line.compare(line.size() - path.size(), path.size(), path) == 0;
    } else if (inside && line.rfind("Rss:", 0) == 0) {
      kb += std::strtol(line.c_str() + 4, nullptr, 10);
    }
  }
  return kb;
}

TEST(FontPages, GivenBackTheyReadTheSameAndOtherMappingsKeepTheirPages) {
  char folder[] = "/tmp/lumatick-pages.XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string font = std::string(folder) + "/Face.ttf";
  const std::string other = std::string(folder) + "/notes.dat";
  constexpr std::size_t Size = 64 * 1024;
  std::vector<unsigned char> bytes(Size);
  // 4096 * 7 is a multiple of 256, so i * 7 alone would make all pages alike; adding the page
  // number lets the comparison notice a page from the wrong place.
  for (std::size_t i = 0; i < Size; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + i / 4096);
  for (const std::string& path : {font, other}) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(Size));
  }
  auto map = [&](const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    void* at = mmap(nullptr, Size, PROT_READ, MAP_PRIVATE, fd, 0);
    // The mapping stays valid after its descriptor is closed.
    close(fd);
    return static_cast<const unsigned char*>(at);
  };
  const unsigned char* fontPages = map(font);
  const unsigned char* otherPages = map(other);
  ASSERT_NE(fontPages, MAP_FAILED);
  ASSERT_NE(otherPages, MAP_FAILED);
  long sum = 0;
  // One read in each 4096-byte page is enough to make it resident.
  for (std::size_t i = 0; i < Size; i += 4096) sum += fontPages[i] + otherPages[i];
  EXPECT_GT(sum, 0);
  ASSERT_GT(ResidentKb(font), 0);
  const long otherBefore = ResidentKb(other);
  ASSERT_GT(otherBefore, 0);

  // A lower bound, since the process may have other font files mapped as well.
  EXPECT_GE(GiveBackFontPages(), 1);
  EXPECT_EQ(ResidentKb(font), 0);
  // The second file has the same bytes and was read the same way, so only its name can have kept
  // its pages.
  EXPECT_EQ(ResidentKb(other), otherBefore);
  for (std::size_t i = 0; i < Size; ++i) ASSERT_EQ(fontPages[i], bytes[i]) << "byte " << i;

  munmap(const_cast<unsigned char*>(fontPages), Size);
  munmap(const_cast<unsigned char*>(otherPages), Size);
  std::remove(font.c_str());
  std::remove(other.c_str());
  rmdir(folder);
}

// Pages of a read-only mapping resident at Now() stay; those read after it are given back and
// read the same again. A read maps the pages around it too (the kernel's fault-around): the
// first half's reads leave some of the second half resident as well.
TEST(FilePages, TheOnesReadAfterNowAreGivenBackAndTheOthersStay) {
  char folder[] = "/tmp/lumatick-pages.XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/code.so";
  constexpr std::size_t Size = 1024 * 1024, Half = Size / 2;
  std::vector<unsigned char> bytes(Size);
  for (std::size_t i = 0; i < Size; ++i) bytes[i] = static_cast<unsigned char>(i * 13 + i / 4096);
  {
    // The stream has its own block so that the file is written out and closed before it is mapped.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(Size));
  }
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  void* at = mmap(nullptr, Size, PROT_READ, MAP_PRIVATE, fd, 0);
  close(fd);
  ASSERT_NE(at, MAP_FAILED);
  const auto* pages = static_cast<const unsigned char*>(at);
  long sum = 0;
  auto read = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; i += 4096) sum += pages[i];
  };
  read(0, Half);
  // Measured and not assumed to be 512 kB, because the number of extra pages depends on the
  // kernel. The two assertions require the first half to be resident and part of the file still to
  // be absent.
  const long before = ResidentKb(path);
  ASSERT_GE(before, static_cast<long>(Half / 1024));
  ASSERT_LT(before, static_cast<long>(Size / 1024));
  // Must be taken between the two reads: it records the pages to keep, and those read later are
  // the rest.
  const ResidentFilePages resident = ResidentFilePages::Now();
  read(Half, Size);
  ASSERT_EQ(ResidentKb(path), static_cast<long>(Size / 1024));

  // Counted in pages of 4 kB: with 576 kB resident before, (1024 - 576) / 4 = 112 pages go back.
  EXPECT_EQ(resident.GiveBackTheRest(), (static_cast<long>(Size / 1024) - before) / 4);
  EXPECT_EQ(ResidentKb(path), before);
  for (std::size_t i = 0; i < Size; ++i) ASSERT_EQ(pages[i], bytes[i]) << "byte " << i;
  EXPECT_GT(sum, 0);

  munmap(const_cast<unsigned char*>(pages), Size);
  std::remove(path.c_str());
  rmdir(folder);
}

}  // namespace
}  // namespace platform
