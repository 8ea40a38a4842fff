#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace core {

// The character encodings that settings files come in. Every function takes any bytes: what
// cannot be decoded becomes U+FFFD, so a text always results.

// The code point of the UTF-8 sequence at text[at], advancing at past it; a malformed
// sequence gives U+FFFD and advances one byte.
std::uint32_t NextCodePoint(std::string_view text, std::size_t& at);
// Appends code point code as UTF-8.
void AppendUtf8(std::string& out, std::uint32_t code);
// Well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsUtf8(std::string_view bytes);
// UTF-16LE to UTF-8; an odd last byte is dropped and a lone surrogate becomes U+FFFD.
std::string Utf16LeToUtf8(std::string_view bytes);
// UTF-8 to UTF-16LE, without a byte order mark.
std::string Utf8ToUtf16Le(std::string_view text);
// Windows-1252 (the Western European ANSI code page) to UTF-8. Its five unassigned bytes
// become the C1 controls of the same value, as Windows converts them.
std::string Windows1252ToUtf8(std::string_view bytes);

}  // namespace core
