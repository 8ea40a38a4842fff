// A window of ours that another client destroys, and the X errors that follow, never crash a
// program: with its clock window gone it saves and ends with status 0; otherwise it goes on.
#include <signal.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "Harness.h"

namespace e2e {
namespace {

// xdotool's windowclose destroys the window from its own connection, as any client may.
void DestroyFromAnotherClient(Window window) {
  std::string command = "xdotool windowclose " + std::to_string(window);
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(WindowLoss, ALampWindowDestroyedByAnotherClientSavesAndEndsWithZero) {
  struct Case {
    const char* program;
    const char* instance;  // the window destroyed
    int left;              // the clock window's place, as saved
  } cases[] = {{"Lumatick", "form1", 280}, {"Lumatick2", "form1", 280}, {"Lumatick3", "form1", 20},
               {"Lumatick3", "form2", 20}};
  Desktop desktop;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.instance);
    ConfigHome config;
    auto process = Process::Launch(c.program, config);
    std::optional<Window> window = desktop.WaitForWindow(process->Pid(), c.instance);
    ASSERT_TRUE(window);
    std::this_thread::sleep_for(1200ms);  // running, with its first ticks and repaint done
    ASSERT_FALSE(config.ReadStore(c.program));
    DestroyFromAnotherClient(*window);
    EXPECT_EQ(process->WaitExit(), 0);
    std::optional<std::string> store = config.ReadStore(c.program);
    ASSERT_TRUE(store);
    EXPECT_NE(store->find("\"Left\"=\"" + std::to_string(c.left) + "\""), std::string::npos) << *store;
    EXPECT_NE(store->find("\"LEDSize\"=\"16\""), std::string::npos) << *store;
  }
}

TEST(WindowLoss, RequestsOnADestroyedDialogAreRefusedAndTheProgramGoesOnAndSaves) {
  struct Case {
    const char* program;
    const char* options;  // the options window's instance
    int left;             // the clock window's place, as saved
  } cases[] = {{"Lumatick", "form3", 280}, {"Lumatick2", "form3", 280}, {"Lumatick3", "form4", 20}};
  Desktop desktop;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    ConfigHome config;
    auto process = Process::Launch(c.program, config);
    std::optional<Window> clock = desktop.WaitForWindow(process->Pid(), "form1");
    ASSERT_TRUE(clock);
    std::this_thread::sleep_for(1200ms);
    std::optional<Window> options = desktop.OpenOptions(process->Pid(), *clock, c.options);
    ASSERT_TRUE(options);
    std::this_thread::sleep_for(300ms);
    // The program still holds the window: its next requests on it fail with BadWindow.
    DestroyFromAnotherClient(*options);
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(process->WaitExit(0ms)) << "the program ended";
    // It still answers: the right button opens the options window again, a new one.
    std::optional<Window> again = desktop.OpenOptions(process->Pid(), *clock, c.options);
    ASSERT_TRUE(again);
    EXPECT_NE(*again, *options);
    EXPECT_TRUE(desktop.Viewable(*clock));
    process->Signal(SIGTERM);
    EXPECT_EQ(process->WaitExit(), 0);
    std::optional<std::string> store = config.ReadStore(c.program);
    ASSERT_TRUE(store);
    EXPECT_NE(store->find("\"Left\"=\"" + std::to_string(c.left) + "\""), std::string::npos) << *store;
  }
}

TEST(WindowLoss, AWindowManagerThatDiesLeavesTheClocksRunningAndTheyStillSave) {
  for (const char* program : {"Lumatick", "Lumatick2", "Lumatick3"}) {
    SCOPED_TRACE(program);
    PrivateServer server;
    ASSERT_TRUE(server.WaitReady());
    ASSERT_TRUE(server.StartWindowManager());
    ConfigHome config;
    LaunchOptions options;
    options.Environment.push_back("DISPLAY=" + server.Name());
    auto process = Process::Launch(program, config, options);
    std::this_thread::sleep_for(1500ms);  // managed, with its first ticks done
    server.KillWindowManager();           // the server hands the windows back to the root
    std::this_thread::sleep_for(1000ms);
    EXPECT_FALSE(process->WaitExit(0ms)) << "the program ended with the window manager";
    process->Signal(SIGTERM);
    EXPECT_EQ(process->WaitExit(), 0);
    std::optional<std::string> store = config.ReadStore(program);
    ASSERT_TRUE(store);
    EXPECT_NE(store->find("\"Top\"=\"135\""), std::string::npos) << *store;
  }
}

}  // namespace
}  // namespace e2e
