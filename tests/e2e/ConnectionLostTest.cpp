// A display that goes away ends the program through its normal shutdown: the settings are saved.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "Harness.h"

namespace e2e {
namespace {

TEST(ConnectionLost, TheProgramSavesItsSettingsAndEnds) {
  for (const char* program : {"Lumatick", "Lumatick2", "Lumatick3"}) {
    SCOPED_TRACE(program);
    PrivateServer server;
    ASSERT_TRUE(server.WaitReady());
    ConfigHome config;
    LaunchOptions options;
    options.Environment.push_back("DISPLAY=" + server.Name());
    auto process = Process::Launch(program, config, options);
    std::this_thread::sleep_for(1500ms);  // running, with its first ticks done
    ASSERT_FALSE(config.ReadStore(program));
    server.Kill();
    std::optional<int> status = process->WaitExit(5000ms);
    ASSERT_TRUE(status);
    EXPECT_NE(*status, 128 + SIGKILL);
    std::optional<std::string> store = config.ReadStore(program);
    ASSERT_TRUE(store);
    EXPECT_NE(store->find("\"LEDSize\"=\"16\""), std::string::npos) << *store;
  }
}

}  // namespace
}  // namespace e2e
