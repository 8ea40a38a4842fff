// The glyph process: the glyphs it sends are the ones this process would render itself, and a
// child that fails, hangs or answers nonsense costs the caller a message and at most the time
// limit, and is not asked again.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "text/FontRenderer.h"
#include "text/GlyphProcess.h"
#include "text/GlyphRaster.h"

namespace platform {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// For tests that replace the child's work. The replacement outlives the test body, so TearDown
// takes it out again, also when an assertion ends the test early.
class GlyphChildSeam : public testing::Test {
 protected:
  void TearDown() override { SetGlyphChildForTesting({}, 0ms); }
};

struct SameGlyphsCase {
  const char* Name;
  Font Asked;
  std::u32string Codes;
};

class GlyphProcessSameGlyphsTest : public testing::TestWithParam<SameGlyphsCase> {};

// Renders the same text twice, through the child and in this process, and compares the results
// glyph by glyph. The child's outcome is asserted first, so that a failure prints its reason
// instead of a list of differing glyphs.
TEST_P(GlyphProcessSameGlyphsTest, TheChildSendsTheGlyphsThisProcessRenders) {
  const SameGlyphsCase& c = GetParam();
  const GlyphAnswer answer = RasterizeInChild(c.Asked, c.Codes);
  ASSERT_EQ(answer.Outcome, GlyphAnswer::Kind::Glyphs) << answer.Failure;
  const std::optional<FaceGlyphs> here = RasterizeHere(c.Asked, c.Codes);
  ASSERT_TRUE(here);
  EXPECT_EQ(answer.Face.Ascent, here->Ascent);
  EXPECT_EQ(answer.Face.Descent, here->Descent);
  // Fatal on a mismatch, because the loop below indexes the answer by character position.
  ASSERT_EQ(answer.Face.Glyphs.size(), c.Codes.size());
  // Two equally blank renderings would compare equal, so at least one glyph must have pixels.
  // Blank glyphs as such are fine: the time texts contain a space.
  std::size_t inked = 0;
  for (std::size_t i = 0; i < c.Codes.size(); ++i) {
    EXPECT_EQ(answer.Face.Glyphs[i], here->Glyphs[i]) << "character " << i;
    inked += answer.Face.Glyphs[i].Coverage.empty() ? 0 : 1;
  }
  EXPECT_GT(inked, 0u) << "no glyph has any pixels";
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, GlyphProcessSameGlyphsTest,
    testing::Values(
        // The strip's time in its font, at scale 1 and 3.
        SameGlyphsCase{"StripTime", Font{SansFont, 8, 0, core::clBlack, false}, U"10:59:59 AM"},
        SameGlyphsCase{"StripTimeAtScale3", Font{SansFont, 8, 33, core::clBlack, false}, U"12:00:00 PM"},
        // The label's face name, which no font has, at a lamp size of 255.
        SameGlyphsCase{"LabelOfTheLargestLamp", Font{"Unknown", 85, 0, core::clBlack, false}, U"PM"},
        SameGlyphsCase{"BoldSerif", Font{SerifFont, 10, 13, core::clBlack, true}, U"Zeit 09:05"},
        // Characters a Latin face lacks come as it renders them (its own missing-glyph shape).
        SameGlyphsCase{"CharactersTheFaceLacks", Font{SansFont, 9, 0, core::clBlack, false}, U"a\u65E5\u672C\U0001F600"}),
    [](const testing::TestParamInfo<SameGlyphsCase>& param) { return std::string(param.param.Name); });

// What a failing child does, and what its caller is told.
struct FailureCase {
  // Name becomes part of the test's name, Work runs in the child in place of rendering, and Told
  // must equal the answer's Failure text exactly.
  const char* Name;
  GlyphChildWork Work;
  const char* Told;
};

class GlyphProcessFailureTest : public testing::TestWithParam<FailureCase> {
 protected:
  void TearDown() override { SetGlyphChildForTesting({}, 0ms); }
};

// Short enough to keep the hanging cases quick. The expected messages spell it out as "400 ms", so
// both have to change together.
constexpr auto Limit = 400ms;

// Each case asks for the characters "12". The 1500 ms on top of the limit leave room for starting
// and ending a process on a busy machine; the bound of 1900 ms is still far below the 30 s a
// hanging child sleeps, so waiting for the child to finish would fail the test.
TEST_P(GlyphProcessFailureTest, TheCallerIsToldWhyWithinTheTimeLimit) {
  const FailureCase& c = GetParam();
  SetGlyphChildForTesting(c.Work, Limit);
  const auto start = Clock::now();
  const GlyphAnswer answer = RasterizeInChild(Font{}, U"12");
  EXPECT_LT(Clock::now() - start, Limit + 1500ms);
  EXPECT_EQ(answer.Outcome, GlyphAnswer::Kind::Failed);
  EXPECT_EQ(answer.Failure, c.Told);
}

// One write without a retry: a short write counts as a failure, which the children below turn into
// exit status 1.
bool Send(int fd, const std::string& bytes) { return write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()); }

