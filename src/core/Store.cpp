/*
 * Lowers each name before storing or finding it, so names that differ only in ASCII case share one
 * entry, the last one set.
 */
#include "core/Store.h"

#include "core/Ascii.h"

namespace core {

std::string StoreValues::Text(const std::string& name, const std::string& defaultText) const {
  const auto found = values_.find(LoweredAscii(name));
  if (found == values_.end()) return defaultText;
  // Present but not text is an error, not a reason to fall back to defaultText.
  if (!found->second.IsText) throw StoreError("value " + name + " is not a text");
  return found->second.Text;
}

void StoreValues::SetText(const std::string& name, std::string text) {
  values_[LoweredAscii(name)] = Value{true, std::move(text)};
}

void StoreValues::SetNotText(const std::string& name) { values_[LoweredAscii(name)] = Value{false, {}}; }

void StoreValues::AddNote(std::string note) { notes_.push_back(std::move(note)); }

}  // namespace core
