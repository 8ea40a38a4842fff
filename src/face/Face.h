#pragma once
#include <functional>
#include <string>
#include <vector>

#include "core/Color.h"
#include "core/Settings.h"
#include "face/FaceLayout.h"
#include "platform/Form.h"
#include "platform/Image.h"
#include "platform/PictureLoader.h"
#include "platform/WindowSystem.h"

namespace face {

// Shown once per run when the desktop copy background cannot be had.
inline constexpr const char* ScreenCopyRefusedMessage =
    "This display does not let programs read the desktop: the background colour is shown instead.";

// One window that shows lamps: the clock window, or one strip window.
struct FaceWindow {
  platform::Form* Form;
  platform::Image* Image;
};

// The painter of a clock's face: draws the lamps, the PM lamp, the colon dots, the background,
// size and shape that it is told to, with the colours and sizes of the settings it reads. It
// holds no clock state; the clock model decides what is lit and when the face is repainted.
class Face {
 public:
  Face(const FaceLayout& layout, const core::Settings& settings, platform::WindowSystem& system,
       std::vector<FaceWindow> windows);

  // One lamp lit or dark; a column hidden while Seconds is off is not drawn.
  void PaintLamp(int column, int row, bool lit);
  // Every shown lamp of a column at once, lit[row] for rows 0 up, of which changed[row] switched:
  // the same pixels as painting the changed ones one by one, put together so that a backend may
  // send them as one.
  void PaintColumn(int column, const std::vector<bool>& lit, const std::vector<bool>& changed);
  void PaintPm(bool lit);
  void PaintColons(core::Color color);
  // The "PM" text under the PM lamp.
  void PaintPmLabel();
  // Moves each window that is not wholly seen onto the work area of the monitor that holds
  // most of it, or of the nearest monitor when none does.
  void KeepOnScreen();

  // The desktop behind the clock window's face (below a strip of stripHeight) copied into it.
  void CopyDesktopBehind(int stripHeight);
  void DrawRoundRectRegion(platform::Form& window, const platform::Rect& rect);
  // The colour (mode 0) or the picture (mode 1) of the background mode on the windows' faces;
  // other modes paint nothing here, and any of them supersedes a picture still decoding.
  void PaintBackground(const std::vector<FaceWindow>& windows);
  // Loads Picture into the windows' images, decoded once for all of them away from the event
  // loop; a failure is reported in one message box per window. The images keep what they hold
  // until the picture is decoded.
  void LoadPicture(const std::vector<FaceWindow>& windows);
  // A decode that ends after the repaint that asked for it returned is handed to arrived, which
  // calls put (the picture put in place, or its failure reported) and, when put says a picture
  // was put in place, does the rest of the face again on it.
  using PictureArrival = std::function<void(const std::function<bool()>& put)>;
  void SetPictureArrived(PictureArrival arrived) { pictureArrived_ = std::move(arrived); }
  // Fills a window's face image with the background colour at its present size.
  void FillBackground(const FaceWindow& window);
  // The start picture of a one-window face grows to cover the face that the settings give (its
  // pixels kept, the new part black); a picture from a file keeps its own size.
  void CoverFace(const FaceWindow& window);
  // Strip pictures take their window's size, in the background colour.
  void ResizeToWindow(const FaceWindow& window);
  // Sets the client size for the settings (the size step of shutdown, the repaint's size).
  void ApplyFaceSize(platform::Form& window);
  // The whole of every face window to be painted again.
  void InvalidateAll();

  void AddWindow(const FaceWindow& window) { windows_.push_back(window); }
  const std::vector<FaceWindow>& Windows() const { return windows_; }
  const FaceWindow& ClockWindow() const { return windows_.front(); }
  const FaceLayout& Layout() const { return layout_; }

  int HighestRow() const;
  // The lamp cell in pixels: LEDSize at the screen's factor.
  int LampSize() const;
  // The screen's factor, taken from the window system once.
  int Scale() const { return scale_; }

 private:
  bool ColumnShown(int column) const;
  const FaceWindow& ColumnWindow(int column) const;

  const FaceLayout& layout_;
  const core::Settings& settings_;
  platform::WindowSystem& system_;
  const int scale_;
  std::vector<FaceWindow> windows_;
  bool screenCopyRefusalShown_ = false;
  bool pictureLoaded_ = false;  // a file's picture has replaced the start picture
  platform::PictureLoader pictures_;
  bool askingForPicture_ = false;  // a picture delivered meanwhile belongs to the running repaint
  // The clock window's loaded picture, kept only as large as the face was, and its own size.
  struct CutPicture {
    platform::Image* Image = nullptr;
    platform::PictureArea Whole;
  } cutPicture_;
  PictureArrival pictureArrived_;
};

}  // namespace face