// A small, well-formed face whose glyphs differ only in their code. Each has 2 x 2 pixels, hence
// four coverage values. The children use it to send answers that are valid in form, whole or cut
// off.
FaceGlyphs TwoGlyphs(char32_t first, char32_t second) {
  FaceGlyphs face{10, 3, {}};
  for (char32_t code : {first, second}) {
    Glyph glyph;
    glyph.Code = code;
    glyph.Loaded = true;
    glyph.Advance = 6;
    glyph.Width = 2;
    glyph.Rows = 2;
    glyph.Coverage = {0, 255, 128, 7};
    face.Glyphs.push_back(glyph);
  }
  return face;
}

// The cases differ in how the child ends (status 0, another status, a signal, not at all) and in
// what it has sent by then: nothing, half an answer, or a complete but wrong one. The message has
// to tell these apart.
INSTANTIATE_TEST_SUITE_P(
    Children, GlyphProcessFailureTest,
    testing::Values(
        FailureCase{"ExitsSilently", [](int, const Font&, const std::u32string&) { return 0; }, "ended without an answer"},
        FailureCase{"FailsSilently", [](int, const Font&, const std::u32string&) { return 3; },
                    "ended with status 3 without an answer"},
        FailureCase{"Crashes",
                    [](int, const Font&, const std::u32string&) {
                      std::raise(SIGABRT);
                      return 0;
                    },
                    "was ended by signal 6 (Aborted) without an answer"},
        FailureCase{"HangsBeforeAnswering",
                    [](int, const Font&, const std::u32string&) {
                      // Far longer than the limit, so that the caller's time limit is what ends
                      // the wait.
                      std::this_thread::sleep_for(30s);
                      return 0;
                    },
                    "did not answer within 400 ms"},
        FailureCase{"HangsAfterHalfAnAnswer",
                    [](int fd, const Font&, const std::u32string&) {
                      // The first half of a valid answer arrives at once and the rest does not.
                      // The limit must therefore hold for the whole answer, not just until the
                      // first bytes.
                      const std::string whole = EncodeGlyphAnswer(TwoGlyphs(U'1', U'2'));
                      Send(fd, whole.substr(0, whole.size() / 2));
                      std::this_thread::sleep_for(30s);
                      return 0;
                    },
                    "did not answer within 400 ms"},
        FailureCase{"DiesAfterHalfAnAnswer",
                    [](int fd, const Font&, const std::u32string&) {
                      const std::string whole = EncodeGlyphAnswer(TwoGlyphs(U'1', U'2'));
                      Send(fd, whole.substr(0, whole.size() / 2));
                      // The same half answer, but now the child is gone. The bytes already
                      // received change the message from "without an answer" to "before its answer
                      // was whole".
                      std::raise(SIGKILL);
                      return 0;
                    },
                    "was ended by signal 9 (Killed) before its answer was whole"},
        FailureCase{"AnswersOtherCharacters",
                    [](int fd, const Font&, const std::u32string&) {
                      // Well formed, but for "13" where "12" was asked: the characters in the
                      // answer have to be compared with the request.
                      return Send(fd, EncodeGlyphAnswer(TwoGlyphs(U'1', U'3'))) ? 0 : 1;
                    },
                    "sent an answer that could not be read"},
        FailureCase{"SendsNonsense",
                    [](int fd, const Font&, const std::u32string&) { return Send(fd, "Fontconfig warning") ? 0 : 1; },
                    "sent an answer that could not be read"}),
    [](const testing::TestParamInfo<FailureCase>& param) { return std::string(param.param.Name); });

