/*
 * Converts between UTF-8, UTF-16LE and Windows-1252 by way of code points. NextCodePoint is the
 * single UTF-8 decoder, used both to check bytes in IsUtf8 and to feed Utf8ToUtf16Le, while
 * AppendUtf8 is the single encoder behind both conversions to UTF-8. Nothing here throws on
 * malformed input, and no state is kept between calls.
 */
#include "core/TextEncoding.h"

#include <cstdint>

namespace core {

// code is not checked, so callers pass no surrogate and nothing past U+10FFFF. For 0x20AC the
// three-byte branch gives E2 82 AC.
void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

namespace {

constexpr std::uint32_t Replacement = 0xFFFD;

// Low byte first; unit must fit in 16 bits.
void AppendUnit(std::string& out, std::uint32_t unit) {
  out += static_cast<char>(unit & 0xFF);
  out += static_cast<char>(unit >> 8);
}

// Windows-1252 bytes 0x80 to 0x9F; the others are the code point of the same value.
constexpr std::uint16_t High1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

std::uint32_t NextCodePoint(std::string_view text, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(text[i])); };
  const std::uint32_t lead = byte(at);
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  std::size_t length = 0;
  std::uint32_t code = 0;
  std::uint32_t least = 0;
  // C0 and C1 could only start overlong forms, and F5 upwards would pass U+10FFFF. Those and stray
  // continuation bytes leave length at 0.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07, least = 0x10000;
  }
  if (length == 0 || at + length > text.size()) {
    ++at;
    return Replacement;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const std::uint32_t next = byte(at + i);
    if ((next & 0xC0) != 0x80) {
      // Only the lead byte is passed over, so the byte that broke the sequence is read again as a
      // possible start of its own.
      ++at;
      return Replacement;
    }
    code = code << 6 | (next & 0x3F);
  }
  // least catches overlong forms: E0 9F BF decodes to 0x7FF, below the 0x800 that three bytes must
  // reach.
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) {
    ++at;
    return Replacement;
  }
  at += length;
  return code;
}

bool IsUtf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t before = at;
    // A genuine U+FFFD in the text (EF BF BD) also returns Replacement but advances three bytes;
    // an advance of one marks malformed input.
    if (NextCodePoint(bytes, at) == Replacement && at == before + 1 &&
        static_cast<unsigned char>(bytes[before]) >= 0x80) {
      return false;
    }
  }
  return true;
}

std::string Utf16LeToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() / 2);
  const std::size_t units = bytes.size() / 2;
  auto unitAt = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[2 * i])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[2 * i + 1])) << 8;
  };
  for (std::size_t i = 0; i < units; ++i) {
    const std::uint32_t unit = unitAt(i);
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units) {
      const std::uint32_t low = unitAt(i + 1);
      if (low >= 0xDC00 && low < 0xE000) {
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600; the extra ++i skips the low half
        // just used.
        AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    AppendUtf8(out, unit >= 0xD800 && unit < 0xE000 ? Replacement : unit);
  }
  return out;
}

std::string Utf8ToUtf16Le(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (std::size_t at = 0; at < text.size();) {
    const std::uint32_t code = NextCodePoint(text, at);
    if (code < 0x10000) {
      AppendUnit(out, code);
    } else {
      // Splits the 20 bits above 0x10000 in two: 0x1F600 leaves 0xF600, giving D83D and then DE00.
      AppendUnit(out, 0xD800 + ((code - 0x10000) >> 10));
      AppendUnit(out, 0xDC00 + ((code - 0x10000) & 0x3FF));
    }
  }
  return out;
}

std::string Windows1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    // 0x80 takes entry 0 of the table, 0x20AC, while 0xE9 lies outside it and stays U+00E9.
    AppendUtf8(out, byte >= 0x80 && byte < 0xA0 ? High1252[byte - 0x80] : byte);
  }
  return out;
}

}  // namespace core
