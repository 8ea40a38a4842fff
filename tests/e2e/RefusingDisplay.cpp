/*
 * Relays X11 traffic between clients and the real server on one thread that polls a listening
 * socket and a pair of sockets per client. Client bytes are buffered and cut into whole requests,
 * so that a matching CreatePixmap can be altered before it leaves; server bytes are copied
 * unparsed. The constructor opens the sockets before it starts the thread, and the destructor
 * stops the thread before it closes them. A mutex guards the record of requests, which other
 * threads read through the accessors.
 */
#include "RefusingDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace e2e {

namespace {

constexpr unsigned char CreatePixmap = 53;

// An X display's socket: abstract (Linux) or a file.
sockaddr_un SocketAddress(const std::string& path, bool abstract, socklen_t& length) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t offset = abstract ? 1 : 0;
  std::memcpy(address.sun_path + offset, path.c_str(), path.size());
  // An abstract name starts with a zero byte and ends where the length says, so a final zero would
  // belong to the name; a file's path counts its final zero instead. On Linux "/tmp/.X11-unix/X0"
  // as a file gives 2 + 17 + 1 = 20.
  length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
  return address;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    // write may take only part of the data, so the rest is offered again.
    const ssize_t written = write(fd, data, size);
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

// One client's pair of sockets, with the bytes read from the client and not yet passed on. It
// doesn't close its sockets: Serve does, when the link ends or the thread stops.
struct RefusingDisplay::Link {
  int Client = -1, Server = -1;
  std::string FromClient;
  bool SetUp = false;
  bool BigEndian = false;

  unsigned Card16(std::size_t at) const {
    const auto* b = reinterpret_cast<const unsigned char*>(FromClient.data() + at);
    return BigEndian ? (b[0] << 8 | b[1]) : (b[1] << 8 | b[0]);
  }
  std::size_t Card32(std::size_t at) const {
    return BigEndian ? (std::size_t{Card16(at)} << 16 | Card16(at + 2)) : (std::size_t{Card16(at + 2)} << 16 | Card16(at));
  }
  void SetCard16(std::size_t at, unsigned value) {
    FromClient[at + (BigEndian ? 0 : 1)] = static_cast<char>(value >> 8);
    FromClient[at + (BigEndian ? 1 : 0)] = static_cast<char>(value & 0xFF);
  }
};

RefusingDisplay::RefusingDisplay(int lampSize) : lampSize_(lampSize) {
  const char* display = std::getenv("DISPLAY");
  if (!display || display[0] != ':') throw std::runtime_error("RefusingDisplay needs a local DISPLAY");
  // atoi stops at the dot, so ":1.0" leads to the socket X1.
  upstream_ = "/tmp/.X11-unix/X" + std::to_string(std::atoi(display + 1));
  listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // A display number no server has: its abstract socket is the first a client tries.
  for (int number = 700 + getpid() % 200, tries = 0; listener_ >= 0 && tries < 200; ++number, ++tries) {
    // A taken number makes bind fail and the next one is tried. Process 4321 starts at 700 + 121 =
    // 821.
    socklen_t length = 0;
    const sockaddr_un address = SocketAddress("/tmp/.X11-unix/X" + std::to_string(number), true, length);
    if (bind(listener_, reinterpret_cast<const sockaddr*>(&address), length) == 0 && listen(listener_, 8) == 0) {
      name_ = ":" + std::to_string(number);
      break;
    }
  }
  // Without a name or a stop pipe no thread starts, and Listening() tells the caller so.
  if (name_.empty() || pipe2(stop_, O_CLOEXEC) != 0) {
    if (listener_ >= 0) close(listener_);
    listener_ = -1;
    return;
  }
  thread_ = std::thread([this] { Serve(); });
}

RefusingDisplay::~RefusingDisplay() {
  if (thread_.joinable()) {
    // Serve's poll has no time limit; this byte wakes it. The join comes before the closing, as
    // the thread still uses the descriptors.
    const char stop = 0;
    (void)!write(stop_[1], &stop, 1);
    thread_.join();
  }
  for (int fd : {listener_, stop_[0], stop_[1]})
    if (fd >= 0) close(fd);
}

std::vector<RefusingDisplay::Asked> RefusingDisplay::ColumnPixmaps() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return asked_;
}

std::chrono::steady_clock::time_point RefusingDisplay::LastRequest() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastRequest_;
}

