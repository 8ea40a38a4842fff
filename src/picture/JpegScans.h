#pragma once
// The rule a JPEG's scans must keep before their data is decoded: each brings bits of
// coefficients that no scan before it brought, and there are no more of them than an encoder
// writes. A file that repeats a scan (libjpeg only warns) would cost a pass over every block
// each time.
#include <array>
#include <cstdint>

namespace platform::decoding {

// One scan as its header gives it: the components (indexes into the frame), the band of
// coefficients Ss..Se in zigzag order, and the bit positions Ah, Al of successive approximation.
struct JpegScan {
  std::array<int, 4> Components{};
  int ComponentCount = 0;
  int SpectralStart = 0;
  int SpectralEnd = 63;
  int HighBit = 0;
  int LowBit = 0;
};

class JpegScanRecord {
 public:
  // Frame components, up to libjpeg's 10; a sequential frame sends each component whole, once.
  JpegScanRecord(int components, bool progressive);

  // libjpeg's simple progression, what its tools and most programs write, has 2 + 4 n scans
  // for n components (6 grey, 10 colour, 18 CMYK); other encoders write fewer or about as
  // many. Six a component and six more leave room for them all (12, 24, 30) and bound the
  // passes over the blocks.
  static int MaxScans(int components) { return 6 * components + 6; }

  // Records the next scan; false when the file is to be refused.
  bool Admit(const JpegScan& scan);
  int Scans() const { return scans_; }

 private:
  static constexpr int MaxComponents = 10;
  static constexpr int Coefficients = 64;
  int components_;
  bool progressive_;
  int scans_ = 0;
  // The bit positions of each coefficient of each component that a scan has brought.
  std::array<std::array<std::uint16_t, Coefficients>, MaxComponents> delivered_{};
};

}  // namespace platform::decoding
