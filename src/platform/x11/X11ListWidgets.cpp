// The picture browser's lists: the drive list drops down, the directory and file lists hold.
// Their model calls run after the toolkit's event: the call may refill the very list.
#include <string>
#include <vector>

#include "platform/x11/X11WidgetLook.h"
#include "platform/x11/X11WidgetPeer.h"

#include <FL/Fl.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Menu_Item.H>

namespace platform::x11 {

namespace {

ListBox& ListOf(Widget& widget) { return static_cast<ListBox&>(widget); }

// The toolkit draws a list in one font: one that has every character of every item.
Fl_Font ListTextFont(const Font& font, const std::vector<std::string>& items) {
  std::string all;
  for (const std::string& item : items) all += item;
  return ToFlFont(font, all);
}

class DriveListPeer final : public FlPeer {
 public:
  DriveListPeer(Widget& widget, Fl_Group& window, core::Color background) : FlPeer(widget, background) {
    Rect b = widget.Bounds();
    choice_ = new Fl_Choice(b.Left, b.Top, b.Width(), b.Height());
    choice_->down_box(FL_BORDER_BOX);
    choice_->callback(
        [](Fl_Widget*, void* data) {
          auto* self = static_cast<DriveListPeer*>(data);
          int index = self->choice_->value();
          self->ToModelLater([self, index] { ListOf(self->widget_).SetItemIndex(index); });
        },
        this);
    Adopt(choice_, window);
  }
  ~DriveListPeer() override { choice_->menu(nullptr); }

 private:
  void Refresh() override {
    const ListBox& list = ListOf(widget_);
    const Font font = ListFont(widget_);
    choice_->textfont(ListTextFont(font, list.Items()));
    choice_->textsize(ToFlSize(font));
    choice_->textcolor(ToFlColor(font.Color));
    if (list.Items() != shown_) {
      shown_ = list.Items();
      labels_.clear();
      for (const std::string& item : shown_) labels_.push_back(LiteralLabel(item));
      // The menu points into labels_, which stays unchanged until the next refill.
      menu_.assign(labels_.size() + 1, Fl_Menu_Item{});
      for (std::size_t i = 0; i < labels_.size(); ++i) menu_[i].text = labels_[i].c_str();
      choice_->menu(menu_.data());
    }
    int index = list.ItemIndex();
    if (index >= 0 && index < static_cast<int>(labels_.size()))
      choice_->value(index);
    else
      choice_->value(static_cast<const Fl_Menu_Item*>(nullptr));
  }
  Fl_Choice* choice_;
  std::vector<std::string> shown_;
  std::vector<std::string> labels_;
  std::vector<Fl_Menu_Item> menu_;
};

// A list that tells its owner about a selection made by mouse or keys, and a double click.
class HoldList final : public Fl_Hold_Browser {
 public:
  HoldList(int x, int y, int w, int h) : Fl_Hold_Browser(x, y, w, h) {}
  std::function<void(int)> OnSelect;  // the selected item's index, -1 for none
  std::function<void()> OnDoubleClick;
  int handle(int event) override {
    if (event == FL_PUSH) doubleClick_ = Fl::event_clicks() > 0 && Fl::event_button() == FL_LEFT_MOUSE;
    int used = Fl_Hold_Browser::handle(event);
    if ((event == FL_RELEASE || event == FL_KEYBOARD) && OnSelect) OnSelect(value() - 1);
    if (event == FL_RELEASE && doubleClick_) {
      doubleClick_ = false;
      if (OnDoubleClick) OnDoubleClick();
    }
    return used;
  }

 private:
  bool doubleClick_ = false;
};

class HoldListPeer final : public FlPeer {
 public:
  HoldListPeer(Widget& widget, Fl_Group& window, core::Color background) : FlPeer(widget, background) {
    Rect b = widget.Bounds();
    list_ = new HoldList(b.Left, b.Top, b.Width(), b.Height());
    list_->format_char(0);  // names are shown as they are, never as formatting
    list_->column_char(0);
    list_->color(ToFlColor(0x00FFFFFF));
    const int scale = widget.Owner().System().Scale();
    if (scale > 1) list_->scrollbar_size(Fl::scrollbar_size() * scale);
    list_->callback([](Fl_Widget*, void*) {});
    list_->OnSelect = [this](int index) {
      if (index == ListOf(widget_).ItemIndex()) return;
      ToModelLater([this, index] { ListOf(widget_).SetItemIndex(index); });
    };
    list_->OnDoubleClick = [this] { ToModelLater([this] { ListOf(widget_).DoubleClick(); }); };
    Adopt(list_, window);
  }

 private:
  void Refresh() override {
    const ListBox& list = ListOf(widget_);
    const Font font = ListFont(widget_);
    list_->textfont(ListTextFont(font, list.Items()));
    list_->textsize(ToFlSize(font));
    list_->textcolor(ToFlColor(font.Color));
    if (list.Items() != shown_) {
      shown_ = list.Items();
      list_->clear();
      for (const std::string& item : shown_) list_->add(item.c_str());
    }
    int index = list.ItemIndex();
    if (index >= 0 && index < list_->size()) {
      list_->select(index + 1);
      list_->make_visible(index + 1);
    } else {
      list_->deselect();
    }
  }
  HoldList* list_;
  std::vector<std::string> shown_;
};

}  // namespace

std::unique_ptr<FlPeer> CreateListPeer(Widget& widget, Fl_Group& window, core::Color background) {
  if (widget.Kind() == WidgetKind::DriveList) return std::make_unique<DriveListPeer>(widget, window, background);
  return std::make_unique<HoldListPeer>(widget, window, background);
}

}  // namespace platform::x11
