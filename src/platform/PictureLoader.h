#pragma once
#include <functional>
#include <memory>
#include <string>

#include "picture/Bitmap.h"
#include "picture/Picture.h"
#include "platform/WindowSystem.h"

namespace platform {

// Decodes picture files away from the event loop, so that the clock ticks and answers signals
// while a large file is read. One decode is in flight at a time: a newer request supersedes it
// (its result is never delivered and it stops early), the same request again takes it over.
// The last picture decoded is kept (only its kept part), so that a file that has not changed
// is not decoded again for the next window or the next repaint, nor for a smaller part of it;
// a larger part is decoded again.
class PictureLoader {
 public:
  struct Result {
    PictureLoad Status = PictureLoad::InvalidGraphic;
    std::shared_ptr<const Bitmap> Picture;  // when Ok
    PictureArea Whole;                      // when Ok: the picture's own size
  };
  using Done = std::function<void(const Result&)>;

  explicit PictureLoader(WindowSystem& system);
  // The decode in flight is stopped and never delivered.
  ~PictureLoader();
  PictureLoader(const PictureLoader&) = delete;
  PictureLoader& operator=(const PictureLoader&) = delete;

  // The picture at path, cut to keep, handed to done on the event loop: at once when the
  // unchanged file was decoded last, else once decoded. A failure that is not the picture's
  // (memory) is thrown from the delivery, into the error boundary.
  void Load(const std::string& path, PictureArea keep, Done done);
  // The decode in flight, if any, is superseded without a successor.
  void Stop();
  bool Loading() const { return static_cast<bool>(current_); }

 private:
  struct Stamp;
  struct Job;
  void Delivered(const std::shared_ptr<Job>& job);
  // The last decode cut to keep, when it holds all of that part of the unchanged file.
  std::shared_ptr<Job> FromLast(const std::string& path, PictureArea keep) const;

  WindowSystem& system_;
  std::shared_ptr<Job> current_;  // in flight
  std::shared_ptr<Job> last_;     // the last decoded successfully
};

}  // namespace platform
