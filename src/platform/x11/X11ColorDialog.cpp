/*
 * Builds a modal window for picking a colour and keeps its three views of each channel in step:
 * the slider, the text field and the stored Value. A change in either control goes through Slid or
 * Typed, which updates Value, then the other control, then the sample. Rgb packs the stored
 * values, so it can be read while the dialog is open or after Close has hidden it. Whether the
 * result counts is told by Confirmed, which only OK sets to true.
 */
#include "platform/x11/X11ColorDialog.h"

#include <string>

#include "platform/ColorChannel.h"
#include "platform/x11/X11DialogScale.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Slider.H>

namespace platform::x11 {

namespace {

constexpr int Width = 300, Height = 150, Margin = 8, Row = 24, LabelWidth = 48, FieldWidth = 48, SampleWidth = 56;
constexpr const char* Names[] = {"Red:", "Green:", "Blue:"};

}  // namespace

ColorDialog::ColorDialog(std::uint32_t rgb, int scale) {
  Fl_Group* open = Fl_Group::current();
  // A new widget joins the current group, so none may be current while the window is made, or it
  // would become a child of the caller's group. The caller's group is restored at the end.
  Fl_Group::current(nullptr);
  window_ = std::make_unique<Fl_Double_Window>(Width, Height, "Color");
  window_->set_modal();
  window_->callback([](Fl_Widget*, void* data) { static_cast<ColorDialog*>(data)->Close(false); }, this);
  const int sliderLeft = Margin + LabelWidth;
  // Leaves 300 - 24 - 48 - 48 - 56 - 8 = 116 pixels, so the field ends at 228 and the sample
  // starts at 236.
  const int sliderWidth = Width - 3 * Margin - LabelWidth - FieldWidth - SampleWidth - Margin;
  for (std::size_t i = 0; i < channels_.size(); ++i) {
    Channel& channel = channels_[i];
    // The shifts are 16, 8 and 0: 0xFF8000 presets the channels to 255, 128 and 0.
    channel.Value = static_cast<int>((rgb >> (16 - 8 * i)) & 0xFF);
    const int y = Margin + static_cast<int>(i) * (Row + 6);
    auto* label = new Fl_Box(Margin, y, LabelWidth, Row, Names[i]);
    label->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
    channel.Slider = new Fl_Slider(sliderLeft, y + 4, sliderWidth, Row - 8);
    channel.Slider->type(FL_HOR_NICE_SLIDER);
    channel.Slider->bounds(0, 255);
    channel.Slider->step(1);
    channel.Slider->value(channel.Value);
    // The callback's data pointer is taken by the dialog, so the channel is found by comparing
    // widgets.
    channel.Slider->callback([](Fl_Widget* slider, void* data) {
      auto* self = static_cast<ColorDialog*>(data);
      for (Channel& c : self->channels_)
        if (c.Slider == slider) self->Slid(c);
    }, this);
    channel.Field = new Fl_Input(sliderLeft + sliderWidth + Margin, y, FieldWidth, Row);
    channel.Field->when(FL_WHEN_CHANGED);
    channel.Field->value(std::to_string(channel.Value).c_str());
    channel.Field->callback([](Fl_Widget* field, void* data) {
      auto* self = static_cast<ColorDialog*>(data);
      for (Channel& c : self->channels_)
        if (c.Field == field) self->Typed(c);
    }, this);
  }
  sample_ = new Fl_Box(Width - Margin - SampleWidth, Margin, SampleWidth, 3 * Row + 12);
  sample_->box(FL_DOWN_BOX);
  const int buttons = Height - Margin - Row;
  auto* ok = new Fl_Return_Button(Width - Margin - 2 * 84 - 8, buttons, 84, Row, "OK");
  ok->callback([](Fl_Widget*, void* data) { static_cast<ColorDialog*>(data)->Close(true); }, this);
  auto* cancel = new Fl_Button(Width - Margin - 84, buttons, 84, Row, "Cancel");
  cancel->callback([](Fl_Widget*, void* data) { static_cast<ColorDialog*>(data)->Close(false); }, this);
  window_->end();
  // Positions above are in unscaled units, so scaling waits until the children have been added.
  ScaleDialog(*window_, scale);
  Fl_Group::current(open);
  ShowSample();
}

ColorDialog::~ColorDialog() = default;

void ColorDialog::Show() {
  window_->position((Fl::w() - window_->w()) / 2, (Fl::h() - window_->h()) / 2);
  window_->show();
}

bool ColorDialog::Shown() const { return window_->shown() && window_->visible(); }

std::uint32_t ColorDialog::Rgb() const {
  return static_cast<std::uint32_t>(channels_[0].Value) << 16 | static_cast<std::uint32_t>(channels_[1].Value) << 8 |
         static_cast<std::uint32_t>(channels_[2].Value);
}

void ColorDialog::Typed(Channel& channel) {
  const std::string typed = channel.Field->value();
  const std::string kept = ChannelText(typed);
  // The text is written back only if the filter changed it, since setting it moves the cursor and
  // would disturb typing in the middle of a number.
  if (kept != typed) {
    channel.Field->value(kept.c_str());
    channel.Field->position(channel.Field->size());
  }
  channel.Value = ChannelValue(kept);
  // Setting a slider or field from code runs no callback, so Typed and Slid do not set each other
  // off.
  channel.Slider->value(channel.Value);
  ShowSample();
}

void ColorDialog::Slid(Channel& channel) {
  channel.Value = static_cast<int>(channel.Slider->value());
  channel.Field->value(std::to_string(channel.Value).c_str());
  ShowSample();
}

void ColorDialog::ShowSample() {
  sample_->color(fl_rgb_color(static_cast<uchar>(channels_[0].Value), static_cast<uchar>(channels_[1].Value),
                              static_cast<uchar>(channels_[2].Value)));
  sample_->redraw();
}

void ColorDialog::Close(bool confirmed) {
  confirmed_ = confirmed;
  window_->hide();
}

}  // namespace platform::x11
