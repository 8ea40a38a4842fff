#pragma once
// The modal colour dialog: red, green and blue each as a slider and a field that keeps the
// channel within 0 to 255 as it is typed, a sample of the colour, OK and Cancel. The toolkit's
// own chooser takes any typed number and wraps it into an arbitrary colour.
#include <array>
#include <cstdint>
#include <memory>

class Fl_Box;
class Fl_Double_Window;
class Fl_Input;
class Fl_Slider;

namespace platform::x11 {

class ColorDialog {
 public:
  // Preset to rgb ($RRGGBB), drawn at the screen's whole factor scale.
  ColorDialog(std::uint32_t rgb, int scale);
  ~ColorDialog();
  ColorDialog(const ColorDialog&) = delete;
  ColorDialog& operator=(const ColorDialog&) = delete;

  void Show();
  bool Shown() const;
  bool Confirmed() const { return confirmed_; }
  std::uint32_t Rgb() const;

 private:
  struct Channel {
    Fl_Slider* Slider = nullptr;
    Fl_Input* Field = nullptr;
    int Value = 0;
  };
  void Typed(Channel& channel);
  void Slid(Channel& channel);
  void ShowSample();
  void Close(bool confirmed);

  std::unique_ptr<Fl_Double_Window> window_;
  std::array<Channel, 3> channels_{};  // red, green, blue
  Fl_Box* sample_ = nullptr;
  bool confirmed_ = false;
};

}  // namespace platform::x11
