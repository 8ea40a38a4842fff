// A relay between X clients and the X server of $DISPLAY that counts the bytes each way. It
// claims a display number of its own the way an X server does (the first number whose lock
// file it can create and whose socket is free), so it never collides with a running server.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace bench {

class XByteCounter {
 public:
  XByteCounter();  // throws std::runtime_error when no display can be claimed
  ~XByteCounter();
  XByteCounter(const XByteCounter&) = delete;
  XByteCounter& operator=(const XByteCounter&) = delete;

  // The DISPLAY value that reaches the server through this relay.
  std::string DisplayName() const { return ":" + std::to_string(number_); }
  std::uint64_t BytesToServer() const { return toServer_.load(); }
  std::uint64_t BytesToClients() const { return toClients_.load(); }
  // The display's lock file, removed by the destructor.
  const std::string& LockFile() const { return lockFile_; }

 private:
  void Relay();

  int number_ = -1;
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  std::string lockFile_;
  std::atomic<std::uint64_t> toServer_{0}, toClients_{0};
  std::thread thread_;
};

}  // namespace bench
