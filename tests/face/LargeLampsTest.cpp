// Lamps larger than the face picture's start: the whole face is drawn, every lamp and the PM lamp.
#include <gtest/gtest.h>

#include <string>

#include "platform/SystemColors.h"
#include "shell/ProgramFixture.h"

namespace {

using testing_support::RunningProgram;
using testing_support::TempConfig;

TEST(LargeLamps, TheFacePictureCoversTheWholeFaceAtEveryLampSize) {
  struct Case {
    const shell::ProgramTable* table;
    const char* settings;
  } cases[] = {
      {&programs::LumatickTable, "\"Military\"=\"4\"\n"},
      {&programs::LumatickTable, "\"Military\"=\"3\"\n\"UpperDisplay\"=\"false\"\n"},
      {&programs::Lumatick2Table, ""},
  };
  for (const Case& c : cases) {
    for (int size : {1, 16, 32, 33, 64, 100, 255}) {
      SCOPED_TRACE(std::string(c.table->Name) + " " + c.settings + " LEDSize " + std::to_string(size));
      TempConfig config;
      config.WriteStore(c.table->Name, std::string(c.settings) + "\"LEDSize\"=\"" + std::to_string(size) + "\"\n");
      RunningProgram run(*c.table, config);
      run.StartAndRun(1500);
      const platform::Form& form = run.Clock().ClockForm();
      const platform::Bitmap& picture = run.Clock().FaceImage().Picture();
      EXPECT_GE(picture.Width(), form.ClientWidth());
      EXPECT_GE(picture.Height(), form.ClientHeight());
      EXPECT_GE(picture.Width(), 275);  // the start size stays the least
      EXPECT_GE(picture.Height(), 275);
    }
  }
}

TEST(LargeLamps, AtLampSize64EveryLampOfLumatickAndItsPmLampAreDrawnOnTheWindow) {
  constexpr int S = 64;
  constexpr int Strip = 17;
  TempConfig config;
  config.WriteStore("Lumatick", "\"LEDSize\"=\"64\"\n\"Military\"=\"4\"\n");
  RunningProgram run(programs::LumatickTable, config, 15, 0, 0);  // afternoon: the PM lamp lit
  run.StartAndRun(1500);
  shell::ClockModel& clock = run.Clock();
  const platform::Form& form = clock.ClockForm();
  ASSERT_EQ(form.ClientWidth(), 544);  // 8.5 S
  const int rows = 5;
  for (int column = 0; column < 5; ++column)
    for (int row = 0; row < rows; ++row) clock.SetLamp(column, row, true);
  run.system.Advance(10);
  const platform::Bitmap& shown = run.system.WindowContent(form);
  const std::uint32_t lit = platform::ToRgb(clock.Settings().LedOnIn);
  // The cell corners at S = 16, four times over: the hour column 8 in, the minutes a half cell
  // further, the seconds another; a row every S. A point of the inner disc below the highlight.
  const int gap[5] = {S / 2, S, S, S + S / 2, S + S / 2};
  for (int column = 0; column < 5; ++column) {
    for (int row = 0; row < rows; ++row) {
      SCOPED_TRACE("column " + std::to_string(column) + ", row " + std::to_string(row));
      int x = column * S + gap[column] + S / 2, y = row * S + S * 3 / 4 + Strip;
      EXPECT_EQ(shown.Pixel(x, y), lit);
    }
  }
  // The PM lamp: Round(6 S) + S across, one S down.
  EXPECT_EQ(shown.Pixel(6 * S + S + S / 2, S + S * 3 / 4 + Strip), lit);
}

}  // namespace
