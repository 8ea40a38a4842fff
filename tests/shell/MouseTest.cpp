// Dragging with the left button and the options window on the right button.
#include <gtest/gtest.h>

#include "shell/ProgramFixture.h"

namespace {

using platform::MouseButton;
using testing_support::RunningProgram;
using testing_support::TempConfig;

// Plays a mouse over one form in screen coordinates and passes each event on with both the client
// and the screen point. The client point is worked out anew for each event: with the window at
// (280,135), screen (300,150) is client (20,15), and once the window has followed the pointer to
// (310,145) it is (20,15) again.
struct Pointer {
  platform::Form& form;
  void Down(MouseButton button, int x, int y) { form.MouseDown(button, Local(x, y), {x, y}); }
  void Move(int x, int y) { form.MouseMove(Local(x, y), {x, y}); }
  void Up(MouseButton button, int x, int y) { form.MouseUp(button, Local(x, y), {x, y}); }
  // Client coordinates of a screen point, for a window where it is now.
  platform::Point Local(int x, int y) const { return {x - form.Left(), y - form.Top()}; }
};

TEST(Mouse, DragMovesByExactlyThePointersMovementHorizontalFirst) {
  TempConfig config;
  RunningProgram run(programs::Lumatick2Table, config);
  run.StartAndRun(500);
  platform::Form& form = run.Clock().ClockForm();
  Pointer pointer{form};
  // Drops the calls made while starting, so the exact list below holds the drag alone.
  run.system.ClearCalls();
  pointer.Down(MouseButton::Left, 300, 150);
  pointer.Move(310, 145);
  pointer.Move(900, 145);  // far outside the window: the capture keeps the moves coming
  pointer.Up(MouseButton::Left, 900, 145);
  EXPECT_EQ(form.Left(), 280 + 600);
  EXPECT_EQ(form.Top(), 135 - 5);
  // Each axis is a call of its own, and an axis that did not change makes none. The first motion
  // is +10,-5 and gives two calls; the second is +590,0 and gives one; the release at the same
  // point adds nothing.
  EXPECT_EQ(run.system.CallsOf("Form1"),
            (std::vector<std::string>{"Move(290,135)", "Move(290,130)", "Move(880,130)"}));
}

// No Move comes between press and release, so the whole +15,+100 has to come from the release.
// With Moveable off the same release must leave the window at (280,135).
TEST(Mouse, TheReleaseIsTheDragsLastMove) {
  // A release that comes with the last motion in one burst: the motion may never be reported.
  struct Case {
    const char* store;
    int left, top;
  } cases[] = {{"", 280 + 15, 135 + 100}, {"\"Moveable\"=\"false\"\n", 280, 135}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.store);
    TempConfig config;
    config.WriteStore("Lumatick2", c.store);
    RunningProgram run(programs::Lumatick2Table, config);
    run.StartAndRun(500);
    platform::Form& form = run.Clock().ClockForm();
    Pointer pointer{form};
    pointer.Down(MouseButton::Left, 300, 150);
    pointer.Up(MouseButton::Left, 315, 250);
    EXPECT_EQ(form.Left(), c.left);
    EXPECT_EQ(form.Top(), c.top);
    // A drag still active would take the window along by another 85 pixels.
    pointer.Move(400, 400);  // the drag has ended
    EXPECT_EQ(form.Left(), c.left);
  }
}

// A click in place still ends a drag, so it shows what the release does by itself: a repaint when
// "Back" is 2, none when it is 0.
TEST(Mouse, PressAndReleaseWithoutMotionMovesNothingAndRepaintsOnlyInClearMode) {
  struct Case {
    const shell::ProgramTable* table;
    const char* store;
    bool repaints;
  } cases[] = {
      {&programs::LumatickTable, "\"Back\"=\"2\"\n", true},
      {&programs::Lumatick2Table, "\"Back\"=\"2\"\n", true},
      {&programs::Lumatick2Table, "\"Back\"=\"0\"\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.table->Name) + c.store);
    TempConfig config;
    config.WriteStore(c.table->Name, c.store);
    RunningProgram run(*c.table, config);
    run.StartAndRun(500);
    Pointer pointer{run.Clock().ClockForm()};
    run.system.ClearCalls();
    pointer.Down(MouseButton::Left, 300, 150);
    pointer.Up(MouseButton::Left, 300, 150);
    auto calls = run.system.CallsOf("Form1");
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](auto& s) { return s.rfind("Move", 0) == 0; }), 0);
    // A screen copy stands as the sign of a repaint here. It is looked for among all the calls,
    // not just those of Form1.
    bool copied = std::find_if(run.system.Calls().begin(), run.system.Calls().end(), [](auto& s) {
                    return s.rfind("CopyScreen", 0) == 0;
                  }) != run.system.Calls().end();
    EXPECT_EQ(copied, c.repaints);
  }
}

