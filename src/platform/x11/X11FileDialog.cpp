/*
 * Builds a window for picking a file around two pieces of state: the folder on view and the chosen
 * path. Double clicks in the list, the Enter key in the name field and the Open button lead to
 * Take, which either goes into a folder, refilling the list through Listing, or records the path
 * and hides the window. Cancelling clears the path before hiding, so once Shown turns false an
 * empty Chosen means that nothing was picked.
 */
#include "platform/x11/X11FileDialog.h"

#include <fnmatch.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/x11/X11DialogScale.h"
#include "platform/x11/X11WidgetLook.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Return_Button.H>

namespace platform::x11 {

namespace {

namespace fs = std::filesystem;

// Unscaled units: the constructor lays everything out in them and ScaleDialog multiplies the
// result.
constexpr int Width = 380, Height = 320, Margin = 8, Row = 24, LabelWidth = 96;
constexpr const char* Parent = "../";

// Folders first, then the files that the pattern (without regard to case) lets through.
std::vector<std::string> Listing(const std::string& directory, const std::string& pattern) {
  // A folder that can't be read gives no entries, yet still gets the parent line, so the user can
  // go back up.
  std::vector<std::string> folders, files;
  std::error_code error;
  for (fs::directory_iterator it(directory, fs::directory_options::skip_permission_denied, error), end;
       !error && it != end; it.increment(error)) {
    std::string name = it->path().filename().string();
    if (name.empty() || name.front() == '.') continue;
    std::error_code kind;
    // Links are followed, so a link to a folder counts as one; an entry whose kind can't be read
    // is treated as a file.
    if (it->is_directory(kind))
      folders.push_back(name + "/");
    else if (pattern.empty() || fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0)
      files.push_back(name);
  }
  std::sort(folders.begin(), folders.end());
  std::sort(files.begin(), files.end());
  if (directory != "/") folders.insert(folders.begin(), Parent);
  folders.insert(folders.end(), files.begin(), files.end());
  return folders;
}

std::string CurrentDirectory() {
  std::error_code error;
  fs::path here = fs::current_path(error);
  return error ? std::string("/") : here.string();
}

}  // namespace

FileOpenDialog::FileOpenDialog(const FileDialogSpec& description, const std::string& title, int scale)
    : description_(description), scale_(scale) {
  Fl_Group* open = Fl_Group::current();
  // With no group open the window becomes a top-level one; it then opens itself as the current
  // group, so the widgets made below become its children and are deleted with it.
  Fl_Group::current(nullptr);
  window_ = std::make_unique<Fl_Double_Window>(Width, Height);
  window_->copy_label(title.c_str());
  window_->set_modal();
  window_->callback([](Fl_Widget*, void* data) { static_cast<FileOpenDialog*>(data)->Cancel(); }, this);

  int y = Margin;
  place_ = new Fl_Box(Margin, y, Width - 2 * Margin, Row);
  place_->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_CLIP);
  y += Row + 2;
  // What the three rows below leave over: 320 - 34 - 3 * 30 - 8 = 188, which puts the buttons at
  // 288 and their lower edge at 312, one margin above the bottom.
  const int listHeight = Height - y - 3 * (Row + 6) - Margin;
  list_ = new Fl_Hold_Browser(Margin, y, Width - 2 * Margin, listHeight);
  list_->format_char(0);  // names are shown as they are, never as formatting
  // The second click of a double click lands on a line already selected, so unchanged selections
  // must be reported too.
  list_->when(FL_WHEN_CHANGED | FL_WHEN_NOT_CHANGED);
  list_->callback([](Fl_Widget*, void* data) { static_cast<FileOpenDialog*>(data)->Picked(Fl::event_clicks() != 0); },
                  this);
  y += listHeight + 6;
  name_ = new Fl_Input(Margin + LabelWidth, y, Width - 2 * Margin - LabelWidth, Row, "File name:");
  name_->when(FL_WHEN_ENTER_KEY_ALWAYS);
  name_->callback(
      [](Fl_Widget* input, void* data) {
        static_cast<FileOpenDialog*>(data)->Take(static_cast<Fl_Input*>(input)->value());
      },
      this);
  y += Row + 6;
  std::string filter = description.FilterName.empty() ? description.Pattern
                                                      : description.FilterName + " (" + description.Pattern + ")";
  auto* type = new Fl_Box(Margin + LabelWidth, y, Width - 2 * Margin - LabelWidth, Row);
  type->copy_label(filter.c_str());
  type->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_CLIP);
  type->box(FL_DOWN_BOX);
  auto* typeLabel = new Fl_Box(Margin, y, LabelWidth, Row, "Files of type:");
  typeLabel->align(FL_ALIGN_INSIDE | FL_ALIGN_RIGHT);
  y += Row + 6;
  auto* openButton = new Fl_Return_Button(Width - Margin - 2 * 84 - 8, y, 84, Row, "Open");
  openButton->callback([](Fl_Widget*, void* data) {
    auto* self = static_cast<FileOpenDialog*>(data);
    self->Take(self->name_->value());
  }, this);
  auto* cancelButton = new Fl_Button(Width - Margin - 84, y, 84, Row, "Cancel");
  cancelButton->callback([](Fl_Widget*, void* data) { static_cast<FileOpenDialog*>(data)->Cancel(); }, this);
  window_->end();
  ScaleDialog(*window_, scale_);
  Fl_Group::current(open);
  // Last, since it fills the place line and the list made above.
  Enter(CurrentDirectory());
}

