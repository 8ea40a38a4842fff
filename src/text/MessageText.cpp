/*
 * Breaks text into lines for a message box, measuring only through the width function it is
 * handed. The text is cut at its newlines, each paragraph is filled word by word, and a word too
 * wide for a line is cut into pieces.
 */
#include "text/MessageText.h"

#include <algorithm>

#include "core/TextEncoding.h"

namespace platform {

namespace {

// The length of the UTF-8 sequence that starts at text[at]; a malformed one counts as a byte.
std::size_t CharacterLength(std::string_view text, std::size_t at) {
  std::size_t next = at;
  core::NextCodePoint(text, next);
  return next - at;
}

// The longest start of word (at least one character) that fits maxWidth, cut after a '/' when
// one fits.
std::size_t FittingPart(std::string_view word, int maxWidth, const std::function<int(std::string_view)>& width) {
  // The first character is taken unmeasured, so the caller's loop always moves on even when
  // nothing fits. With one unit per character and a limit of 7, "/usr/share" gives "/usr/".
  std::size_t fits = CharacterLength(word, 0);
  std::size_t afterSlash = 0;
  for (std::size_t at = fits; at < word.size();) {
    const std::size_t next = at + CharacterLength(word, at);
    if (width(word.substr(0, next)) > maxWidth) break;
    if (word[at] == '/') afterSlash = next;
    fits = next;
    at = next;
  }
  return afterSlash > 0 ? afterSlash : fits;
}

void WrapParagraph(std::string_view paragraph, int maxWidth, const std::function<int(std::string_view)>& width,
                   std::vector<std::string>& lines) {
  const std::size_t first = lines.size();
  std::string line;
  std::size_t at = 0;
  while (at < paragraph.size()) {
    const std::size_t spaceEnd = paragraph.find_first_not_of(' ', at);
    if (spaceEnd == std::string_view::npos) break;
    const std::string_view spaces = paragraph.substr(at, spaceEnd - at);
    std::size_t wordEnd = paragraph.find(' ', spaceEnd);
    if (wordEnd == std::string_view::npos) wordEnd = paragraph.size();
    std::string_view word = paragraph.substr(spaceEnd, wordEnd - spaceEnd);
    at = wordEnd;

    std::string joined = line + std::string(spaces) + std::string(word);
    if (width(joined) <= maxWidth) {
      line = std::move(joined);
      continue;
    }
    // With one unit per character and a limit of 5, "ab cd ef" fills "ab cd", then "ef" starts a
    // new line and the spaces before it are dropped.
    if (!line.empty()) {
      lines.push_back(line);
      line.clear();
    }
    // The word on lines of its own while it does not fit one.
    while (width(word) > maxWidth) {
      const std::size_t part = FittingPart(word, maxWidth, width);
      lines.emplace_back(word.substr(0, part));
      word.remove_prefix(part);
    }
    line = std::string(word);
  }
  // A paragraph that is empty or only spaces still gives one empty line.
  if (!line.empty() || lines.size() == first) lines.push_back(line);
}

}  // namespace

// Multiplies first, since 2 / 3 alone is 0 in whole numbers: 1000 gives 666.
int MessageBoxMaxWidth(int screenWidth) { return screenWidth * 2 / 3; }

std::vector<std::string> WrapMessage(std::string_view text, int maxWidth,
                                     const std::function<int(std::string_view)>& width) {
  std::vector<std::string> lines;
  maxWidth = std::max(maxWidth, 1);
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\n', start);
    WrapParagraph(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start), maxWidth,
                  width, lines);
    if (end == std::string_view::npos) break;
    // A newline at the end leaves an empty last paragraph, so "a\n" gives "a" and an empty line.
    start = end + 1;
  }
  return lines;
}

}  // namespace platform
