#include "text/GlyphProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

#include "text/FontRenderer.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// A cold fontconfig cache on a slow disk takes a second or two; a child still silent after this
// is taken as hung.
constexpr std::chrono::milliseconds UsualLimit{5000};
// Far above any clock text (a few glyphs of at most MaxFontPixels), far below the memory it
// would take to read on without end.
constexpr std::size_t MaxAnswerBytes = std::size_t{64} << 20;
constexpr int MaxGlyphSide = 4 * MaxFontPixels;

constexpr std::uint32_t Magic = 0x4C474C59;  // the answer's first word, which a stray write lacks
enum class Tag : std::uint8_t { Glyphs = 1, NoFace = 2 };

// What a child does and how long it is waited for: set by tests only.
struct Seam {
  GlyphChildWork Work;
  std::chrono::milliseconds Limit = UsualLimit;
  bool Hung = false;  // a child did not answer in time: none is started again
};
Seam& TestSeam() {
  static Seam seam;
  return seam;
}

template <typename T>
void Put(std::string& out, T value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

class Reader {
 public:
  explicit Reader(const std::string& bytes) : bytes_(bytes) {}
  template <typename T>
  bool Get(T& value) {
    if (bytes_.size() - at_ < sizeof value) return false;
    std::memcpy(&value, bytes_.data() + at_, sizeof value);
    at_ += sizeof value;
    return true;
  }
  bool Take(std::size_t count, std::vector<unsigned char>& out) {
    if (bytes_.size() - at_ < count) return false;
    out.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + count));
    at_ += count;
    return true;
  }
  bool AtEnd() const { return at_ == bytes_.size(); }

 private:
  const std::string& bytes_;
  std::size_t at_ = 0;
};

bool WriteAll(int fd, const std::string& bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const ssize_t written = write(fd, bytes.data() + at, bytes.size() - at);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    at += static_cast<std::size_t>(written);
  }
  return true;
}

int RenderAndSend(int fd, const Font& font, const std::u32string& codes) {
  return WriteAll(fd, EncodeGlyphAnswer(RasterizeHere(font, codes))) ? 0 : 1;
}

// In the child: nothing of the parent's but the pipe, default signal handling (the parent's
// handlers write to its loop's pipe), and an end with the parent.
[[noreturn]] void RunChild(int fd, pid_t parent, const Font& font, const std::u32string& codes) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(1);
  for (int signal = 1; signal < NSIG; ++signal) std::signal(signal, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  constexpr int AnswerFd = 3;
  if (fd != AnswerFd && dup2(fd, AnswerFd) < 0) _exit(1);
  close_range(AnswerFd + 1, ~0U, 0);
  const GlyphChildWork& work = TestSeam().Work;
  _exit(work ? work(AnswerFd, font, codes) : RenderAndSend(AnswerFd, font, codes));
}

std::string Ending(int status) {
  if (WIFSIGNALED(status)) {
    const char* name = strsignal(WTERMSIG(status));
    return "was ended by signal " + std::to_string(WTERMSIG(status)) + (name != nullptr ? std::string(" (") + name + ")" : "");
  }
  if (WIFEXITED(status)) return "ended with status " + std::to_string(WEXITSTATUS(status));
  return "ended";
}

// The child's status once it has ended, waiting until deadline; killed after it.
int Reap(pid_t pid, Clock::time_point deadline, bool& killed) {
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return status;
    if (done < 0 && errno != EINTR) return 0;  // reaped elsewhere: nothing to tell
    if (Clock::now() >= deadline) break;
    usleep(500);
  }
  kill(pid, SIGKILL);
  killed = true;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

}  // namespace

std::string EncodeGlyphAnswer(const std::optional<FaceGlyphs>& face) {
  std::string out;
  Put(out, Magic);
  Put(out, face ? Tag::Glyphs : Tag::NoFace);
  if (!face) return out;
  Put(out, face->Ascent);
  Put(out, face->Descent);
  Put(out, static_cast<std::uint32_t>(face->Glyphs.size()));
  for (const Glyph& glyph : face->Glyphs) {
    Put(out, static_cast<std::uint32_t>(glyph.Code));
    Put(out, static_cast<std::uint8_t>(glyph.Loaded ? 1 : 0));
    Put(out, glyph.Advance);
    Put(out, glyph.Left);
    Put(out, glyph.Top);
    Put(out, glyph.Width);
    Put(out, glyph.Rows);
    out.append(reinterpret_cast<const char*>(glyph.Coverage.data()), glyph.Coverage.size());
  }
  return out;
}

