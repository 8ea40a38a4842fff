/*
 * Stands between X clients and a local X server, copying bytes both ways and counting them. The
 * constructor claims a display, opens the wake pipe and starts the one thread that runs Relay;
 * that thread alone holds the connection pairs, and callers see its progress through two atomic
 * counters. Each accepted client gets its own server connection from ConnectToServer. The
 * destructor wakes the thread through the pipe and joins it before it releases the sockets and the
 * lock file.
 */
#include "XByteCounter.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace bench {
namespace {

// The abstract socket an X server listens on for display `number` (Linux; Xlib tries it first).
sockaddr_un AbstractAddress(int number, socklen_t* length) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The name starts after a zero byte, left by the initialiser, that marks it abstract. Every byte
  // within the length belongs to such a name, so the length stops at the last character: X5 gives
  // 17 characters, plus 1, plus the offset of sun_path.
  const int written = std::snprintf(address.sun_path + 1, sizeof address.sun_path - 1, "/tmp/.X11-unix/X%d", number);
  *length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + static_cast<std::size_t>(written));
  return address;
}

sockaddr_un PathAddress(int number, socklen_t* length) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "/tmp/.X11-unix/X%d", number);
  *length = static_cast<socklen_t>(sizeof address);
  return address;
}

// The local server of $DISPLAY (":N" or ":N.S"), over its abstract socket or its socket file.
int ConnectToServer() {
  // Read again for each client, so this process's DISPLAY must go on naming the real server and
  // not the relay's own number.
  const char* display = std::getenv("DISPLAY");
  if (!display || display[0] != ':') throw std::runtime_error("DISPLAY is not a local display (:N)");
  const int number = std::atoi(display + 1);
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    socklen_t length = 0;
    const sockaddr_un address = attempt == 0 ? AbstractAddress(number, &length) : PathAddress(number, &length);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) return fd;
    close(fd);
  }
  return -1;
}

// A stream socket may take only part of the data, so the rest is offered again until all is sent
// or a write fails.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

XByteCounter::XByteCounter() {
  for (int number = 0; number < 10000 && listener_ < 0; ++number) {
    char lock[64];
    std::snprintf(lock, sizeof lock, "/tmp/.X%d-lock", number);
    // O_EXCL lets just one process create the file, which makes the claim on the number atomic.
    const int lockFd = open(lock, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
    if (lockFd < 0) continue;  // taken, or being taken
    char pid[16];
    const int size = std::snprintf(pid, sizeof pid, "%10d\n", static_cast<int>(getpid()));
    const bool written = write(lockFd, pid, static_cast<std::size_t>(size)) == size;
    close(lockFd);
    socklen_t length = 0;
    char path[64];
    std::snprintf(path, sizeof path, "/tmp/.X11-unix/X%d", number);
    struct stat existing{};
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = AbstractAddress(number, &length);
    // An abstract bind doesn't collide with a socket file, so stat looks for a server that has one
    // but no lock. After any failure the lock is given back and the next number tried.
    if (written && stat(path, &existing) != 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
        listen(fd, 16) == 0) {
      listener_ = fd;
      number_ = number;
      lockFile_ = lock;
    } else {
      close(fd);
      unlink(lock);
    }
  }
  if (listener_ < 0) throw std::runtime_error("no free display number for the byte counter");
  if (pipe2(wake_, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  thread_ = std::thread([this] { Relay(); });
}

XByteCounter::~XByteCounter() {
  const char stop = 's';
  if (write(wake_[1], &stop, 1) != 1) std::perror("byte counter");
  thread_.join();
  close(wake_[0]);
  close(wake_[1]);
  close(listener_);
  unlink(lockFile_.c_str());
}

void XByteCounter::Relay() {
  struct Pair {
    int Client, Server;
  };
  std::vector<Pair> pairs;
  std::vector<char> buffer(1 << 16);
  for (;;) {
    std::vector<pollfd> watched{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
    for (const Pair& pair : pairs) {
      watched.push_back({pair.Client, POLLIN, 0});
      watched.push_back({pair.Server, POLLIN, 0});
    }
    if (poll(watched.data(), watched.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (watched[0].revents) break;
    if (watched[1].revents & POLLIN) {
      const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client >= 0) {
        const int server = ConnectToServer();
        if (server >= 0) pairs.push_back({client, server});
        else close(client);
      }
    }
    std::vector<Pair> open;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      bool alive = true;
      for (int side = 0; side < 2 && alive; ++side) {
        const pollfd& entry = watched[2 + 2 * i + static_cast<std::size_t>(side)];
        // A hang-up or error also sets revents; once remaining data is read, the read returns 0 or
        // fails, which ends the pair.
        if (!entry.revents) continue;
        const int from = side == 0 ? pairs[i].Client : pairs[i].Server;
        const int to = side == 0 ? pairs[i].Server : pairs[i].Client;
        const ssize_t got = read(from, buffer.data(), buffer.size());
        if (got <= 0 || !WriteAll(to, buffer.data(), static_cast<std::size_t>(got))) {
          alive = false;
          break;
        }
        (side == 0 ? toServer_ : toClients_) += static_cast<std::uint64_t>(got);
      }
      if (alive) {
        open.push_back(pairs[i]);
      } else {
        close(pairs[i].Client);
        close(pairs[i].Server);
      }
    }
    pairs.swap(open);
  }
  // Connections still open at the stop are cut.
  for (const Pair& pair : pairs) {
    close(pair.Client);
    close(pair.Server);
  }
}

}  // namespace bench
