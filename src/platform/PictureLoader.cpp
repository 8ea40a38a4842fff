#include "platform/PictureLoader.h"

#include <sys/stat.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

namespace platform {

// What tells one version of a file from another.
struct PictureLoader::Stamp {
  dev_t Device = 0;
  ino_t Inode = 0;
  off_t Size = 0;
  timespec Modified{};
  timespec Changed{};

  static std::optional<Stamp> Of(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return std::nullopt;
    return Stamp{status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
  }
  bool operator==(const Stamp& other) const {
    auto same = [](const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
    return Device == other.Device && Inode == other.Inode && Size == other.Size && same(Modified, other.Modified) &&
           same(Changed, other.Changed);
  }
};

// One decode: written by the worker until its work returns, read by the loop after.
struct PictureLoader::Job {
  std::string Path;
  PictureArea Keep;
  Done Deliver;  // the latest request's; loop only
  StopFlag Stopped{false};
  std::optional<Stamp> Before;  // the file as it was when the decode began
  Result Outcome;
  std::exception_ptr Failure;
};

PictureLoader::PictureLoader(WindowSystem& system) : system_(system) {}

PictureLoader::~PictureLoader() { Stop(); }

void PictureLoader::Stop() {
  if (current_) current_->Stopped = true;
  current_.reset();
}

void PictureLoader::Load(const std::string& path, PictureArea keep, Done done) {
  if (current_ && current_->Path == path && current_->Keep == keep) {
    current_->Deliver = std::move(done);  // the decode under way serves the newer request
    return;
  }
  Stop();
  if (const std::shared_ptr<Job> last = FromLast(path, keep)) {
    last_ = last;
    done(last->Outcome);
    return;
  }

  auto job = std::make_shared<Job>();
  job->Path = path;
  job->Keep = keep;
  job->Deliver = std::move(done);
  current_ = job;
  system_.RunOffLoop(
      [job] {
        if (job->Stopped) return;
        try {
          // Taken before the file is read: a file replaced during the decode is read again next time.
          job->Before = Stamp::Of(job->Path);
          Bitmap picture;
          job->Outcome.Status = LoadPicture(job->Path, picture, job->Keep, &job->Stopped, &job->Outcome.Whole);
          if (job->Outcome.Status == PictureLoad::Ok)
            job->Outcome.Picture = std::make_shared<const Bitmap>(std::move(picture));
        } catch (...) {
          job->Failure = std::current_exception();
        }
#if defined(__GLIBC__)
        // What the decoder freed goes back to the system, not kept in the worker's arena.
        malloc_trim(0);
#endif
      },
      // Runs on the loop: a superseded job's loader may be gone, and is never touched.
      [this, job] {
        if (!job->Stopped) Delivered(job);
      });
}

std::shared_ptr<PictureLoader::Job> PictureLoader::FromLast(const std::string& path, PictureArea keep) const {
  if (!last_ || last_->Path != path || !last_->Before || last_->Before != Stamp::Of(path)) return nullptr;
  const Bitmap& picture = *last_->Outcome.Picture;
  // A side is all there when it was kept to at least the side asked for, or whole.
  auto holds = [](int kept, int asked, int whole) { return kept >= asked || kept == whole; };
  if (!holds(picture.Width(), keep.Width, last_->Outcome.Whole.Width) ||
      !holds(picture.Height(), keep.Height, last_->Outcome.Whole.Height))
    return nullptr;
  if (last_->Keep == keep) return last_;
  auto cut = std::make_shared<Job>();
  cut->Path = path;
  cut->Keep = keep;
  cut->Before = last_->Before;
  cut->Outcome = last_->Outcome;
  Bitmap part = picture;
  part.Resize(std::min(picture.Width(), keep.Width), std::min(picture.Height(), keep.Height));
  cut->Outcome.Picture = std::make_shared<const Bitmap>(std::move(part));
  return cut;
}

void PictureLoader::Delivered(const std::shared_ptr<Job>& job) {
  current_.reset();
  if (job->Failure) std::rethrow_exception(job->Failure);
  if (job->Outcome.Status == PictureLoad::Ok) last_ = job;
  Done deliver = std::move(job->Deliver);
  if (deliver) deliver(job->Outcome);
}

}  // namespace platform