std::optional<std::optional<FaceGlyphs>> DecodeGlyphAnswer(const std::string& bytes, const std::u32string& codes) {
  Reader in(bytes);
  std::uint32_t magic = 0;
  Tag tag{};
  if (!in.Get(magic) || magic != Magic || !in.Get(tag)) return std::nullopt;
  if (tag == Tag::NoFace) {
    if (!in.AtEnd()) return std::nullopt;
    return std::optional<FaceGlyphs>{};
  }
  if (tag != Tag::Glyphs) return std::nullopt;
  FaceGlyphs face;
  std::uint32_t count = 0;
  if (!in.Get(face.Ascent) || !in.Get(face.Descent) || !in.Get(count) || count != codes.size()) return std::nullopt;
  if (face.Ascent < 0 || face.Descent < 0 || face.Ascent > MaxGlyphSide || face.Descent > MaxGlyphSide)
    return std::nullopt;
  face.Glyphs.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    Glyph& glyph = face.Glyphs[i];
    std::uint32_t code = 0;
    std::uint8_t loaded = 0;
    if (!in.Get(code) || code != codes[i] || !in.Get(loaded) || loaded > 1 || !in.Get(glyph.Advance) ||
        !in.Get(glyph.Left) || !in.Get(glyph.Top) || !in.Get(glyph.Width) || !in.Get(glyph.Rows))
      return std::nullopt;
    if (glyph.Width < 0 || glyph.Rows < 0 || glyph.Width > MaxGlyphSide || glyph.Rows > MaxGlyphSide ||
        glyph.Advance < -MaxGlyphSide || glyph.Advance > MaxGlyphSide || glyph.Left < -MaxGlyphSide ||
        glyph.Left > MaxGlyphSide || glyph.Top < -MaxGlyphSide || glyph.Top > MaxGlyphSide)
      return std::nullopt;
    glyph.Code = code;
    glyph.Loaded = loaded == 1;
    if (!in.Take(static_cast<std::size_t>(glyph.Width) * static_cast<std::size_t>(glyph.Rows), glyph.Coverage))
      return std::nullopt;
  }
  if (!in.AtEnd()) return std::nullopt;
  return std::optional<FaceGlyphs>{std::move(face)};
}

GlyphAnswer RasterizeInChild(const Font& font, const std::u32string& codes) {
  GlyphAnswer answer;
  if (TestSeam().Hung) {
    answer.Outcome = GlyphAnswer::Kind::Stopped;
    return answer;
  }
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    answer.Failure = std::string("could not be started: ") + std::strerror(errno);
    return answer;
  }
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    RunChild(fds[1], parent, font, codes);
  }
  const int forkError = errno;
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    answer.Failure = std::string("could not be started: ") + std::strerror(forkError);
    return answer;
  }

  const auto limit = TestSeam().Limit;
  const Clock::time_point deadline = Clock::now() + limit;
  std::string bytes;
  bool ended = false, tooLong = false;
  while (!ended) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd readable{fds[0], POLLIN, 0};
    const int ready = poll(&readable, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char chunk[1 << 16];
    const ssize_t got = read(fds[0], chunk, sizeof chunk);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) {
      ended = true;
      break;
    }
    if (bytes.size() + static_cast<std::size_t>(got) > MaxAnswerBytes) {
      tooLong = true;
      break;
    }
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  close(fds[0]);
  bool killed = false;
  const int status = Reap(pid, ended ? deadline : Clock::now(), killed);

  if (!ended) {
    const std::string within = limit.count() % 1000 == 0 ? std::to_string(limit.count() / 1000) + " s"
                                                          : std::to_string(limit.count()) + " ms";
    answer.Failure = tooLong ? "sent more than any text needs" : "did not answer within " + within;
    answer.TimedOut = !tooLong;
    TestSeam().Hung = answer.TimedOut;
    return answer;
  }
  std::optional<std::optional<FaceGlyphs>> decoded = DecodeGlyphAnswer(bytes, codes);
  if (!decoded) {
    const bool clean = !killed && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    answer.Failure = bytes.empty() ? (clean ? "ended without an answer" : Ending(status) + " without an answer")
                                   : (clean ? "sent an answer that could not be read"
                                            : Ending(status) + " before its answer was whole");
    return answer;
  }
  if (*decoded) {
    answer.Outcome = GlyphAnswer::Kind::Glyphs;
    answer.Face = std::move(**decoded);
  } else {
    answer.Outcome = GlyphAnswer::Kind::NoFace;
  }
  return answer;
}

void SetGlyphChildForTesting(GlyphChildWork work, std::chrono::milliseconds limit) {
  TestSeam().Work = std::move(work);
  TestSeam().Limit = limit.count() > 0 ? limit : UsualLimit;
  TestSeam().Hung = false;
}

}  // namespace platform
