/*
 * Puts its own functions in place of libjpeg's virtual block array handling, so that only the top
 * block rows of each component are really stored. Request notes the size of each array, Realize
 * has Lay allocate them all, and Access then hands out pointers from a row table in which rows
 * below the kept part share a few scratch rows. The callbacks find their object through
 * client_data, and failures leave through libjpeg's error_exit.
 */
#include "picture/JpegCoefficients.h"

#include <jerror.h>

#include <algorithm>
#include <new>

namespace platform::decoding {

namespace {

// Rows of MCUs kept below the last kept pixel row: the upsampling of the output reads one
// more, libjpeg's block smoothing two more.
constexpr JDIMENSION MarginMcuRows = 3;

[[noreturn]] void Fail(j_common_ptr info, int code) {
  info->err->msg_code = code;
  info->err->error_exit(info);
  std::abort();  // error_exit never returns
}

// Asks for at least one block, so that null means failure even when no scratch rows are needed.
JBLOCK* ZeroedBlocks(std::size_t count) {
  return static_cast<JBLOCK*>(std::calloc(std::max<std::size_t>(count, 1), sizeof(JBLOCK)));
}

}  // namespace

JpegCoefficients::JpegCoefficients(jpeg_decompress_struct& info, int keptRows, std::size_t budget)
    : keptRows_(keptRows), budget_(budget) {
  info.client_data = this;
  // Saved before the replacement below, because Realize still needs it for the arrays that are not
  // coefficients.
  realizeOthers_ = info.mem->realize_virt_arrays;
  info.mem->request_virt_barray = Request;
  info.mem->realize_virt_arrays = Realize;
  info.mem->access_virt_barray = Access;
}

JpegCoefficients& JpegCoefficients::Of(j_common_ptr info) { return *static_cast<JpegCoefficients*>(info->client_data); }

bool JpegCoefficients::ReadingScratch(const jpeg_decompress_struct& info) const {
  return !arrays_.empty() && info.input_iMCU_row >= keptMcuRows_;
}

jvirt_barray_ptr JpegCoefficients::Request(j_common_ptr info, int, boolean, JDIMENSION blocksPerRow, JDIMENSION rows,
                                           JDIMENSION mostRowsAtOnce) {
  JpegCoefficients& self = Of(info);
  // A nonzero mostRowsAtOnce also keeps the modulo in Lay from dividing by zero.
  if (blocksPerRow == 0 || rows == 0 || mostRowsAtOnce == 0) Fail(info, JERR_BAD_VIRTUAL_ACCESS);
  // The callers are libjpeg's C code, so an exception is turned into a libjpeg error here instead
  // of passing through it.
  try {
    auto array = std::make_unique<Array>();
    array->BlocksPerRow = blocksPerRow;
    array->Rows = rows;
    array->MostRowsAtOnce = mostRowsAtOnce;
    self.arrays_.push_back(std::move(array));
  } catch (const std::bad_alloc&) {
    Fail(info, JERR_OUT_OF_MEMORY);
  }
  // Only this store's own access ever reads the handle.
  return reinterpret_cast<jvirt_barray_ptr>(self.arrays_.back().get());
}

void JpegCoefficients::Realize(j_common_ptr info) {
  JpegCoefficients& self = Of(info);
  self.realizeOthers_(info);
  if (self.arrays_.empty()) return;
  if (!info->is_decompressor) Fail(info, JERR_BAD_VIRTUAL_ACCESS);
  try {
    self.Lay(*reinterpret_cast<j_decompress_ptr>(info));
  } catch (const std::bad_alloc&) {
    Fail(info, JERR_OUT_OF_MEMORY);
  }
  // Lay returns without allocating when the budget is exceeded; this turns that into an error
  // before any access.
  if (self.reserved_ > self.budget_) Fail(info, JERR_OUT_OF_MEMORY);
}

void JpegCoefficients::Lay(const jpeg_decompress_struct& info) {
  // libjpeg asks for one array per component, in the frame's order.
  if (arrays_.size() != static_cast<std::size_t>(info.num_components)) throw std::bad_alloc();
  const JDIMENSION mcuHeight = static_cast<JDIMENSION>(info.max_v_samp_factor) * DCTSIZE;
  // Rounds up to whole MCU rows, then adds the margin: 100 kept rows with a sampling factor of 2
  // give (100 + 15) / 16 = 7, plus 3 makes 10.
  keptMcuRows_ = (static_cast<JDIMENSION>(keptRows_) + mcuHeight - 1) / mcuHeight + MarginMcuRows;
  std::size_t total = 0;
  for (std::size_t i = 0; i < arrays_.size(); ++i) {
    const Array& array = *arrays_[i];
    total += std::min<std::size_t>(array.Rows, std::size_t{keptMcuRows_} * info.comp_info[i].v_samp_factor) *
             array.BlocksPerRow * sizeof(JBLOCK);
  }
  // Counts the kept rows alone; the scratch rows are not charged to the budget.
  reserved_ = total;
  if (reserved_ > budget_) return;
  for (std::size_t i = 0; i < arrays_.size(); ++i) {
    Array& array = *arrays_[i];
    const JDIMENSION kept =
        std::min<JDIMENSION>(array.Rows, keptMcuRows_ * static_cast<JDIMENSION>(info.comp_info[i].v_samp_factor));
    array.Kept.reset(ZeroedBlocks(std::size_t{kept} * array.BlocksPerRow));
    // Rows that one access spans land on distinct scratch rows.
    const JDIMENSION scratchRows = std::min(array.MostRowsAtOnce, array.Rows - kept);
    array.Scratch.reset(ZeroedBlocks(std::size_t{scratchRows} * array.BlocksPerRow));
    if (!array.Kept || !array.Scratch) throw std::bad_alloc();
    array.RowStarts.resize(array.Rows);
    // With 20 kept rows and 2 scratch rows, rows 20, 21 and 22 use scratch rows 0, 1 and 0. The
    // modulo is reached only when rows lie past the kept ones, so scratchRows is at least 1 there.
    for (JDIMENSION row = 0; row < array.Rows; ++row)
      array.RowStarts[row] = row < kept ? array.Kept.get() + std::size_t{row} * array.BlocksPerRow
                                        : array.Scratch.get() + std::size_t{(row - kept) % scratchRows} * array.BlocksPerRow;
  }
}

JBLOCKARRAY JpegCoefficients::Access(j_common_ptr info, jvirt_barray_ptr handle, JDIMENSION firstRow, JDIMENSION rows,
                                     boolean) {
  auto* array = reinterpret_cast<Array*>(handle);
  // An empty row table means the array was not laid out yet. firstRow is compared with Rows first,
  // because the unsigned subtraction after it would otherwise wrap round.
  if (array == nullptr || array->RowStarts.empty() || rows > array->MostRowsAtOnce || firstRow > array->Rows ||
      rows > array->Rows - firstRow)
    Fail(info, JERR_BAD_VIRTUAL_ACCESS);
  return array->RowStarts.data() + firstRow;
}

}  // namespace platform::decoding
