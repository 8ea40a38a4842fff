#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/Color.h"
#include "platform/SystemColors.h"
#include "platform/Control.h"
#include "picture/Geometry.h"
#include "platform/Image.h"
#include "platform/Panel.h"
#include "platform/Region.h"
#include "platform/Stamp.h"
#include "platform/Widgets.h"
#include "platform/WindowSystem.h"

namespace platform {

struct FormLayout {
  std::string Name;        // instance name, e.g. "Form1"
  std::string ClassName;   // WM_CLASS class: the program's name
  std::string Caption;
  bool Borderless = true;
  bool ToolWindow = false;
  bool Resizable = false;
  bool SkipTaskbar = true;  // every window but the clock window skips the taskbar
  // On every workspace and out of the pager, as a desktop widget; other windows open on the
  // workspace the user is on.
  bool OnEveryWorkspace = false;
  int Left = 0;
  int Top = 0;
  int ClientWidth = 100;
  int ClientHeight = 100;
  bool Visible = false;
  core::Color Background = SurfaceColor;  // what shows where no control is
};

// A top-level window. It holds its own state; the backend's peer mirrors it on screen.
class Form {
 public:
  // Largest side the window system is asked for; larger sizes are held as this.
  static constexpr int MaxSide = 8192;

  Form(WindowSystem& system, FormLayout description);
  ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  const FormLayout& Description() const { return spec_; }
  WindowSystem& System() const { return system_; }

  int Left() const { return left_; }
  int Top() const { return top_; }
  int ClientWidth() const { return width_; }
  int ClientHeight() const { return height_; }
  Rect ClientRect() const { return Rect{0, 0, width_, height_}; }
  void SetLeft(int left);
  void SetTop(int top);
  void SetClientWidth(int width);
  void SetClientHeight(int height);

  bool Visible() const { return visible_; }
  void Show();
  void Hide();
  // See FormPeer::SetOutOfSight; the form stays visible.
  void SetOutOfSight(bool outOfSight) { peer_->SetOutOfSight(outOfSight); }
  void SetCaption(const std::string& caption);

  // The window shape; replaces the previous one.
  void SetRegion(const Region& region);
  const std::optional<Region>& Shape() const { return shape_; }

  // The stacking call; it never moves or resizes the window.
  void Restack(StackPlace place, IfHidden ifHidden);
  void SetSkipTaskbar(bool skip);
  bool SkipTaskbar() const { return skipTaskbar_; }

  // Lays the aligned controls out again in the client area.
  void Realign();

  Image& AddImage(const std::string& name);
  Panel& AddPanel(const std::string& name);
  const std::vector<std::unique_ptr<Control>>& Controls() const { return controls_; }

  // Dialog widgets, shown by the backend's toolkit.
  template <typename T, typename... Args>
  T& AddWidget(Args&&... args) {
    auto widget = std::make_unique<T>(*this, std::forward<Args>(args)...);
    T& result = *widget;
    widgets_.push_back(std::move(widget));
    peer_->AddWidget(result);
    return result;
  }
  const std::vector<std::unique_ptr<Widget>>& Widgets() const { return widgets_; }
  Widget* FindWidget(const std::string& name) const;

  // Painting, in client coordinates.
  void Invalidate(const Rect& area);
  void RepaintNow(const Rect& area);
  // A stamp that control put at area (client coordinates), to be on the screen before returning.
  void PaintStamp(const Control& control, const Rect& area, const Stamp& stamp);
  // Stamps that control put together in area, their corners from the area's.
  void PaintStamps(const Control& control, const Rect& area, std::span<const PlacedStamp> stamps);
  // What the window shows in area: its background, then the visible controls in creation order.
  // out is resized to the area; its pixel (0, 0) is the area's top-left corner.
  void Compose(const Rect& area, Bitmap& out) const;

  // Events from the backend (client coordinates and root coordinates).
  void MouseDown(MouseButton button, Point client, Point screen);
  void MouseMove(Point client, Point screen);
  void MouseUp(MouseButton button, Point client, Point screen);
  void Activated();
  // The window system moved the window (placement); the form takes the new place.
  void MovedBySystem(int left, int top);

  std::function<void()> OnActivate;  // every activation
  std::function<void()> OnClose;     // the close box; default hides the window

  FormPeer& Peer() { return *peer_; }

 private:
  // The window shows only the control's picture in area, all of it within the window.
  bool ShowsStampAlone(const Control& control, const Rect& area) const;
  Control* ControlAt(Point client) const;
  WindowSystem& system_;
  FormLayout spec_;
  int left_, top_, width_, height_;
  bool visible_;
  bool skipTaskbar_;
  std::optional<Region> shape_;
  std::vector<std::unique_ptr<Control>> controls_;
  std::vector<std::unique_ptr<Widget>> widgets_;
  Control* captured_ = nullptr;  // the control that took the press while a button is held
  int buttonsHeld_ = 0;
  std::unique_ptr<FormPeer> peer_;
};

}  // namespace platform
