// Feeds arbitrary bytes to the picture loader as a file. The first byte picks the file-name
// extension (bmp, png, jpg), so every decoder is reached and a crash reproduces from its input.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "picture/Picture.h"

namespace {

const char* const Names[] = {"input.bmp", "input.png", "input.jpg"};
// The programs keep no more of a picture than their largest face; odd sides reach the edges of
// rows and passes.
constexpr platform::PictureArea Kept{2167, 1581};

// Kept for the whole run (never destroyed), so the clean-up at exit can still name it.
const std::string& WorkDirectory() {
  static const std::string* const directory = [] {
    const char* base = std::getenv("TMPDIR");
    auto* made = new std::string(std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/picture-fuzz-XXXXXX");
    if (mkdtemp(made->data()) == nullptr) std::abort();
    return made;
  }();
  static const bool cleanUpAtExit = std::atexit([] {
    for (const char* name : Names) unlink((*directory + "/" + name).c_str());
    rmdir(directory->c_str());
  }) == 0;
  (void)cleanUpAtExit;
  return *directory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string path = WorkDirectory() + "/" + Names[data[0] % 3];
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size > 1 && std::fwrite(data + 1, 1, size - 1, file) != size - 1) std::abort();
  if (std::fclose(file) != 0) std::abort();

  const platform::Bitmap before(3, 2, 0x123456);
  platform::Bitmap out = before;
  const platform::PictureLoad result = platform::LoadPicture(path, out, Kept);
  // A failed load leaves the target alone; a good one is never over the kept size.
  if (result != platform::PictureLoad::Ok && !(out == before)) std::abort();
  if (result == platform::PictureLoad::Ok &&
      (out.Width() < 1 || out.Height() < 1 || out.Width() > Kept.Width || out.Height() > Kept.Height))
    std::abort();
  if (result == platform::PictureLoad::CannotOpen) std::abort();  // the file was just written
  return 0;
}
