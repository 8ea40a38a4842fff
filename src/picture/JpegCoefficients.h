#pragma once
// The coefficient arrays of a multi-scan (progressive) JPEG, which libjpeg keeps for the whole
// picture until its last scan: here only the block rows that the kept part needs are stored,
// on zero pages that become resident as the scans reach them. The rows below share a scratch
// area that every scan writes over; a scan codes its blocks from the top, so the kept rows are
// exact whatever lands there.
#include <cstdio>  // jpeglib.h needs FILE
#include <jpeglib.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <vector>

namespace platform::decoding {

class JpegCoefficients {
 public:
  // Takes over the coefficient arrays of info, which must stay at this address; keptRows is
  // the height in pixels of the kept part, budget the most the arrays may take.
  JpegCoefficients(jpeg_decompress_struct& info, int keptRows, std::size_t budget);
  JpegCoefficients(const JpegCoefficients&) = delete;
  JpegCoefficients& operator=(const JpegCoefficients&) = delete;

  // Whether the scan being read is at a row that is only written over, not kept.
  bool ReadingScratch(const jpeg_decompress_struct& info) const;
  // Bytes set aside for kept rows (their pages become resident only once written).
  std::size_t Reserved() const { return reserved_; }

 private:
  struct Freer {
    void operator()(void* memory) const { std::free(memory); }
  };
  struct Array {
    JDIMENSION BlocksPerRow = 0;
    JDIMENSION Rows = 0;
    JDIMENSION MostRowsAtOnce = 0;
    std::unique_ptr<JBLOCK[], Freer> Kept;
    std::unique_ptr<JBLOCK[], Freer> Scratch;
    std::vector<JBLOCKROW> RowStarts;
  };

  static JpegCoefficients& Of(j_common_ptr info);
  static jvirt_barray_ptr Request(j_common_ptr info, int pool, boolean zeroed, JDIMENSION blocksPerRow, JDIMENSION rows,
                                  JDIMENSION mostRowsAtOnce);
  static void Realize(j_common_ptr info);
  static JBLOCKARRAY Access(j_common_ptr info, jvirt_barray_ptr array, JDIMENSION firstRow, JDIMENSION rows, boolean writable);
  void Lay(const jpeg_decompress_struct& info);

  int keptRows_;
  std::size_t budget_;
  std::size_t reserved_ = 0;
  JDIMENSION keptMcuRows_ = 0;
  void (*realizeOthers_)(j_common_ptr) = nullptr;
  std::vector<std::unique_ptr<Array>> arrays_;  // in the order libjpeg asks: one per component
};

}  // namespace platform::decoding
