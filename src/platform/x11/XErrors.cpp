/*
 * Sorts X protocol errors, which Xlib hands to one handler for the whole process, between the
 * living traps and a single sink. The traps form a stack linked through outer_ with its head in
 * innermost, so they must end in the reverse order of their making. Requests are answered late, so
 * an error is matched to a trap by its serial number and not by when it arrives. The handler must
 * be installed before a trap can catch a failure.
 */
#include "platform/x11/XErrors.h"

#include <cstdio>
#include <set>
#include <utility>

namespace platform::x11 {

namespace {

std::function<void(const XFailure&)> sink;
ErrorTrap* innermost = nullptr;
// Pairs of major opcode and error code already printed; no entry is removed while the program
// runs.
std::set<std::pair<int, int>> reported;

}  // namespace

int HandleXError(Display*, XErrorEvent* error) {
  XFailure failure{error->request_code, error->minor_code, error->error_code, error->resourceid, error->serial};
  for (ErrorTrap* trap = innermost; trap; trap = trap->outer_) {
    // A trap covers the serials from first_ on, so the first match going outwards is the right
    // one. With traps starting at 100 (outer) and 120 (inner), a late failure of request 110
    // passes the inner one and marks the outer.
    if (failure.Serial >= trap->first_) {
      trap->failed_ = true;
      return 0;
    }
  }
  // Reached when the request is older than every living trap, or when there is none; with no sink
  // the failure is dropped.
  if (sink) sink(failure);
  return 0;
}

void InstallErrorHandler(Display*, std::function<void(const XFailure&)> onFailure) {
  // The sink is in place before the handler, so the first error handled already finds it.
  sink = std::move(onFailure);
  XSetErrorHandler(HandleXError);
}

// Only the sink goes: the handler stays installed, so traps still work and other failures are
// dropped in silence.
void RemoveErrorHandler() { sink = nullptr; }

void ReportOnce(const char* program, const XFailure& failure) {
  // The minor opcode and the resource are not part of the pair, so the same error on another
  // window prints nothing more.
  if (!reported.insert({failure.Request, failure.Code}).second) return;
  std::fprintf(stderr, "%s: the X server refused a request (error %d, request %d.%d, resource 0x%lx); going on\n",
               program, failure.Code, failure.Request, failure.Minor, failure.Resource);
}

// NextRequest is the serial the next request will get, so requests already sent, though still
// unanswered, fall outside this trap.
ErrorTrap::ErrorTrap(Display* display) : display_(display), first_(NextRequest(display)), outer_(innermost) {
  innermost = this;
}

// With 41 as the last answered serial and 42 as the next to be given, nothing is outstanding and
// the round trip is saved.
ErrorTrap::~ErrorTrap() {
  // Answers still on their way belong to the trap: collect them before it goes (none are when
  // nothing was asked since Failed's round trip).
  if (LastKnownRequestProcessed(display_) + 1 != NextRequest(display_)) XSync(display_, False);
  // Unlinked only after the sync, because the handler finds the trap through this list.
  innermost = outer_;
}

bool ErrorTrap::Failed() {
  // The handler runs inside this call for errors that were still on their way, so failed_ is read
  // only afterwards. It is not cleared: once true, it stays true for later calls.
  XSync(display_, False);
  return failed_;
}

}  // namespace platform::x11