TEST(Mouse, NotMoveableStaysAndTheRightButtonStillShowsTheOptions) {
  TempConfig config;
  config.WriteStore("Lumatick", "\"Moveable\"=\"false\"\n");
  RunningProgram run(programs::LumatickTable, config);
  run.StartAndRun(500);
  Pointer pointer{run.Clock().ClockForm()};
  pointer.Down(MouseButton::Left, 300, 150);
  pointer.Move(350, 200);
  pointer.Up(MouseButton::Left, 350, 200);
  EXPECT_EQ(run.Clock().ClockForm().Left(), 280);
  // Checked before the right press, so that the window seen afterwards can only have come from
  // that button.
  EXPECT_FALSE(run.program->Options().Form().Visible());
  pointer.Down(MouseButton::Right, 300, 150);
  // The press alone is enough; no release has been sent yet.
  EXPECT_TRUE(run.program->Options().Form().Visible());
}

TEST(Mouse, RightButtonOnAShownOptionsWindowLeavesItAlone) {
  TempConfig config;
  RunningProgram run(programs::Lumatick2Table, config);
  run.StartAndRun(500);
  run.program->Options().Form().Show();
  // Has to follow Show, whose own calls would otherwise fill the list that must stay empty.
  run.system.ClearCalls();
  Pointer pointer{run.Clock().ClockForm()};
  pointer.Down(MouseButton::Right, 300, 150);
  pointer.Up(MouseButton::Right, 300, 150);
  // Not a single call may reach the options window, so showing it a second time would fail here
  // too.
  EXPECT_TRUE(run.system.CallsOf(run.program->Options().Form().Description().Name).empty());
  EXPECT_EQ(run.Clock().ClockForm().Left(), 280);
}

TEST(Mouse, MiddleButtonDuringALeftDragTakesAFreshOrigin) {
  TempConfig config;
  RunningProgram run(programs::Lumatick2Table, config);
  run.StartAndRun(500);
  platform::Form& form = run.Clock().ClockForm();
  // The middle press reports a point 40 pixels away; the next move is measured from there.
  form.MouseDown(MouseButton::Left, {20, 15}, {300, 150});
  form.MouseDown(MouseButton::Middle, {20, 15}, {340, 150});
  // The events go to the form directly with a fixed client point, so only the screen point tells
  // of motion. From the middle press that is 345 - 340 = 5, hence 285; measured from the left
  // press it would be 45, hence 325.
  form.MouseMove({20, 15}, {345, 150});
  EXPECT_EQ(form.Left(), 285);
  form.MouseUp(MouseButton::Middle, {20, 15}, {345, 150});
  form.MouseUp(MouseButton::Left, {20, 15}, {345, 150});
  // With both buttons up the origin must no longer count, or this move would shift the window
  // again.
  form.MouseMove({20, 15}, {400, 150});
  EXPECT_EQ(form.Left(), 285);
}

// The strips start at 20, 100 and 180 from the left. Dragging the second by +20,+20 takes it from
// (100,135) to (120,155), and the saved settings must show the same: its own keys changed, its
// neighbours' left positions as before.
TEST(Mouse, DraggingAStripMovesOnlyThatStrip) {
  TempConfig config;
  RunningProgram run(programs::Lumatick3Table, config);
  run.StartAndRun(10);
  auto windows = run.Face().Windows();
  Pointer pointer{*windows[1].Form};
  pointer.Down(MouseButton::Left, 105, 140);
  pointer.Move(125, 160);
  pointer.Up(MouseButton::Left, 125, 160);
  EXPECT_EQ(windows[0].Form->Left(), 20);
  EXPECT_EQ(windows[1].Form->Left(), 120);
  EXPECT_EQ(windows[1].Form->Top(), 155);
  EXPECT_EQ(windows[2].Form->Left(), 180);
  // The store is read only after Finish, when the dragged position is expected in it.
  run.program->Finish();
  std::string text = config.ReadStore("Lumatick3");
  EXPECT_NE(text.find("\"Left2\"=\"120\""), std::string::npos);
  EXPECT_NE(text.find("\"Top2\"=\"155\""), std::string::npos);
  EXPECT_NE(text.find("\"Left3\"=\"180\""), std::string::npos);
  // The first strip's key carries no number, unlike "Left2" and "Left3".
  EXPECT_NE(text.find("\"Left\"=\"20\""), std::string::npos);
}

// The rows for 7 and 6 sit on either side of a step: the font stays at 8 points from lamp size 16
// down to 7, then drops to 3.
TEST(StripFont, SizeFollowsTheLampSize) {
  struct Case {
    int ledSize, points;
  } cases[] = {{16, 8}, {7, 8}, {6, 3}, {4, 1}};
  for (const auto& c : cases) {
    TempConfig config;
    config.WriteStore("Lumatick", "\"LEDSize\"=\"" + std::to_string(c.ledSize) + "\"\n\"Seconds\"=\"false\"\n");
    RunningProgram run(programs::LumatickTable, config);
    // Stops the test before the panel is dereferenced below.
    ASSERT_NE(run.StripPanel(), nullptr);
    EXPECT_EQ(run.StripPanel()->Font().Size, c.points) << c.ledSize;
    EXPECT_EQ(run.StripPanel()->Font().Name, "Unknown");
  }
}

}  // namespace
