/*
 * Finds the directory of the running program and opens a local help page in the desktop's viewer.
 * OwnDirectory reads the /proc/self/exe link and falls back to "." on failure. StartHelpViewer
 * checks the page, builds a file URL with PercentEncode and spawns xdg-open without waiting for
 * it.
 */
#include "platform/Environment.h"

#include <cerrno>

#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

extern char** environ;

namespace platform {

namespace {

// RFC 3986 percent-encoding, keeping the unreserved characters (and '/' where allowed).
std::string PercentEncode(const std::string& text, bool keepSlash) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : text) {
    // Made unsigned so that bytes above 127 index Hex correctly: the UTF-8 bytes C3 A9 become
    // "%C3%A9".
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
    // readlink adds no terminator and does not report truncation, so a completely full buffer may
    // hold a cut path and is doubled for another try.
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

HelpViewerStart StartHelpViewer(const std::string& htmlPath, const std::string& anchor) {
  // realpath fails for a missing page and otherwise returns an absolute path, which a file URL
  // needs, in a buffer that must be freed.
  char* absolute = realpath(htmlPath.c_str(), nullptr);
  if (absolute == nullptr) return {std::nullopt, HelpViewerFault::PageMissing};
  const std::string path(absolute);
  free(absolute);
  struct stat status {};
  if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return {std::nullopt, HelpViewerFault::PageMissing};

  std::string url = "file://" + PercentEncode(path, true);
  if (!anchor.empty()) {
    // The '#' is added outside the encoding, which would turn it into "%23".
    url += "#" + PercentEncode(anchor, false);
  }
  std::string program = "xdg-open";
  std::vector<char*> argv{program.data(), url.data(), nullptr};
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  // posix_spawnp returns the error number itself, so errno is not consulted.
  if (error == ENOENT || error == EACCES) return {std::nullopt, HelpViewerFault::NoViewerProgram};
  if (error != 0) return {std::nullopt, HelpViewerFault::NotStarted};
  // A pid that is set marks success, and the fault beside it then has no meaning. The child is not
  // waited for here.
  return {pid, HelpViewerFault::NotStarted};
}

}  // namespace platform
