/*
 * Finds another font family for a text when the face matched for the requested one lacks some of
 * its characters. FallbackFamily answers ASCII texts and remembered questions at once; otherwise
 * it has fontconfig match a face, lists the characters that face lacks and searches fontconfig's
 * ranked fonts for the family with most of them. Answers, the empty ones included, are kept in a
 * list of bounded length.
 */
#include "text/FontFallback.h"

#include <algorithm>
#include <vector>

#include "core/TextEncoding.h"
#include "text/FontPattern.h"

namespace platform {

namespace {

struct Answer {
  std::string Family;
  bool Bold = false;
  std::string Text;
  std::string Fallback;
};

std::size_t Covered(FcPattern* font, const std::u32string& characters) {
  FcCharSet* set = nullptr;
  // The set belongs to the pattern, so it is not destroyed here.
  if (FcPatternGetCharSet(font, FC_CHARSET, 0, &set) != FcResultMatch || set == nullptr) return 0;
  return static_cast<std::size_t>(std::count_if(characters.begin(), characters.end(), [set](char32_t c) {
    return FcCharSetHasChar(set, static_cast<FcChar32>(c)) == FcTrue;
  }));
}

std::string FamilyOf(FcPattern* font) {
  FcChar8* name = nullptr;
  if (FcPatternGetString(font, FC_FAMILY, 0, &name) != FcResultMatch || name == nullptr) return {};
  return reinterpret_cast<const char*>(name);
}

// The characters of text that the matched face lacks, each once; control characters aside.
std::u32string MissingIn(FcPattern* matched, const std::string& text) {
  FcCharSet* set = nullptr;
  // A face that tells no character set counts as lacking nothing, so no fallback is sought.
  if (FcPatternGetCharSet(matched, FC_CHARSET, 0, &set) != FcResultMatch || set == nullptr) return {};
  std::u32string missing;
  for (std::size_t at = 0; at < text.size();) {
    const auto c = static_cast<char32_t>(core::NextCodePoint(text, at));
    if (c < 0x20 || c == 0x7F) continue;
    if (FcCharSetHasChar(set, static_cast<FcChar32>(c)) != FcTrue && missing.find(c) == std::u32string::npos)
      missing += c;
  }
  std::sort(missing.begin(), missing.end());
  return missing;
}

std::string FamilyHaving(FcPattern* pattern, const std::u32string& missing) {
  FcResult result = FcResultNoMatch;
  // Untrimmed: trimming drops a font whose characters earlier ones have between them, such as one
  // with both x and y after one with x and one with y.
  FcFontSet* fonts = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
  if (fonts == nullptr) return {};
  std::string best;
  std::size_t bestCovered = 0;
  for (int i = 0; i < fonts->nfont && bestCovered < missing.size(); ++i) {
    const std::size_t covered = Covered(fonts->fonts[i], missing);
    // Only a strictly better cover replaces the best, so the higher rank wins a tie: covers of 1,
    // 2, 2 and 3 out of 3 pick the second font, then the fourth, and end the loop.
    if (covered > bestCovered) {
      std::string family = FamilyOf(fonts->fonts[i]);
      if (family.empty()) continue;
      best = std::move(family);
      bestCovered = covered;
    }
  }
  FcFontSetDestroy(fonts);
  return best;
}

}  // namespace

FcPattern* FontPattern(const std::string& family, bool bold) {
  FcPattern* pattern = FcPatternCreate();
  if (pattern == nullptr) return nullptr;
  if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  return pattern;
}

std::string FallbackFamily(const std::string& family, bool bold, const std::string& text) {
  // Plain ASCII is in every dialog face.
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return {};
  // A dialog shows a few texts, redrawn often: each is looked up once.
  static std::vector<Answer> answers;
  for (const Answer& answer : answers)
    if (answer.Bold == bold && answer.Family == family && answer.Text == text) return answer.Fallback;
  std::string fallback;
  if (FcInit() == FcTrue) {
    if (FcPattern* pattern = FontPattern(family, bold)) {
      FcResult result = FcResultNoMatch;
      if (FcPattern* matched = FcFontMatch(nullptr, pattern, &result)) {
        const std::u32string missing = MissingIn(matched, text);
        FcPatternDestroy(matched);
        // The sort needs the substituted pattern again, so it outlives the match.
        if (!missing.empty()) fallback = FamilyHaving(pattern, missing);
      }
      FcPatternDestroy(pattern);
    }
  }
  constexpr std::size_t MaxAnswers = 32;
  // The oldest answer goes; a hit does not renew an answer's place.
  if (answers.size() == MaxAnswers) answers.erase(answers.begin());
  answers.push_back(Answer{family, bold, text, fallback});
  return fallback;
}

}  // namespace platform
