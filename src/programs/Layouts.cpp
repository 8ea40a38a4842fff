/*
 * Picks an options window layout by the program's name.
 */
#include "programs/Layouts.h"

#include <string_view>

#include "programs/Tables.h"

namespace programs {

// The string_view makes these comparisons go by characters and not by address, so a copied table
// finds its layout too. A name that matches neither test gets the BCD clock's layout, so a new
// program needs its own line here.
const dialogs::OptionsLayout& OptionsLayoutFor(const shell::ProgramTable& table) {
  const std::string_view name = table.Name;
  if (name == Lumatick3Table.Name) return Lumatick3Options;
  if (name == Lumatick2Table.Name) return Lumatick2Options;
  return LumatickOptions;
}

}  // namespace programs