// The pipe is opened without close-on-exec and stays open while the child runs, so the child would
// see its two descriptors if they were passed on. The child counts what it holds and reports
// through its exit status.
TEST_F(GlyphChildSeam, TheChildHoldsNoFileOfItsParentButItsSocket) {
  int parentFiles[2];
  ASSERT_EQ(pipe(parentFiles), 0);
  // Exits 0 when it has only the standard three and the answer socket.
  SetGlyphChildForTesting(
      [](int fd, const Font&, const std::u32string&) {
        DIR* folder = opendir("/proc/self/fd");
        if (folder == nullptr) return 2;
        const int own = dirfd(folder);
        int others = 0;
        while (const dirent* entry = readdir(folder)) {
          const int number = std::atoi(entry->d_name);
          // Leaves out "." and "..", the standard three, the answer socket, and the descriptor
          // that opendir itself needs for this listing.
          if (entry->d_name[0] != '.' && number > 2 && number != fd && number != own) ++others;
        }
        closedir(folder);
        return others == 0 ? 0 : 9;
      },
      2000ms);
  const GlyphAnswer answer = RasterizeInChild(Font{}, U"1");
  // This text stands for exit status 0, the good result. Status 9 (other files found) or 2 (no
  // listing) would appear in the message as "ended with status 9" or "ended with status 2".
  EXPECT_EQ(answer.Failure, "ended without an answer");
  close(parentFiles[0]);
  close(parentFiles[1]);
}

// Unlike a child that merely fails, one that hangs stops text for every font: the first call waits
// out the limit, and later calls return an empty extent without starting a child.
TEST_F(GlyphChildSeam, AfterAHangTheTextIsMeasuredAsNothingWithOneMessageAndNoChildIsAskedAgain) {
  SetGlyphChildForTesting(
      [](int, const Font&, const std::u32string&) {
        std::this_thread::sleep_for(30s);
        return 0;
      },
      Limit);
  const Font hanging{"a font whose glyph process hangs", 11, 0, core::clBlack, false};
  // A font that has not hung itself, to show that the stop is not tied to the font that did.
  const Font another{SerifFont, 20, 0, core::clBlack, true};
  testing::internal::CaptureStderr();
  const auto start = Clock::now();
  const TextExtent first = MeasureText(hanging, "10:59");
  const auto waited = Clock::now() - start;
  const TextExtent again = MeasureText(hanging, "11:00 PM");
  const TextExtent other = MeasureText(another, "PM");
  // Time of the two later calls alone. A further hanging child would cost at least the 400 ms
  // limit, well over the 100 ms allowed.
  const auto afterwards = Clock::now() - start - waited;
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_EQ(first.Width, 0);
  EXPECT_EQ(first.Height, 0);
  EXPECT_EQ(again.Width, 0);
  EXPECT_EQ(other.Height, 0);
  // Shows that the first call did wait for a child and was not refused beforehand.
  EXPECT_GE(waited, Limit);
  EXPECT_LT(afterwards, 100ms) << "a glyph process was started again";
  EXPECT_NE(told.find("the text in the font \"a font whose glyph process hangs\" at 15 pixels is left out: its glyph "
                      "process did not answer within 400 ms; no more text is drawn until the program starts again\n"),
            std::string::npos)
      << told;
  // The second search starts one character after the first hit, so it finds something only if the
  // message was printed twice.
  EXPECT_EQ(told.find("left out", told.find("left out") + 1), std::string::npos) << "told twice: " << told;
}

