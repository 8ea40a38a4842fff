/*
 * Builds one strip's window with an image filling it and a drag, and later moves it to the
 * coordinates the settings hold.
 */
#include "shell/StripWindow.h"

namespace shell {

StripWindow::StripWindow(platform::WindowSystem& system, const char* className, const StripPlace& place,
                         platform::Point& dragOrigin, const bool& moveable)
    : form_(std::make_unique<platform::Form>(system, LampWindowSpec(className, place.Window))),
      image_(&form_->AddImage("FaceImage")),
      drag_(*form_, dragOrigin, moveable),
      place_(place) {
  image_->SetAlign(platform::Align::Client);
}

void StripWindow::PlaceFrom(const core::Settings& settings) {
  form_->SetTop(settings.*place_.Top);
  form_->SetLeft(settings.*place_.Left);
  // From now on RecordPlaces writes this strip's position back.
  placed_ = true;
}

}  // namespace shell
