// Writes the hostile picture seeds of fuzz_picture into a folder: JPEGs whose scans repeat or
// outnumber an encoder's, a progressive file claiming far more blocks than it holds, and a
// run-length bitmap of runs past the end of their rows. Each seed's first byte picks the
// extension as the target reads it (0 bmp, 1 png, 2 jpg).
//   picture-seeds FOLDER
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "support/JpegWriter.h"

namespace {

std::uint32_t Photo(int x, int y) { return static_cast<std::uint32_t>((x * 9) << 16 | (y * 7) << 8 | ((x ^ y) * 5 & 0xFF)); }

bool Write(const std::string& path, std::uint8_t kind, const std::vector<std::uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fputc(kind, file) != EOF && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

std::vector<std::uint8_t> LongRuns(int side, int runsPerRow) {
  std::vector<std::uint8_t> bmp{'B', 'M'};
  auto put32 = [&](std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bmp.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  for (std::uint32_t value : {0u, 0u, 54u + 8u, 40u, static_cast<std::uint32_t>(side), static_cast<std::uint32_t>(side)})
    put32(value);
  for (int byte : {1, 0, 8, 0}) bmp.push_back(static_cast<std::uint8_t>(byte));
  for (std::uint32_t value : {1u, 0u, 2835u, 2835u, 2u, 0u}) put32(value);
  put32(0x000000);
  put32(0xFFFFFF);
  for (int row = 0; row < side; ++row) {
    for (int run = 0; run < runsPerRow; ++run)
      for (int byte : {255, (row + run) & 1}) bmp.push_back(static_cast<std::uint8_t>(byte));
    for (int byte : {0, 0}) bmp.push_back(static_cast<std::uint8_t>(byte));
  }
  for (int byte : {0, 1}) bmp.push_back(static_cast<std::uint8_t>(byte));
  return bmp;
}

// The frame header's sides set to side.
std::vector<std::uint8_t> Claiming(std::vector<std::uint8_t> jpeg, int side) {
  for (std::size_t i = 2; i + 9 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
      for (std::size_t at : {i + 5, i + 7}) {
        jpeg[at] = static_cast<std::uint8_t>(side >> 8);
        jpeg[at + 1] = static_cast<std::uint8_t>(side);
      }
      break;
    }
  return jpeg;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: picture-seeds FOLDER\n");
    return 2;
  }
  using testing_support::EncodeJpeg;
  const std::string folder = argv[1];
  const auto progressive = EncodeJpeg({.Width = 40, .Height = 24, .Progressive = true}, Photo);
  const auto full = EncodeJpeg({.Width = 24, .Height = 24, .Progressive = true, .ChromaStep = 1}, Photo);
  const bool written =
      Write(folder + "/progressive-420.jpg.seed", 2, progressive) &&
      Write(folder + "/progressive-444.jpg.seed", 2, full) &&
      Write(folder + "/refinement-40-times.jpg.seed", 2,
            testing_support::RepeatJpegScan(progressive, testing_support::LastRefinementScan(progressive), 40)) &&
      Write(folder + "/dc-twice.jpg.seed", 2, testing_support::RepeatJpegScan(progressive, 0, 2)) &&
      Write(folder + "/grey-64-scans.jpg.seed", 2,
            EncodeJpeg({.Width = 16, .Height = 16, .Progressive = true, .Grey = true, .CoefficientsPerScan = 1}, Photo)) &&
      Write(folder + "/progressive-claiming-8192.jpg.seed", 2, Claiming(full, 8192)) &&
      Write(folder + "/rle8-runs-past-rows.bmp.seed", 0, LongRuns(16, 12));
  return written ? 0 : 1;
}
