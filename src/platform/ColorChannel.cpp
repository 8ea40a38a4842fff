/*
 * Filters what is typed for a colour channel: ChannelText stops as soon as the number passes 255,
 * so long input cannot overflow int, and ChannelValue filters again, so std::stoi sees only
 * digits.
 */
#include "platform/ColorChannel.h"

namespace platform {

namespace {
constexpr int MaxChannel = 255;
}

std::string ChannelText(const std::string& typed) {
  if (typed.find('-') != std::string::npos) return "0";
  int value = 0;
  bool any = false;
  for (char c : typed) {
    if (c < '0' || c > '9') continue;
    any = true;
    value = value * 10 + (c - '0');
    if (value > MaxChannel) return std::to_string(MaxChannel);
  }
  return any ? std::to_string(value) : std::string();
}

int ChannelValue(const std::string& kept) {
  const std::string text = ChannelText(kept);
  return text.empty() ? 0 : std::stoi(text);
}

}  // namespace platform
