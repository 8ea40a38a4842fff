#pragma once
#include <functional>

#include <X11/Xlib.h>

namespace platform::x11 {

// One request the server refused.
struct XFailure {
  unsigned char Request = 0;  // major opcode
  unsigned char Minor = 0;
  unsigned char Code = 0;     // BadWindow, BadMatch, ...
  XID Resource = 0;
  unsigned long Serial = 0;
};

// Our own handler for X errors: no error ends the program. A failure inside an ErrorTrap is the
// trap's; any other goes to the sink given here (called inside Xlib: it may make no X call).
void InstallErrorHandler(Display* display, std::function<void(const XFailure&)> sink);
void RemoveErrorHandler();

// Reports a failure on standard error, once for each kind of request and error.
void ReportOnce(const char* program, const XFailure& failure);

// Catches the failures of the requests made while it lives, for a caller that handles them.
class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display);
  ~ErrorTrap();
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

  // Waits for the server's answer to every request made so far; true when one of the trap's
  // failed.
  bool Failed();

 private:
  friend int HandleXError(Display*, XErrorEvent*);
  Display* display_;
  unsigned long first_;
  bool failed_ = false;
  ErrorTrap* outer_;
};

}  // namespace platform::x11
