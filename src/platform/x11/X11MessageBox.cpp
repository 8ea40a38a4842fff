#include "platform/x11/X11MessageBox.h"

#include <algorithm>
#include <vector>

#include "text/MessageText.h"
#include "platform/x11/X11WidgetLook.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Scroll.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

namespace platform::x11 {

namespace {

constexpr Fl_Font UsualFont = FL_HELVETICA;  // the toolkit's "sans"

// The box's sizes at 96 dpi, and at the screen's factor.
struct BoxMetrics {
  int TextSize = 14;
  int Margin = 10;
  int IconSide = 50;
  int IconTextSize = 34;
  int ButtonWidth = 90;
  int ButtonHeight = 25;
  int MinimumWidth = 260;
  int TitleBarAllowance = 40;  // the window manager's frame above the box
  int Scrollbar = 0;           // the toolkit's

  static BoxMetrics At(int n) {
    BoxMetrics m;
    m.Scrollbar = Fl::scrollbar_size();
    for (int* size : {&m.TextSize, &m.Margin, &m.IconSide, &m.IconTextSize, &m.ButtonWidth, &m.ButtonHeight,
                      &m.MinimumWidth, &m.TitleBarAllowance, &m.Scrollbar})
      *size *= n;
    return m;
  }
};

int TextWidth(Fl_Font font, std::string_view text, int textSize) {
  fl_font(font, textSize);
  return static_cast<int>(fl_width(text.data(), static_cast<int>(text.size())) + 0.999);
}

// The lines drawn as they are: no label symbols, no shortcuts.
class MessageLines final : public Fl_Widget {
 public:
  MessageLines(int x, int y, int w, int h, Fl_Font font, std::vector<std::string> lines, int textSize)
      : Fl_Widget(x, y, w, h), font_(font), lines_(std::move(lines)), textSize_(textSize) {}
  void draw() override {
    fl_font(font_, textSize_);
    fl_color(FL_FOREGROUND_COLOR);
    int baseline = y() + fl_height() - fl_descent();
    for (const std::string& line : lines_) {
      fl_draw(line.c_str(), static_cast<int>(line.size()), x(), baseline);
      baseline += fl_height();
    }
  }

 private:
  Fl_Font font_;
  std::vector<std::string> lines_;
  int textSize_;
};

}  // namespace

class X11MessageBox::Window final : public Fl_Window {
 public:
  Window(X11MessageBox& owner, Kind kind, const std::string& title, const std::string& text, const Rect& screen,
         const Rect& workArea, const BoxMetrics& m)
      : Fl_Window(m.MinimumWidth, 100), owner_(owner), title_(title) {
    // One font for the whole text, one that has all its characters.
    const Fl_Font font = FontForText(UsualFont, "sans", false, text);
    auto measure = [&m, font](std::string_view line) { return TextWidth(font, line, m.TextSize); };
    const int textRoom = std::max(MessageBoxMaxWidth(screen.Width()) - m.IconSide - 3 * m.Margin, m.ButtonWidth);
    const int room = std::max(workArea.Height() - m.TitleBarAllowance, m.IconSide + m.ButtonHeight + 3 * m.Margin);
    const int textRows = room - m.ButtonHeight - 3 * m.Margin;  // the most the text may take
    fl_font(font, m.TextSize);
    const int lineHeight = fl_height();
    std::vector<std::string> lines = WrapMessage(text, textRoom, measure);
    const bool scrolls = lineHeight * static_cast<int>(lines.size()) > textRows;
    const int scrollbar = scrolls ? m.Scrollbar : 0;
    if (scrolls) lines = WrapMessage(text, textRoom - scrollbar, measure);  // beside the scroll bar
    int textWidth = 0;
    for (const std::string& line : lines) textWidth = std::max(textWidth, measure(line));
    const int textHeight = lineHeight * static_cast<int>(lines.size());

    const int width = std::max(m.MinimumWidth, m.IconSide + 3 * m.Margin + textWidth + scrollbar);
    const int shownText = std::min(std::max(textHeight, m.IconSide), textRows);
    const int height = shownText + m.ButtonHeight + 3 * m.Margin;
    size(width, height);
    label(title_.c_str());

    icon_ = new Fl_Box(m.Margin, m.Margin, m.IconSide, m.IconSide, kind == Kind::Error ? "!" : "i");
    icon_->box(FL_THIN_UP_BOX);
    icon_->labelfont(FL_TIMES_BOLD);
    icon_->labelsize(m.IconTextSize);
    icon_->color(FL_BACKGROUND2_COLOR);
    icon_->labelcolor(FL_BLUE);

    const int textLeft = m.IconSide + 2 * m.Margin;
    if (scrolls) {
      // Too tall for the screen: the text scrolls, the button stays.
      auto* scroll = new Fl_Scroll(textLeft, m.Margin, textWidth + scrollbar, shownText);
      scroll->type(Fl_Scroll::VERTICAL);
      scroll->scrollbar_size(m.Scrollbar);
      new MessageLines(textLeft, m.Margin, textWidth, textHeight, font, std::move(lines), m.TextSize);
      scroll->end();
    } else {
      new MessageLines(textLeft, m.Margin, textWidth, textHeight, font, std::move(lines), m.TextSize);
    }
    auto* ok = new Fl_Return_Button(width - m.Margin - m.ButtonWidth, height - m.Margin - m.ButtonHeight,
                                    m.ButtonWidth, m.ButtonHeight, "OK");
    ok->labelsize(m.TextSize);
    ok->callback([](Fl_Widget*, void* data) { static_cast<Window*>(data)->Answer(); }, this);
    end();
    set_modal();
    callback([](Fl_Widget*, void* data) { static_cast<Window*>(data)->Answer(); }, this);  // Escape, close box
    position(workArea.Left + std::max(0, (workArea.Width() - width) / 2),
             workArea.Top + std::max(m.TitleBarAllowance / 2, (workArea.Height() - height) / 2));
    ok->take_focus();
  }

  void Answer() {
    owner_.answered_ = true;
    hide();
  }

 private:
  X11MessageBox& owner_;
  std::string title_;
  Fl_Box* icon_ = nullptr;
};

X11MessageBox::X11MessageBox(Kind kind, const std::string& title, const std::string& text, const Rect& screen,
                             const Rect& workArea, int scale)
    : window_(std::make_unique<Window>(*this, kind, title, text, screen, workArea, BoxMetrics::At(scale))) {
  if (kind == Kind::Error) fl_beep(FL_BEEP_ERROR);
}

X11MessageBox::~X11MessageBox() = default;

void X11MessageBox::Show() { window_->show(); }

bool X11MessageBox::Shown() const { return window_->shown() != 0; }

}  // namespace platform::x11
