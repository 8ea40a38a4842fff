#pragma once
#include <string>

namespace platform {

// What a colour channel's field of the colour dialog keeps as it is typed: the digits, without
// leading zeros, and never more than 255 ("99999" keeps "255") nor below 0 (a '-' keeps "0").
// Anything else typed is left out; nothing typed stays empty, which is 0.
std::string ChannelText(const std::string& typed);

// The channel a kept text stands for: 0 to 255.
int ChannelValue(const std::string& kept);

}  // namespace platform
