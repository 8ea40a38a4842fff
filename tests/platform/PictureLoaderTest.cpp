// Decodes off the event loop: one in flight, superseded by newer requests, never delivered once
// its loader is gone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/PictureLoader.h"
#include "platform/headless/HeadlessWindowSystem.h"
#include "support/BmpWriter.h"

namespace platform {
namespace {

struct Folder {
  Folder() {
    char pattern[] = "/tmp/picture-loader-XXXXXX";
    path = mkdtemp(pattern);
  }
  ~Folder() { std::filesystem::remove_all(path); }
  std::string Picture(const std::string& name, std::uint32_t rgb) const {
    const std::string file = path + "/" + name;
    testing_support::WriteFile(file, testing_support::Bmp24(8, 8, [rgb](int, int) { return rgb; }));
    return file;
  }
  std::string path;
};

TEST(PictureLoader, AStoppedOrDestroyedLoaderDeliversNothing) {
  Folder folder;
  headless::HeadlessWindowSystem system;
  system.HoldOffLoopWork(true);
  int delivered = 0;
  auto count = [&](const PictureLoader::Result&) { ++delivered; };
  {
    PictureLoader loader(system);
    loader.Load(folder.Picture("a.bmp", 0x0000FF), {}, count);
    loader.Stop();
    EXPECT_FALSE(loader.Loading());
    system.FinishOffLoopWork();
    EXPECT_EQ(delivered, 0);
    loader.Load(folder.Picture("b.bmp", 0x00FF00), {}, count);
  }
  system.FinishOffLoopWork();
  EXPECT_EQ(delivered, 0);
  EXPECT_TRUE(system.Errors().empty());
}

// A failure is tried again; a smaller part of the last picture is cut from it, a larger one is a
// new decode.
TEST(PictureLoader, AFailureIsDecodedAgainAndALargerKeptSizeIsANewDecode) {
  Folder folder;
  headless::HeadlessWindowSystem system;
  PictureLoader loader(system);
  std::vector<PictureLoad> results;
  auto record = [&](const PictureLoader::Result& result) { results.push_back(result.Status); };
  const std::string missing = folder.path + "/missing.bmp";
  loader.Load(missing, {}, record);
  loader.Load(missing, {}, record);
  const std::string good = folder.Picture("good.bmp", 0x0000FF);
  std::vector<int> widths;
  auto measure = [&](const PictureLoader::Result& result) {
    record(result);
    widths.push_back(result.Picture->Width());
    EXPECT_EQ(result.Whole, (PictureArea{8, 8}));
  };
  loader.Load(good, {}, measure);
  loader.Load(good, {4, 4}, measure);
  loader.Load(good, {4, 4}, measure);
  EXPECT_EQ(system.OffLoopRuns(), 3);
  loader.Load(good, {6, 4}, measure);
  EXPECT_EQ(system.OffLoopRuns(), 4);
  // The whole picture is smaller than the part asked for: all of it is there.
  loader.Load(good, {6, 9}, measure);
  EXPECT_EQ(system.OffLoopRuns(), 5);
  loader.Load(good, {6, 20}, measure);
  EXPECT_EQ(system.OffLoopRuns(), 5);
  EXPECT_EQ(widths, (std::vector<int>{8, 4, 4, 6, 6, 6}));
  std::vector<PictureLoad> expected(2, PictureLoad::CannotOpen);
  expected.resize(8, PictureLoad::Ok);
  EXPECT_EQ(results, expected);
}

}  // namespace
}  // namespace platform
