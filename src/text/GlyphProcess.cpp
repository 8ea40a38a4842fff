#include "text/GlyphProcess.h"

#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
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
// A child waits this long for another request before it ends: the texts of a start-up or of a
// dialog being laid out come in a burst of fonts, which one child then serves.
constexpr int LingerMs = 1000;
// The parent takes a child as gone a little earlier, so that a request never meets its end.
constexpr std::chrono::milliseconds TrustedLinger{LingerMs - 250};
// Far above any clock text (a few glyphs of at most MaxFontPixels), far below the memory it
// would take to read on without end.
constexpr std::uint64_t MaxAnswerBytes = std::uint64_t{64} << 20;
constexpr std::uint32_t MaxRequestBytes = 1 << 20;
constexpr int MaxGlyphSide = 4 * MaxFontPixels;

constexpr std::uint32_t Magic = 0x4C474C59;  // an answer's first word, which a stray write lacks
constexpr std::size_t AnswerHead = sizeof(std::uint32_t) + sizeof(std::uint64_t);
enum class Tag : std::uint8_t { Glyphs = 1, NoFace = 2 };

// What a child does and how long it is waited for (set by tests only), and the child kept for
// the next request.
struct State {
  GlyphChildWork Work;
  std::chrono::milliseconds Limit = UsualLimit;
  bool Hung = false;  // a child did not answer in time: none is started again
  pid_t Pid = -1;
  int Socket = -1;
  Clock::time_point TrustedUntil;
};
State& Shared() {
  static State state;
  return state;
}

