#pragma once
// The modal file open dialog, made of plain toolkit widgets: a folder list, a name field that
// takes any typed name (absolute, relative, existing or new) as it is, a filter line, Open and
// Cancel. The toolkit's own chooser rewrites typed absolute paths and refuses new names.
#include <memory>
#include <string>

#include "picture/Geometry.h"

#include "platform/WindowSystem.h"

class Fl_Double_Window;
class Fl_Hold_Browser;
class Fl_Input;
class Fl_Box;

namespace platform::x11 {

class FileOpenDialog {
 public:
  // Opens in the current directory, drawn at the screen's factor (scale).
  FileOpenDialog(const FileDialogSpec& description, const std::string& title, int scale);
  ~FileOpenDialog();
  FileOpenDialog(const FileOpenDialog&) = delete;
  FileOpenDialog& operator=(const FileOpenDialog&) = delete;

  void Show(const Rect& workArea);  // centred in it
  bool Shown() const;
  // The absolute path of the chosen name, or empty when cancelled.
  const std::string& Chosen() const { return chosen_; }
  // The name typed or picked: a folder is entered, anything else is chosen and ends the dialog.
  void Take(const std::string& typed);

 private:
  void Enter(const std::string& directory);
  void Picked(bool twice);
  void Cancel();

  FileDialogSpec description_;
  std::string directory_;
  std::string chosen_;
  std::unique_ptr<Fl_Double_Window> window_;
  int scale_;
  Fl_Box* place_ = nullptr;
  Fl_Hold_Browser* list_ = nullptr;
  Fl_Input* name_ = nullptr;
};

}  // namespace platform::x11
