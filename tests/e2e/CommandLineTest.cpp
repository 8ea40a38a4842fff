// The programs' command line, as a shell user meets it: texts on stdout or stderr, exit status.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "Harness.h"

// The environment of the test process, which RunProgram copies for the child with one variable
// replaced.
extern char** environ;

namespace e2e {
namespace {

// Exit stays -1 when the program could not be started, a value no finished child gives.
struct Ran {
  int Exit = -1;
  std::string Out;
  std::string Err;
};

// Reads until end of file, which comes only when every write end of the pipe is closed, then
// closes the descriptor.
std::string Drain(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  return text;
}

// Runs a built program with arguments and XDG_CONFIG_HOME set; the texts are short enough
// for the pipes, so they are read after the end.
Ran RunProgram(const std::string& program, const std::vector<std::string>& arguments, const ConfigHome& config) {
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // These actions run in the child only: its stdout and stderr become the pipes, while the test
  // keeps its own.
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  std::string path = std::string(LUMATICK_BIN_DIR) + "/" + program;
  std::vector<std::string> words{path};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv points into the strings of words, so words must not change from here until the spawn. The
  // same holds for variables and envp below.
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables{"XDG_CONFIG_HOME=" + config.Path()};
  // An inherited XDG_CONFIG_HOME is left out, so the child sees just the one that names the test's
  // directory.
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("XDG_CONFIG_HOME=", 0) != 0) variables.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent has to close its copies of the write ends, or Drain would wait for an end of file
  // that never comes.
  close(out[1]);
  close(err[1]);
  Ran ran;
  ran.Out = Drain(out[0]);
  ran.Err = Drain(err[0]);
  // There is no child to wait for after a failed spawn. The check comes after draining so that the
  // read ends are closed in this case too.
  if (spawned != 0) return ran;
  int status = 0;
  waitpid(pid, &status, 0);
  // Follows the shell's convention for a program ended by a signal: SIGTERM, 15, gives 143.
  ran.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return ran;
}

TEST(CommandLine, HelpPrintsUsageWithTheSettingsFileAndStartsNoClock) {
  ConfigHome config;
  for (const char* program : {"Lumatick", "Lumatick2", "Lumatick3"}) {
    SCOPED_TRACE(program);
    Ran ran = RunProgram(program, {"--help"}, config);
    EXPECT_EQ(ran.Exit, 0);
    // rfind with position 0 matches only at the start, so the usage line must come first in the
    // output.
    EXPECT_EQ(ran.Out.rfind(std::string("Usage: ") + program + " ", 0), 0u) << ran.Out;
    EXPECT_NE(ran.Out.find(config.Path() + "/Kestrune/" + program + ".reg"), std::string::npos) << ran.Out;
    EXPECT_NE(ran.Out.find("SIGTERM, SIGINT or SIGHUP"), std::string::npos) << ran.Out;
    EXPECT_NE(ran.Out.find("--scale N"), std::string::npos) << ran.Out;
    EXPECT_EQ(ran.Err, "");
    EXPECT_FALSE(config.ReadStore(program)) << "--help started the clock and saved its settings";
  }
}

TEST(CommandLine, VersionPrintsTheProgramAndItsVersion) {
  ConfigHome config;
  Ran ran = RunProgram("Lumatick3", {"--version"}, config);
  EXPECT_EQ(ran.Exit, 0);
  EXPECT_EQ(ran.Out, "Lumatick3 1.7\n");
  EXPECT_FALSE(config.ReadStore("Lumatick3"));
}

TEST(CommandLine, AnUnknownOptionPrintsUsageAndEndsWithStatus2) {
  ConfigHome config;
  // The lists cover an unknown option, a stray word, options lacking their value, and scales that
  // are zero or not whole.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--bogus"}, {"-display"}, {"stray"}, {"--scale", "0"}, {"--scale=1.5"}, {"--scale"}}) {
    SCOPED_TRACE(arguments.back());
    Ran ran = RunProgram("Lumatick", arguments, config);
    EXPECT_EQ(ran.Exit, 2);
    EXPECT_EQ(ran.Out, "");
    EXPECT_EQ(ran.Err.rfind("Lumatick: ", 0), 0u) << ran.Err;
    EXPECT_NE(ran.Err.find("Usage: Lumatick "), std::string::npos) << ran.Err;
  }
  // One check is enough for all the runs, since they share this configuration directory.
  EXPECT_FALSE(config.ReadStore("Lumatick"));
}

TEST(CommandLine, DisplayOptionChoosesTheXServer) {
  // A display that does not exist: the program says so and ends, whatever $DISPLAY is.
  ConfigHome config;
  // An unreachable display ends with status 1, apart from the 2 of a wrong command line.
  Ran ran = RunProgram("Lumatick2", {"-display", ":97"}, config);
  EXPECT_EQ(ran.Exit, 1);
  EXPECT_NE(ran.Err.find("\":97\""), std::string::npos) << ran.Err;
  // The real display, named by the option, starts the clock.
  const char* display = std::getenv("DISPLAY");
  ASSERT_TRUE(display);
  LaunchOptions options;
  // The environment names the display that does not exist, so the clock's window can appear only
  // if the option takes precedence over it.
  options.Environment.push_back("DISPLAY=:97");
  options.Arguments = {"--display=" + std::string(display)};
  auto process = Process::Launch("Lumatick2", config, options);
  Desktop desktop;
  EXPECT_TRUE(desktop.WaitForWindow(process->Pid(), "form1"));
  process->Signal(SIGTERM);
  EXPECT_EQ(process->WaitExit(), 0);
}

}  // namespace
}  // namespace e2e