bool RefusingDisplay::PassRequests(Link& link) {
  std::size_t at = 0;
  std::string& data = link.FromClient;
  while (true) {
    std::size_t size = 0;
    if (!link.SetUp) {
      if (data.size() < 12) break;
      link.BigEndian = data[0] == 'B';
      const auto pad = [](std::size_t n) { return (n + 3) / 4 * 4; };
      // The set-up block has a 12-byte head, then the authorization name and data, each padded to
      // a multiple of 4: lengths 18 and 16 give 12 + 20 + 16 = 48.
      size = 12 + pad(link.Card16(6)) + pad(link.Card16(8));
    } else {
      if (data.size() < at + 4) break;
      size = std::size_t{link.Card16(at + 2)} * 4;
      if (size == 0) {  // BIG-REQUESTS: the length follows
        if (data.size() < at + 8) break;
        size = link.Card32(at + 4) * 4;
      }
      // A size of 0 would never move the loop on; the link is ended instead.
      if (size < 4) return false;
    }
    if (data.size() < at + size) break;
    if (link.SetUp && static_cast<unsigned char>(data[at]) == CreatePixmap && size == 16) {
      const int depth = static_cast<unsigned char>(data[at + 1]);
      const int width = static_cast<int>(link.Card16(at + 12)), height = static_cast<int>(link.Card16(at + 14));
      // Depth 1 leaves out bitmaps. With lamps of 16, a pixmap 16 x 32 matches and one 16 x 16
      // does not.
      if (depth != 1 && width == lampSize_ && height >= 2 * lampSize_) {
        const bool refuse = !refused_;
        // Wider than the server makes any pixmap: it answers BadAlloc.
        if (refuse) link.SetCard16(at + 12, 0x8000);
        refused_ = true;
        std::lock_guard<std::mutex> lock(mutex_);
        asked_.push_back(Asked{width, height, refuse, std::chrono::steady_clock::now()});
      }
    }
    link.SetUp = true;
    at += size;
  }
  // Only whole requests go out; an incomplete one stays in the buffer until more bytes arrive.
  const bool passed = WriteAll(link.Server, data.data(), at);
  data.erase(0, at);
  if (at > 0) {
    std::lock_guard<std::mutex> lock(mutex_);
    lastRequest_ = std::chrono::steady_clock::now();
  }
  return passed;
}

void RefusingDisplay::Serve() {
  std::vector<Link> links;
  char buffer[65536];
  while (true) {
    // The order fixes the indices used below: link i has its client at 2 + 2i and its server at 3
    // + 2i.
    std::vector<pollfd> watched{{stop_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
    for (const Link& link : links) {
      watched.push_back({link.Client, POLLIN, 0});
      watched.push_back({link.Server, POLLIN, 0});
    }
    if (poll(watched.data(), watched.size(), -1) < 0) continue;
    if (watched[0].revents) break;
    if (watched[1].revents & POLLIN) {
      Link link;
      link.Client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      link.Server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      socklen_t length = 0;
      const sockaddr_un address = SocketAddress(upstream_, false, length);
      if (link.Client >= 0 && link.Server >= 0 &&
          connect(link.Server, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
        links.push_back(std::move(link));
      } else {
        if (link.Client >= 0) close(link.Client);
        if (link.Server >= 0) close(link.Server);
      }
      continue;  // the list of links changed
    }
    // Ended links are only marked here, since erasing one now would shift the others away from
    // their entries in watched.
    std::vector<bool> ended(links.size(), false);
    for (std::size_t i = 0; i < links.size(); ++i) {
      Link& link = links[i];
      if (watched[2 + 2 * i].revents) {
        const ssize_t got = read(link.Client, buffer, sizeof buffer);
        if (got <= 0) {
          ended[i] = true;
        } else {
          link.FromClient.append(buffer, static_cast<std::size_t>(got));
          ended[i] = !PassRequests(link);
        }
      }
      if (!ended[i] && watched[3 + 2 * i].revents) {
        const ssize_t got = read(link.Server, buffer, sizeof buffer);
        ended[i] = got <= 0 || !WriteAll(link.Client, buffer, static_cast<std::size_t>(got));
      }
    }
    // From the back, so that an erased link doesn't shift those still to be checked.
    for (std::size_t i = links.size(); i-- > 0;) {
      if (!ended[i]) continue;
      close(links[i].Client);
      close(links[i].Server);
      links.erase(links.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  for (const Link& link : links) {
    close(link.Client);
    close(link.Server);
  }
}

}  // namespace e2e