// Defined here, where Fl_Double_Window is a complete type, as the unique_ptr needs to delete it.
FileOpenDialog::~FileOpenDialog() = default;

void FileOpenDialog::Show() {
  window_->position((Fl::w() - Width * scale_) / 2, (Fl::h() - Height * scale_) / 2);  // centred, as the options window is
  window_->show();
  name_->take_focus();
}

bool FileOpenDialog::Shown() const { return window_->shown() && window_->visible(); }

void FileOpenDialog::Enter(const std::string& directory) {
  directory_ = directory;
  const std::string place = "Look in: " + directory_;
  place_->labelfont(FontForText(FL_HELVETICA, "sans", false, place));
  place_->copy_label(place.c_str());
  list_->clear();
  std::string all;
  for (const std::string& item : Listing(directory_, description_.Pattern)) {
    list_->add(item.c_str());
    all += item;
  }
  // The toolkit draws the list in one font: one that has every character of the names.
  list_->textfont(FontForText(FL_HELVETICA, "sans", false, all));
  window_->redraw();
}

void FileOpenDialog::Picked(bool twice) {
  const int line = list_->value();
  // Lines count from 1; 0 means that none is selected.
  if (line <= 0) return;
  // A copy, because Take may clear the list that owns the text.
  const std::string item = list_->text(line);
  // Listing's trailing slash marks a folder: one click only selects it and leaves the typed name
  // alone.
  if (item.back() == '/') {
    if (twice) Take(item);
    return;
  }
  name_->textfont(FontForText(FL_HELVETICA, "sans", false, item));
  name_->value(item.c_str());
  if (twice) Take(item);
}

void FileOpenDialog::Take(const std::string& typed) {
  if (typed.empty()) return;
  fs::path path(typed);
  if (typed == "~" || typed.starts_with("~/")) {
    const char* home = std::getenv("HOME");
    // The slash after the tilde is dropped as well: joining an absolute "/a.txt" would replace the
    // home folder instead of extending it.
    if (home && *home) path = fs::path(home) / typed.substr(typed.size() > 1 ? 2 : 1);
  }
  if (path.is_relative()) path = fs::path(directory_) / path;
  // Resolved as text only: "../" picked in /home/user/docs becomes /home/user/, then /home/user
  // below, while the root keeps its slash.
  path = path.lexically_normal();
  std::string text = path.string();
  if (text.size() > 1 && text.back() == '/') text.pop_back();
  std::error_code error;
  if (fs::is_directory(text, error)) {
    // Emptied so that the next Enter key or Open doesn't take the folder's name again inside that
    // folder.
    name_->value("");
    Enter(text);
    return;
  }
  chosen_ = text;
  window_->hide();
}

void FileOpenDialog::Cancel() {
  chosen_.clear();
  window_->hide();
}

}  // namespace platform::x11
