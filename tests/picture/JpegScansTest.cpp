/*
 * Feeds lists of JPEG scans to a JpegScanRecord and checks how many it admits before its first
 * refusal. Small builders make the lists: Scan fills one scan header, and the others derive whole
 * progressions from it, with a scan repeated or a coefficient split off. Each list becomes a
 * ScanCase, which the one parameterized test replays in order against a fresh record, since what
 * is admitted depends on the scans admitted earlier. A separate test checks the bound on the
 * number of scans.
 */
#include <gtest/gtest.h>

#include <vector>

#include "picture/JpegScans.h"

namespace platform::decoding {
namespace {

JpegScan Scan(std::vector<int> components, int ss, int se, int ah, int al) {
  JpegScan scan;
  scan.ComponentCount = static_cast<int>(components.size());
  // Stops at the capacity of Components, while ComponentCount keeps the full size of the list.
  for (std::size_t i = 0; i < components.size() && i < scan.Components.size(); ++i) scan.Components[i] = components[i];
  scan.SpectralStart = ss;
  scan.SpectralEnd = se;
  scan.HighBit = ah;
  scan.LowBit = al;
  return scan;
}

// libjpeg's simple progression for three components, as its jcparam.c lists it.
std::vector<JpegScan> SimpleColourProgression() {
  return {Scan({0, 1, 2}, 0, 0, 0, 1), Scan({0}, 1, 5, 0, 2), Scan({2}, 1, 63, 0, 1), Scan({1}, 1, 63, 0, 1),
          Scan({0}, 6, 63, 0, 2),      Scan({0}, 1, 63, 2, 1), Scan({0, 1, 2}, 0, 0, 1, 0), Scan({2}, 1, 63, 1, 0),
          Scan({1}, 1, 63, 1, 0),      Scan({0}, 1, 63, 1, 0)};
}

struct ScanCase {
  const char* Name;
  int Components;
  bool Progressive;
  std::vector<JpegScan> Scans;
  int Admitted;  // scans admitted before the first refusal; all of them when none is refused
};

class JpegScanRule : public testing::TestWithParam<ScanCase> {};

TEST_P(JpegScanRule, AdmitsWhatAnEncoderWritesAndNothingTwice) {
  const ScanCase& c = GetParam();
  JpegScanRecord record(c.Components, c.Progressive);
  int admitted = 0;
  for (const JpegScan& scan : c.Scans) {
    // Scans after the first refusal are not offered, so the count is also the index of the refused
    // scan.
    if (!record.Admit(scan)) break;
    ++admitted;
  }
  EXPECT_EQ(admitted, c.Admitted);
}

std::vector<JpegScan> WithRepeat(std::vector<JpegScan> scans, std::size_t index, int extra) {
  // Copies go in just behind the original, so scans[index] stays the same scan through the loop
  // and the scans before it keep their places.
  for (int i = 0; i < extra; ++i) scans.insert(scans.begin() + static_cast<std::ptrdiff_t>(index) + 1, scans[index]);
  return scans;
}

// One AC coefficient a scan after the DC: 64 scans of one component, none repeating.
std::vector<JpegScan> OneCoefficientEach(int count) {
  std::vector<JpegScan> scans{Scan({0}, 0, 0, 0, 0)};
  for (int k = 1; k < count; ++k) scans.push_back(Scan({0}, k, k, 0, 0));
  return scans;
}

// The case names become test names, so they must be unique and hold just letters, digits and
// underscores. A repeated scan is refused at its first copy: repeating index 5 gives 6 admitted,
// indexes 0 to 5, whether one copy follows or 2999.
INSTANTIATE_TEST_SUITE_P(
    Scans, JpegScanRule,
    testing::Values(
        ScanCase{"simple_colour_progression", 3, true, SimpleColourProgression(), 10},
        ScanCase{"refinement_sent_twice", 3, true, WithRepeat(SimpleColourProgression(), 9, 1), 10},
        ScanCase{"refinement_sent_3000_times", 3, true, WithRepeat(SimpleColourProgression(), 5, 2999), 6},
        ScanCase{"first_scan_sent_twice", 3, true, WithRepeat(SimpleColourProgression(), 1, 1), 2},
        ScanCase{"dc_first_scan_twice", 3, true, WithRepeat(SimpleColourProgression(), 0, 1), 1},
        // A first scan of bits that a scan with a lower Al already brought.
        ScanCase{"first_scan_over_a_finer_one", 1, true, {Scan({0}, 0, 0, 0, 0), Scan({0}, 0, 0, 0, 1)}, 1},
        ScanCase{"overlapping_bands", 1, true, {Scan({0}, 0, 0, 0, 0), Scan({0}, 1, 10, 0, 0), Scan({0}, 10, 20, 0, 0)}, 2},
        ScanCase{"twelve_scans_of_one_component", 1, true, OneCoefficientEach(12), 12},
        ScanCase{"more_scans_than_an_encoder_writes", 1, true, OneCoefficientEach(64), 12},
        ScanCase{"component_outside_the_frame", 3, true, {Scan({3}, 0, 0, 0, 0)}, 0},
        ScanCase{"band_past_the_last_coefficient", 1, true, {Scan({0}, 0, 0, 0, 0), Scan({0}, 1, 64, 0, 0)}, 1},
        ScanCase{"sequential_components_one_by_one", 3, false,
                 {Scan({0}, 0, 63, 0, 0), Scan({1}, 0, 63, 0, 0), Scan({2}, 0, 63, 0, 0)}, 3},
        ScanCase{"sequential_component_twice", 3, false, {Scan({0}, 0, 63, 0, 0), Scan({1, 2}, 0, 63, 0, 0), Scan({1}, 0, 63, 0, 0)}, 2}),
    [](const testing::TestParamInfo<ScanCase>& param) { return std::string(param.param.Name); });

TEST(JpegScanRecord, BoundsScansByComponents) {
  // Over libjpeg's simple progression (2 + 4 n) for grey, colour and CMYK.
  for (int components : {1, 3, 4}) EXPECT_GE(JpegScanRecord::MaxScans(components), 2 + 4 * components) << components;
  // The floors above come to 6, 14 and 18 scans, so this exact value stands ten above the floor
  // for three components.
  EXPECT_EQ(JpegScanRecord::MaxScans(3), 24);
}

}  // namespace
}  // namespace platform::decoding