template <typename T>
void Put(std::string& out, T value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

class Reader {
 public:
  explicit Reader(const std::string& bytes, std::size_t at = 0) : bytes_(bytes), at_(at) {}
  template <typename T>
  bool Get(T& value) {
    if (bytes_.size() - at_ < sizeof value) return false;
    std::memcpy(&value, bytes_.data() + at_, sizeof value);
    at_ += sizeof value;
    return true;
  }
  bool Take(std::size_t count, std::string& out) {
    if (bytes_.size() - at_ < count) return false;
    out.assign(bytes_, at_, count);
    at_ += count;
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

bool SendAll(int fd, const std::string& bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const ssize_t sent = send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    at += static_cast<std::size_t>(sent);
  }
  return true;
}

// Reads exactly count bytes (blocking); false at the end of the stream or an error.
bool ReadAll(int fd, std::size_t count, std::string& out) {
  out.resize(count);
  for (std::size_t at = 0; at < count;) {
    const ssize_t got = read(fd, out.data() + at, count - at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    at += static_cast<std::size_t>(got);
  }
  return true;
}

// A request: the font's name, weight and size (its colour does not change a glyph) and the codes.
std::string EncodeRequest(const Font& font, const std::u32string& codes) {
  std::string body;
  Put(body, static_cast<std::uint32_t>(font.Name.size()));
  body += font.Name;
  Put(body, static_cast<std::uint8_t>(font.Bold ? 1 : 0));
  Put(body, font.Size);
  Put(body, font.PixelHeight);
  Put(body, static_cast<std::uint32_t>(codes.size()));
  for (char32_t code : codes) Put(body, static_cast<std::uint32_t>(code));
  std::string out;
  Put(out, static_cast<std::uint32_t>(body.size()));
  return out + body;
}

// In the child: the next request, or nothing at the end of the stream, after LingerMs without
// one, or for one it cannot read.
bool NextRequest(int fd, Font& font, std::u32string& codes) {
  pollfd readable{fd, POLLIN, 0};
  int ready = 0;
  while ((ready = poll(&readable, 1, LingerMs)) < 0 && errno == EINTR) {
  }
  if (ready <= 0) return false;
  std::string head, body;
  std::uint32_t size = 0;
  if (!ReadAll(fd, sizeof size, head)) return false;
  std::memcpy(&size, head.data(), sizeof size);
  if (size > MaxRequestBytes || !ReadAll(fd, size, body)) return false;
  Reader in(body);
  std::uint32_t nameSize = 0, count = 0;
  std::uint8_t bold = 0;
  if (!in.Get(nameSize) || !in.Take(nameSize, font.Name) || !in.Get(bold) || !in.Get(font.Size) ||
      !in.Get(font.PixelHeight) || !in.Get(count))
    return false;
  font.Bold = bold != 0;
  codes.clear();
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t code = 0;
    if (!in.Get(code)) return false;
    codes += static_cast<char32_t>(code);
  }
  return in.AtEnd();
}

// In the child: nothing of the parent's but the socket, default signal handling (the parent's
// handlers write to its loop's pipe), and an end with the parent.
[[noreturn]] void RunChild(int fd, pid_t parent) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(1);
  for (int signal = 1; signal < NSIG; ++signal) std::signal(signal, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  constexpr int AnswerFd = 3;
  if (fd != AnswerFd && dup2(fd, AnswerFd) < 0) _exit(1);
  close_range(AnswerFd + 1, ~0U, 0);
  Font font;
  std::u32string codes;
  if (const GlyphChildWork& work = Shared().Work) _exit(NextRequest(AnswerFd, font, codes) ? work(AnswerFd, font, codes) : 1);
  while (NextRequest(AnswerFd, font, codes)) {
    if (!SendAll(AnswerFd, EncodeGlyphAnswer(RasterizeHere(font, codes)))) _exit(1);
  }
  _exit(0);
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

// The kept child let go: it ends at the closed socket, if it has not already.
void DropChild() {
  State& state = Shared();
  if (state.Pid < 0) return;
  close(state.Socket);
  bool killed = false;
  Reap(state.Pid, Clock::now() + std::chrono::milliseconds(LingerMs), killed);
  state.Pid = -1;
  state.Socket = -1;
}

bool StartChild(std::string& failure) {
  int sockets[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
    failure = std::string("could not be started: ") + std::strerror(errno);
    return false;
  }
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    close(sockets[0]);
    RunChild(sockets[1], parent);
  }
  const int forkError = errno;
  close(sockets[1]);
  if (pid < 0) {
    close(sockets[0]);
    failure = std::string("could not be started: ") + std::strerror(forkError);
    return false;
  }
  Shared().Pid = pid;
  Shared().Socket = sockets[0];
  return true;
}

enum class Reading { Whole, Ended, TooLong, Unreadable, Late };

// One answer from the kept child, waiting until deadline.
Reading ReadAnswer(int fd, Clock::time_point deadline, std::string& bytes) {
  std::uint64_t size = 0;
  for (;;) {
    if (bytes.size() >= AnswerHead && size == 0) {
      std::uint32_t magic = 0;
      std::memcpy(&magic, bytes.data(), sizeof magic);
      std::memcpy(&size, bytes.data() + sizeof magic, sizeof size);
      if (magic != Magic) return Reading::Unreadable;
      if (size == 0 || size > MaxAnswerBytes) return size == 0 ? Reading::Unreadable : Reading::TooLong;
    }
    if (size != 0 && bytes.size() >= AnswerHead + size) return bytes.size() == AnswerHead + size ? Reading::Whole : Reading::Unreadable;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return Reading::Late;
    pollfd readable{fd, POLLIN, 0};
    const int ready = poll(&readable, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return Reading::Late;
    char chunk[1 << 16];
    const std::size_t wanted = size != 0 ? std::min<std::size_t>(sizeof chunk, AnswerHead + size - bytes.size())
                                         : std::min<std::size_t>(sizeof chunk, AnswerHead - std::min(bytes.size(), AnswerHead));
    const ssize_t got = read(fd, chunk, std::max<std::size_t>(wanted, 1));
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) return Reading::Ended;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
}

}  // namespace

std::string EncodeGlyphAnswer(const std::optional<FaceGlyphs>& face) {
  std::string body;
  Put(body, face ? Tag::Glyphs : Tag::NoFace);
  if (face) {
    Put(body, face->Ascent);
    Put(body, face->Descent);
    Put(body, static_cast<std::uint32_t>(face->Glyphs.size()));
    for (const Glyph& glyph : face->Glyphs) {
      Put(body, static_cast<std::uint32_t>(glyph.Code));
      Put(body, static_cast<std::uint8_t>(glyph.Loaded ? 1 : 0));
      Put(body, glyph.Advance);
      Put(body, glyph.Left);
      Put(body, glyph.Top);
      Put(body, glyph.Width);
      Put(body, glyph.Rows);
      body.append(reinterpret_cast<const char*>(glyph.Coverage.data()), glyph.Coverage.size());
    }
  }
  std::string out;
  Put(out, Magic);
  Put(out, static_cast<std::uint64_t>(body.size()));
  return out + body;
}

std::optional<std::optional<FaceGlyphs>> DecodeGlyphAnswer(const std::string& bytes, const std::u32string& codes) {
  Reader in(bytes);
  std::uint32_t magic = 0;
  std::uint64_t size = 0;
  Tag tag{};
  if (!in.Get(magic) || magic != Magic || !in.Get(size) || size != bytes.size() - AnswerHead || !in.Get(tag))
    return std::nullopt;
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
  State& state = Shared();
  if (state.Hung) {
    answer.Outcome = GlyphAnswer::Kind::Stopped;
    return answer;
  }
  // A kept child near the end of its wait is let go rather than asked.
  if (state.Pid >= 0 && Clock::now() >= state.TrustedUntil) DropChild();
  const bool kept = state.Pid >= 0;
  if (!kept && !StartChild(answer.Failure)) return answer;
  const Clock::time_point deadline = Clock::now() + state.Limit;
  std::string bytes;
  const std::string request = EncodeRequest(font, codes);
  Reading reading = SendAll(state.Socket, request) ? ReadAnswer(state.Socket, deadline, bytes) : Reading::Ended;
  if (kept && reading == Reading::Ended && bytes.empty()) {
    // A kept child that ended its wait as the request came (a parent kept off the processor
    // for a while): a new one is asked.
    DropChild();
    if (!StartChild(answer.Failure)) return answer;
    reading = SendAll(state.Socket, request) ? ReadAnswer(state.Socket, deadline, bytes) : Reading::Ended;
  }
  if (reading == Reading::Whole) {
    if (std::optional<std::optional<FaceGlyphs>> decoded = DecodeGlyphAnswer(bytes, codes)) {
      state.TrustedUntil = Clock::now() + TrustedLinger;
      if (*decoded) {
        answer.Outcome = GlyphAnswer::Kind::Glyphs;
        answer.Face = std::move(**decoded);
      } else {
        answer.Outcome = GlyphAnswer::Kind::NoFace;
      }
      return answer;
    }
  }
  // Any other answer ends the child; what it did says what went wrong.
  close(state.Socket);
  bool killed = false;
  const int status = Reap(state.Pid, reading == Reading::Ended ? deadline : Clock::now(), killed);
  state.Pid = -1;
  state.Socket = -1;
  const bool clean = !killed && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  switch (reading) {
    case Reading::Late: {
      const auto limit = state.Limit.count();
      answer.Failure = "did not answer within " + (limit % 1000 == 0 ? std::to_string(limit / 1000) + " s" : std::to_string(limit) + " ms");
      answer.TimedOut = true;
      state.Hung = true;
      break;
    }
    case Reading::TooLong:
      answer.Failure = "sent more than any text needs";
      break;
    case Reading::Ended:
      if (bytes.empty()) {
        answer.Failure = clean ? "ended without an answer" : Ending(status) + " without an answer";
        break;
      }
      answer.Failure = clean ? "sent an answer that could not be read" : Ending(status) + " before its answer was whole";
      break;
    case Reading::Whole:
    case Reading::Unreadable:
      answer.Failure = "sent an answer that could not be read";
      break;
  }
  return answer;
}

void EndIdleGlyphProcess() {
  if (Shared().Pid >= 0 && Clock::now() >= Shared().TrustedUntil) DropChild();
}

void SetGlyphChildForTesting(GlyphChildWork work, std::chrono::milliseconds limit) {
  DropChild();
  Shared().Work = std::move(work);
  Shared().Limit = limit.count() > 0 ? limit : UsualLimit;
  Shared().Hung = false;
}

}  // namespace platform
