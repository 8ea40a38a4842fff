/*
 * Lays out a modal message window once, in the constructor of the nested Window, and reports how
 * it ended. The text is measured and wrapped first, the box sized from the result, and the widgets
 * placed last. The OK button and the window's own close callback both end in Answer(), which marks
 * the owner and hides the window. Show() only maps the window and returns, so the caller has to
 * run events until Shown() turns false and then ask Answered().
 */
#include "platform/x11/X11MessageBox.h"

#include <algorithm>
#include <vector>

#include "text/MessageText.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Scroll.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

namespace platform::x11 {

namespace {

constexpr Fl_Font TextFont = FL_HELVETICA;
constexpr int TextSize = 14;
constexpr int Margin = 10;
constexpr int IconSide = 50;
constexpr int ButtonWidth = 90;
constexpr int ButtonHeight = 25;
constexpr int MinimumWidth = 260;
constexpr int TitleBarAllowance = 40;  // the window manager's frame above the box

int TextWidth(std::string_view text) {
  fl_font(TextFont, TextSize);
  return static_cast<int>(fl_width(text.data(), static_cast<int>(text.size())) + 0.999);
}

// The lines drawn as they are: no label symbols, no shortcuts.
class MessageLines final : public Fl_Widget {
 public:
  MessageLines(int x, int y, int w, int h, std::vector<std::string> lines)
      : Fl_Widget(x, y, w, h), lines_(std::move(lines)) {}
  void draw() override {
    fl_font(TextFont, TextSize);
    fl_color(FL_FOREGROUND_COLOR);
    // fl_draw takes a baseline, not a top edge, so the first line starts one ascent below y().
    int baseline = y() + fl_height() - fl_descent();
    for (const std::string& line : lines_) {
      fl_draw(line.c_str(), static_cast<int>(line.size()), x(), baseline);
      baseline += fl_height();
    }
  }

 private:
  std::vector<std::string> lines_;
};

}  // namespace

class X11MessageBox::Window final : public Fl_Window {
 public:
  Window(X11MessageBox& owner, Kind kind, const std::string& title, const std::string& text, const Rect& screen,
         const Rect& workArea)
      : Fl_Window(MinimumWidth, 100), owner_(owner), title_(title) {
    const int textRoom = std::max(MessageBoxMaxWidth(screen.Width()) - IconSide - 3 * Margin, ButtonWidth);
    // The floor is 50 + 25 + 30 = 105, which leaves textRows at least 50, the icon's height. A
    // work area 768 high gives room 728 and textRows 673.
    const int room = std::max(workArea.Height() - TitleBarAllowance, IconSide + ButtonHeight + 3 * Margin);
    const int textRows = room - ButtonHeight - 3 * Margin;  // the most the text may take
    fl_font(TextFont, TextSize);
    const int lineHeight = fl_height();
    std::vector<std::string> lines = WrapMessage(text, textRoom, TextWidth);
    const bool scrolls = lineHeight * static_cast<int>(lines.size()) > textRows;
    const int scrollbar = scrolls ? Fl::scrollbar_size() : 0;
    // The bar takes width from the text, so the lines are broken again before anything is measured
    // for the layout.
    if (scrolls) lines = WrapMessage(text, textRoom - scrollbar, TextWidth);  // beside the scroll bar
    int textWidth = 0;
    for (const std::string& line : lines) textWidth = std::max(textWidth, TextWidth(line));
    const int textHeight = lineHeight * static_cast<int>(lines.size());

    const int width = std::max(MinimumWidth, IconSide + 3 * Margin + textWidth + scrollbar);
    const int shownText = std::min(std::max(textHeight, IconSide), textRows);
    const int height = shownText + ButtonHeight + 3 * Margin;
    size(width, height);
    // The toolkit keeps the pointer, not a copy, so title_ must live as long as the window.
    label(title_.c_str());

    // Until end(), each new widget becomes a child of the window, which also deletes it.
    icon_ = new Fl_Box(Margin, Margin, IconSide, IconSide, kind == Kind::Error ? "!" : "i");
    icon_->box(FL_THIN_UP_BOX);
    icon_->labelfont(FL_TIMES_BOLD);
    icon_->labelsize(34);
    icon_->color(FL_BACKGROUND2_COLOR);
    icon_->labelcolor(FL_BLUE);

    const int textLeft = IconSide + 2 * Margin;
    if (scrolls) {
      // Too tall for the screen: the text scrolls, the button stays.
      auto* scroll = new Fl_Scroll(textLeft, Margin, textWidth + scrollbar, shownText);
      scroll->type(Fl_Scroll::VERTICAL);
      new MessageLines(textLeft, Margin, textWidth, textHeight, std::move(lines));
      // Makes the window the current group again; otherwise the button would land inside the
      // scrolled area.
      scroll->end();
    } else {
      new MessageLines(textLeft, Margin, textWidth, textHeight, std::move(lines));
    }
    auto* ok = new Fl_Return_Button(width - Margin - ButtonWidth, height - Margin - ButtonHeight, ButtonWidth,
                                    ButtonHeight, "OK");
    ok->callback([](Fl_Widget*, void* data) { static_cast<Window*>(data)->Answer(); }, this);
    end();
    set_modal();
    callback([](Fl_Widget*, void* data) { static_cast<Window*>(data)->Answer(); }, this);  // Escape, close box
    // With a work area 768 high, a box of 108 sits 330 below its top; the tallest, 728, sits 20
    // below, which leaves space for the title bar.
    position(workArea.Left + std::max(0, (workArea.Width() - width) / 2),
             workArea.Top + std::max(TitleBarAllowance / 2, (workArea.Height() - height) / 2));
    ok->take_focus();
  }

  void Answer() {
    owner_.answered_ = true;
    hide();
  }

 private:
  // The owner's window_ is initialised before answered_, so the constructor may keep this
  // reference but must not set the flag through it.
  X11MessageBox& owner_;
  std::string title_;
  Fl_Box* icon_ = nullptr;
};

X11MessageBox::X11MessageBox(Kind kind, const std::string& title, const std::string& text, const Rect& screen,
                             const Rect& workArea)
    : window_(std::make_unique<Window>(*this, kind, title, text, screen, workArea)) {
  if (kind == Kind::Error) fl_beep(FL_BEEP_ERROR);
}

// Defined here because unique_ptr needs the complete Window to delete it.
X11MessageBox::~X11MessageBox() = default;

void X11MessageBox::Show() { window_->show(); }

bool X11MessageBox::Shown() const { return window_->shown() != 0; }

}  // namespace platform::x11
