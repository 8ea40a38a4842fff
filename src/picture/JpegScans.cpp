#include "picture/JpegScans.h"

namespace platform::decoding {

namespace {

// Coefficient bits: 8-bit samples give at most 11 bits and the sign, libjpeg takes Al to 13.
constexpr int TopBit = 15;

}  // namespace

JpegScanRecord::JpegScanRecord(int components, bool progressive)
    : components_(components), progressive_(progressive) {}

bool JpegScanRecord::Admit(const JpegScan& scan) {
  if (++scans_ > MaxScans(components_)) return false;
  if (scan.ComponentCount < 1 || scan.ComponentCount > static_cast<int>(scan.Components.size())) return false;
  int first = 0, last = Coefficients - 1;
  std::uint16_t bits = 0xFFFF;  // a sequential scan brings every bit of every coefficient
  if (progressive_) {
    if (scan.SpectralStart < 0 || scan.SpectralEnd > last || scan.SpectralStart > scan.SpectralEnd) return false;
    if (scan.LowBit < 0 || scan.LowBit > TopBit || scan.HighBit < 0 || scan.HighBit > TopBit) return false;
    first = scan.SpectralStart;
    last = scan.SpectralEnd;
    // A first scan brings the bits from Al up, a refinement the one bit Al.
    bits = scan.HighBit == 0 ? static_cast<std::uint16_t>(0xFFFFu << scan.LowBit) : static_cast<std::uint16_t>(1u << scan.LowBit);
  }
  for (int i = 0; i < scan.ComponentCount; ++i) {
    const int component = scan.Components[static_cast<std::size_t>(i)];
    if (component < 0 || component >= components_ || component >= MaxComponents) return false;
    auto& delivered = delivered_[static_cast<std::size_t>(component)];
    for (int k = first; k <= last; ++k) {
      if ((delivered[static_cast<std::size_t>(k)] & bits) != 0) return false;
      delivered[static_cast<std::size_t>(k)] |= bits;
    }
  }
  return true;
}

}  // namespace platform::decoding
