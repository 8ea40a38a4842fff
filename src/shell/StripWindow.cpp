#include "shell/StripWindow.h"

namespace shell {


StripWindow::StripWindow(platform::WindowSystem& system, const char* className, const WindowPlace& place,
                         platform::Point& dragOrigin, const bool& moveable, std::function<void()> showOptions,
                         std::int32_t& top, std::int32_t& left)
    : form_(std::make_unique<platform::Form>(system, LampWindowSpec(className, place))),
      image1_(&form_->AddImage("Image1")),
      drag_{*form_, Dragging, dragOrigin, moveable, std::move(showOptions)},
      top_(top),
      left_(left) {
  image1_->SetAlign(platform::Align::Client);
  image1_->OnMouseDown = [this](const platform::MouseEvent& e) { Panel1MouseDown(e); };
  image1_->OnMouseMove = [this](const platform::MouseEvent& e) { Panel1MouseMove(e); };
  image1_->OnMouseUp = [this](const platform::MouseEvent& e) { Panel1MouseUp(e); };
}

void StripWindow::PlaceFromSettings() {
  form_->SetTop(top_);
  form_->SetLeft(left_);
  placed_ = true;
}

void StripWindow::FormDestroy() {
  if (!placed_) return;
  top_ = form_->Top();
  left_ = form_->Left();
}

}  // namespace shell
