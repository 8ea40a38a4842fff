#pragma once
// Glyphs rendered away from the clock: a child process of this one loads fontconfig and
// FreeType, renders the characters asked for and sends their coverage back over a socket; it
// waits a second for another request (the fonts of a start-up or of a dialog come in a burst)
// and ends, so their configuration, caches and code pages never weigh on the clock's memory. A
// font fault (a hanging configuration, a broken font file) ends the child, not the clock.
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "text/Font.h"
#include "text/GlyphRaster.h"

namespace platform {

struct GlyphAnswer {
  // Stopped: no child was started, as an earlier one hung (a font configuration that blocks, a
  // cache rebuilt for longer than the limit), which every later one would too.
  enum class Kind { Glyphs, NoFace, Failed, Stopped };
  Kind Outcome = Kind::Failed;
  FaceGlyphs Face;      // Glyphs: one for each code asked, in the order asked
  std::string Failure;  // Failed: what went wrong, in words ("did not answer within 5 s")
  bool TimedOut = false;  // Failed by saying nothing in time: no child is started after it
};

// The glyphs of codes in the face fontconfig matches for font. The child holds no file of this
// process but the socket it answers on (never its display connection), is killed if this
// process ends, and is waited for at most the time limit, after which it is killed and none is
// started again. A child that ended its wait is reaped at the next request.
GlyphAnswer RasterizeInChild(const Font& font, const std::u32string& codes);

// Lets the kept child go once the time it waits for another request is over, so that no ended
// child is left unreaped; the event loop calls it before it sleeps.
void EndIdleGlyphProcess();

// The bytes a child sends for a face (or for no face), and their reading; for tests too.
std::string EncodeGlyphAnswer(const std::optional<FaceGlyphs>& face);
// Nothing when the bytes are not a whole answer with exactly the codes asked.
std::optional<std::optional<FaceGlyphs>> DecodeGlyphAnswer(const std::string& bytes, const std::u32string& codes);

// For tests: what the child does instead of rendering, for the one request it reads (it writes
// its answer to fd and returns its exit status), and the time limit; children are started again after a hang. An empty work
// restores the rendering, and limit 0 the usual limit.
using GlyphChildWork = std::function<int(int fd, const Font& font, const std::u32string& codes)>;
void SetGlyphChildForTesting(GlyphChildWork work, std::chrono::milliseconds limit);

}  // namespace platform
