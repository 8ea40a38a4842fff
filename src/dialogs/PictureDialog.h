#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/OptionsDialog.h"
#include "dialogs/OptionsLayout.h"
#include "platform/Form.h"
#include "shell/ClockModel.h"

namespace dialogs {

// Where the browser finds drives and its fallback places; tests give their own.
struct BrowserPlaces {
  std::function<std::vector<std::string>()> Drives;  // the mount points; "/" is added when missing
  std::string OwnDirectory;                          // the program's own directory
  std::string WorkingDirectory;                      // the current directory of the process
  static BrowserPlaces OfSystem();
};

// The picture browser: a drive list, a directory list and a list of the bitmap files of the
// directory; a double click on a file puts its path into the options window's picture box.
// Created hidden after the options window, shown by "Browse", hidden by the double click or its
// close box. It reopens at the drive and directory of its last close or choice.
class PictureDialog {
 public:
  PictureDialog(shell::ClockModel& clock, platform::WindowSystem& system, const DialogWindowSpec& window,
                OptionsDialog& options, BrowserPlaces places = BrowserPlaces::OfSystem());
  PictureDialog(const PictureDialog&) = delete;
  PictureDialog& operator=(const PictureDialog&) = delete;

  platform::Form& Form() { return *form_; }
  void Show() { form_->Show(); }

  platform::ListBox& DriveList() { return *drives_; }
  platform::ListBox& DirectoryList() { return *directories_; }
  platform::ListBox& FileList() { return *files_; }
  // The directory list's current directory, and the path of each of its items.
  const std::string& Directory() const { return directory_; }
  const std::vector<std::string>& DirectoryPaths() const { return directoryPaths_; }
  // The selected drive; empty when none.
  std::string Drive() const;

  void Activated();
  void Closed();
  void FileDoubleClicked();

  // Shows path in the directory list and its bitmap files; false (and nothing changed) when
  // it is not an absolute path of a directory that can be read.
  bool OpenDirectory(const std::string& path);

 private:
  bool SelectDrive(const std::string& drive);
  std::string CurrentDirectoryOf(const std::string& drive) const;
  void DriveChosen();
  void DirectoryChosen();
  void ShowDrives();
  void RecordPlace();

  shell::ClockModel& clock_;
  OptionsDialog& options_;
  BrowserPlaces places_;
  std::unique_ptr<platform::Form> form_;
  platform::ListBox* drives_ = nullptr;
  platform::ListBox* directories_ = nullptr;
  platform::ListBox* files_ = nullptr;
  std::vector<std::string> drivePaths_;
  std::string directory_;
  std::vector<std::string> directoryPaths_;
  std::vector<std::string> fileNames_;
  std::map<std::string, std::string> driveDirectories_;  // the last directory shown on each drive
};

}  // namespace dialogs