// A failure without a hang is remembered for that font alone. The second text in "broken" differs
// from the first, yet gives no width and no second message.
TEST_F(GlyphChildSeam, AFontWhoseChildFailedIsMeasuredAsNothingAndOtherFontsStillCome) {
  SetGlyphChildForTesting([](int, const Font& font, const std::u32string&) { return font.Name == "broken" ? 4 : 0; },
                          2000ms);
  testing::internal::CaptureStderr();
  const TextExtent broken = MeasureText(Font{"broken", 12, 0, core::clBlack, false}, "12");
  const TextExtent brokenAgain = MeasureText(Font{"broken", 12, 0, core::clBlack, false}, "12 PM");
  // The replacement sends no glyphs for any font, so the real work has to be back before another
  // font can be measured.
  SetGlyphChildForTesting({}, 0ms);
  const TextExtent other = MeasureText(Font{SansFont, 12, 0, core::clBlack, false}, "12");
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_EQ(broken.Width, 0);
  EXPECT_EQ(brokenAgain.Width, 0);
  EXPECT_GT(other.Width, 0);
  EXPECT_NE(told.find("\"broken\" at 16 pixels is left out: its glyph process ended with status 4 without an answer\n"),
            std::string::npos)
      << told;
  EXPECT_EQ(told.find("left out", told.find("left out") + 1), std::string::npos) << "told twice: " << told;
}

// Asks the real child six times, at once and after pauses of up to 1300 ms, so that requests meet
// it both busy and after idle time. Each answer must equal the local rendering.
TEST(GlyphProcessBurst, FontsAskedInABurstAndAfterTheChildsWaitAllCome) {
  const std::u32string codes = U"PM";
  for (const auto pause : {0ms, 0ms, 600ms, 900ms, 1300ms, 0ms}) {
    std::this_thread::sleep_for(pause);
    // Bold after 900 and 1300 ms, regular otherwise: the font changes after a long pause and
    // changes back for the last request, which follows at once.
    const Font font{SansFont, 8, 0, core::clBlack, pause > 600ms};
    const GlyphAnswer answer = RasterizeInChild(font, codes);
    EXPECT_EQ(answer.Outcome, GlyphAnswer::Kind::Glyphs) << "after " << pause.count() << " ms: " << answer.Failure;
    // The right side is an optional, and an empty one equals no face, so a failed local rendering
    // fails here too.
    EXPECT_EQ(answer.Face, RasterizeHere(font, codes)) << "after " << pause.count() << " ms";
  }
}

// Decoding gives two nested optionals. The outer one is empty when the bytes cannot be read; the
// inner one is empty when they read well but carry no face.
TEST(GlyphAnswerEncoding, AnAnswerReadsBackAsItWasWrittenAndNoShorterPartReads) {
  const FaceGlyphs face = TwoGlyphs(U'P', U'M');
  const std::string bytes = EncodeGlyphAnswer(face);
  EXPECT_EQ(DecodeGlyphAnswer(bytes, U"PM"), std::optional<std::optional<FaceGlyphs>>(face));
  EXPECT_EQ(DecodeGlyphAnswer(EncodeGlyphAnswer(std::nullopt), U"PM"),
            std::optional<std::optional<FaceGlyphs>>(std::optional<FaceGlyphs>{}));
  // Every cut is tried, from no bytes to all but the last, since a caller reading from a socket
  // may hold any such part. One byte too many is refused as well.
  for (std::size_t size = 0; size < bytes.size(); ++size)
    EXPECT_FALSE(DecodeGlyphAnswer(bytes.substr(0, size), U"PM")) << size << " bytes";
  EXPECT_FALSE(DecodeGlyphAnswer(bytes + "x", U"PM"));
}

}  // namespace
}  // namespace platform
