#include "platform/Environment.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

extern char** environ;

namespace platform {

namespace {

// Helpers started and not yet reaped.
std::vector<pid_t>& Helpers() {
  static std::vector<pid_t> helpers;
  return helpers;
}

// RFC 3986 percent-encoding, keeping the unreserved characters (and '/' where allowed).
std::string PercentEncode(const std::string& text, bool keepSlash) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                       byte == '-' || byte == '.' || byte == '_' || byte == '~' || (keepSlash && byte == '/');
    if (plain) {
      encoded += c;
    } else {
      encoded += '%';
      encoded += Hex[byte >> 4];
      encoded += Hex[byte & 0x0F];
    }
  }
  return encoded;
}

}  // namespace

std::string OwnDirectory() {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return ".";
    if (static_cast<std::size_t>(length) < buffer.size()) {
      const std::string path(buffer.data(), static_cast<std::size_t>(length));
      const std::size_t slash = path.rfind('/');
      if (slash == std::string::npos) return ".";
      return slash == 0 ? "/" : path.substr(0, slash);
    }
    if (buffer.size() >= 1 << 20) return ".";
    buffer.resize(buffer.size() * 2);
  }
}

void ReapHelpers() {
  std::vector<pid_t>& helpers = Helpers();
  std::erase_if(helpers, [](pid_t pid) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    return done == pid || done < 0;  // finished, or already reaped elsewhere
  });
}

bool OpenHelp(const std::string& htmlPath, const std::string& anchor) {
  ReapHelpers();
  char* absolute = realpath(htmlPath.c_str(), nullptr);
  if (absolute == nullptr) return false;
  const std::string path(absolute);
  free(absolute);
  struct stat status {};
  if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;

  std::string url = "file://" + PercentEncode(path, true);
  if (!anchor.empty()) {
    // Appended in two steps: "#" + string makes GCC 12 report a false -Wrestrict overlap in
    // the inlined insert at -O2 (a known GCC 12 bug).
    url += '#';
    url += PercentEncode(anchor, false);
  }
  std::string program = "xdg-open";
  std::vector<char*> argv{program.data(), url.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
  Helpers().push_back(pid);
  return true;
}

}  // namespace platform
