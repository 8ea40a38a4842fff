#pragma once
// For the font code of this layer only: what fontconfig is asked for a family and weight.
#include <fontconfig/fontconfig.h>

#include <string>

namespace platform {

// A pattern for family (any family when empty) at regular or bold weight, with the
// configuration's and the default substitutions done; the caller destroys it. Null when out of
// memory.
FcPattern* FontPattern(const std::string& family, bool bold);

}  // namespace platform
