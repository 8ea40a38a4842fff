/*
 * Lets the user walk from a drive to a directory to a bitmap file and hands the chosen path to the
 * options window. The drive and directory handlers both end in OpenDirectory, which refills the
 * lists along with the vectors behind them. A handler turns a selected index into a path through
 * those vectors, so a list and its vector must change together. Activation reads the drives, then
 * the place stored in the settings; closing or double-clicking stores the place again.
 */
#include "dialogs/PictureDialog.h"

#include <unistd.h>

#include <cerrno>

#include <algorithm>

#include "dialogs/DialogForms.h"
#include "dialogs/DirectoryContents.h"
#include "dialogs/Drives.h"
#include "dialogs/PathText.h"
#include "platform/Environment.h"
#include "picture/PictureFormats.h"

namespace dialogs {

namespace {

std::string ProcessDirectory() {
  std::vector<char> buffer(4096);
  for (;;) {
    if (getcwd(buffer.data(), buffer.size())) return buffer.data();
    // Only ERANGE means the buffer was too small, so it doubles from 4096 up to 1 MiB; other
    // errors give an empty string, which CurrentDirectoryOf skips.
    if (errno != ERANGE || buffer.size() >= 1 << 20) return {};
    buffer.resize(buffer.size() * 2);
  }
}

int IndexOf(const std::vector<std::string>& items, const std::string& item) {
  auto it = std::find(items.begin(), items.end(), item);
  return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

// A directory item: its name indented by its depth below the root.
std::string DirectoryItem(const std::string& path, std::size_t depth) {
  // The root keeps its path because FileNamePart("/") is empty; "/home/a" at depth 2 becomes "a"
  // behind four spaces.
  return std::string(2 * depth, ' ') + (path == "/" ? path : FileNamePart(path));
}

// Turns a size into edges: (8, 32, 145, 97) gives right 153 and bottom 129.
platform::Rect Bounds(int left, int top, int width, int height) { return {left, top, left + width, top + height}; }

}  // namespace

BrowserPlaces BrowserPlaces::OfSystem() { return {SystemDrives, platform::OwnDirectory(), ProcessDirectory()}; }

PictureDialog::PictureDialog(shell::ClockModel& clock, platform::WindowSystem& system, const DialogWindowSpec& window,
                             OptionsDialog& options, BrowserPlaces places)
    : clock_(clock),
      options_(options),
      places_(std::move(places)),
      form_(std::make_unique<platform::Form>(system, DialogSpec(clock.Table().Name, window, system))) {
  using platform::WidgetKind;
  platform::WidgetLook look;
  drives_ = &form_->AddWidget<platform::ListBox>(WidgetKind::DriveList, "DriveList", Bounds(8, 8, 145, 19), "", look);
  look.ItemHeight = 16;
  directories_ = &form_->AddWidget<platform::ListBox>(WidgetKind::DirectoryList, "DirectoryList",
                                                      Bounds(8, 32, 145, 97), "", look);
  look.ItemHeight = 13;
  files_ = &form_->AddWidget<platform::ListBox>(WidgetKind::FileList, "FileList", Bounds(8, 136, 145, 97), platform::OfferedPicturePattern(), look);
  // The handlers capture this, so the dialog must stay at one address; that is why the class
  // cannot be copied.
  drives_->OnChange = [this] { DriveChosen(); };
  directories_->OnChange = [this] { DirectoryChosen(); };
  files_->OnDoubleClick = [this] { FileDoubleClicked(); };
  form_->OnActivate = [this] { Activated(); };
  form_->OnClose = [this] { Closed(); };
}

std::string PictureDialog::Drive() const {
  int index = drives_->ItemIndex();
  return index >= 0 && index < static_cast<int>(drivePaths_.size()) ? drivePaths_[static_cast<std::size_t>(index)]
                                                                     : std::string();
}

void PictureDialog::ShowDrives() {
  drivePaths_ = places_.Drives ? places_.Drives() : std::vector<std::string>{};
  // Activated falls back to "/", and SelectDrive accepts only drives in this list.
  if (IndexOf(drivePaths_, "/") < 0) drivePaths_.insert(drivePaths_.begin(), "/");
  drives_->SetItems(drivePaths_, IndexOf(drivePaths_, DriveOf(drivePaths_, directory_)));
}

bool PictureDialog::OpenDirectory(const std::string& path) {
  std::string dir = NormalDirectory(path);
  // Both checks come before the first member changes, which keeps the old lists whole on failure.
  if (dir.empty() || !CanOpenDirectory(dir)) return false;
  directory_ = dir;
  directoryPaths_ = PathAndParents(dir);
  std::vector<std::string> items;
  for (std::size_t depth = 0; depth < directoryPaths_.size(); ++depth)
    items.push_back(DirectoryItem(directoryPaths_[depth], depth));
  // The directory itself is the last of its chain and its children follow one level deeper: with
  // three paths in the chain, current is 2 and childDepth is 3.
  int current = static_cast<int>(directoryPaths_.size()) - 1;
  std::size_t childDepth = directoryPaths_.size();
  for (const std::string& name : Subdirectories(dir)) {
    directoryPaths_.push_back(JoinPath(dir, name));
    items.push_back(DirectoryItem(directoryPaths_.back(), childDepth));
  }
  directories_->SetItems(std::move(items), current);
  fileNames_ = BitmapFiles(dir);
  files_->SetItems(fileNames_);
  std::string drive = DriveOf(drivePaths_, dir);
  drives_->SetItems(drivePaths_, IndexOf(drivePaths_, drive));
  // Choosing this drive again later returns here, through CurrentDirectoryOf.
  if (!drive.empty()) driveDirectories_[drive] = dir;
  return true;
}

std::string PictureDialog::CurrentDirectoryOf(const std::string& drive) const {
  auto it = driveDirectories_.find(drive);
  // The remembered directory is tested anew, since it may have gone or, after the drives were read
  // again, belong to another drive.
  if (it != driveDirectories_.end() && DriveOf(drivePaths_, it->second) == drive && CanOpenDirectory(it->second))
    return it->second;
  std::string working = NormalDirectory(places_.WorkingDirectory);
  if (!working.empty() && DriveOf(drivePaths_, working) == drive) return working;
  return drive;
}

bool PictureDialog::SelectDrive(const std::string& drive) {
  if (drive.empty() || IndexOf(drivePaths_, drive) < 0 || !CanOpenDirectory(drive)) return false;
  // CurrentDirectoryOf does not test whether the working directory can be opened, so the drive's
  // own root is the second try.
  return OpenDirectory(CurrentDirectoryOf(drive)) || OpenDirectory(drive);
}

void PictureDialog::DriveChosen() {
  std::string chosen = Drive();
  if (chosen.empty() || SelectDrive(chosen)) return;
  // A drive that cannot be opened: the list goes back to the drive of the directory shown.
  drives_->SetItems(drivePaths_, IndexOf(drivePaths_, DriveOf(drivePaths_, directory_)));
}

void PictureDialog::DirectoryChosen() {
  int index = directories_->ItemIndex();
  if (index < 0 || index >= static_cast<int>(directoryPaths_.size())) return;
  std::string chosen = directoryPaths_[static_cast<std::size_t>(index)];
  // If the choice fails, the shown directory is read again, which refreshes its children; if that
  // fails too, only the selection moves back.
  if (chosen == directory_ || OpenDirectory(chosen)) return;
  // Gone or unreadable: stay where the list was.
  if (!OpenDirectory(directory_)) directories_->SetItemIndex(IndexOf(directoryPaths_, directory_));
}

void PictureDialog::Activated() {
  const core::Settings& settings = clock_.Settings();
  // This must come first: SelectDrive looks the stored drive up in drivePaths_.
  ShowDrives();
  if (!SelectDrive(settings.DriveStr)) {
    std::string own = DriveOf(drivePaths_, NormalDirectory(places_.OwnDirectory));
    clock_.SetPictureDrive(own.empty() ? "/" : own);
    SelectDrive(settings.DriveStr);
  }
  // The stored directory is opened after the drive and wins if the two disagree, as OpenDirectory
  // selects the directory's own drive. An empty one leaves what SelectDrive opened.
  if (!settings.DirectoryStr.empty() && !OpenDirectory(settings.DirectoryStr)) {
    clock_.SetPictureDirectory(places_.OwnDirectory);
    OpenDirectory(settings.DirectoryStr);
  }
}

void PictureDialog::RecordPlace() {
  std::string drive = Drive();
  // Empty values are skipped, so a browser that shows nothing does not wipe the stored place.
  if (!drive.empty()) clock_.SetPictureDrive(drive);
  if (!directory_.empty()) clock_.SetPictureDirectory(directory_);
}

void PictureDialog::Closed() {
  RecordPlace();
  form_->Hide();
}

void PictureDialog::FileDoubleClicked() {
  RecordPlace();
  int index = files_->ItemIndex();
  bool chosen = index >= 0 && index < static_cast<int>(fileNames_.size());
  // Without a valid selection the path box is cleared, not left as it was.
  options_.PicturePathBox().SetText(chosen ? JoinPath(directory_, fileNames_[static_cast<std::size_t>(index)]) : std::string());
  form_->Hide();
}

}  // namespace dialogs
