#pragma once
// A display of its own in front of the test run's X server, for a program that should meet a
// server without the memory for a column of lamps: every byte goes on as it came, except the
// first request for a column's pixmap, which the server is made to refuse with BadAlloc (its
// size is made one the server never allocates), as a server out of memory answers it.
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

class RefusingDisplay {
 public:
  // A column's pixmap: of the windows' depth, lampSize wide, two lamps high or more.
  explicit RefusingDisplay(int lampSize);
  ~RefusingDisplay();
  RefusingDisplay(const RefusingDisplay&) = delete;
  RefusingDisplay& operator=(const RefusingDisplay&) = delete;

  // For DISPLAY: ":N".
  const std::string& Name() const { return name_; }
  bool Listening() const { return listener_ >= 0; }

  struct Asked {
    int Width = 0, Height = 0;
    bool Refused = false;
    std::chrono::steady_clock::time_point When;
  };
  // Every column's pixmap asked for, in order.
  std::vector<Asked> ColumnPixmaps() const;
  // When the last request of any client was passed on.
  std::chrono::steady_clock::time_point LastRequest() const;

 private:
  struct Link;
  void Serve();
  // Passes on the complete requests at the start of link's buffer from the client.
  bool PassRequests(Link& link);

  const int lampSize_;
  std::string name_;
  std::string upstream_;  // the X server's socket
  int listener_ = -1;
  int stop_[2] = {-1, -1};
  bool refused_ = false;  // the serving thread's
  mutable std::mutex mutex_;
  std::vector<Asked> asked_;
  std::chrono::steady_clock::time_point lastRequest_;
  std::thread thread_;
};

}  // namespace e2e
