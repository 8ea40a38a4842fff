// Writes one batch of values to a settings store, for the crash and concurrency tests:
//   store_writer CONFIG_HOME KEY PREFIX COUNT TAG [ROUNDS]
// writes PREFIX0..PREFIX<COUNT-1> = "TAG:<i>:<padding>" in one pass, ROUNDS times (default 1).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/FileStore.h"

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: store_writer CONFIG_HOME KEY PREFIX COUNT TAG [ROUNDS]\n");
    return 2;
  }
  const std::string prefix = argv[3];
  const int count = std::atoi(argv[4]);
  const std::string tag = argv[5];
  const int rounds = argc > 6 ? std::atoi(argv[6]) : 1;
  std::vector<std::pair<std::string, std::string>> values;
  for (int i = 0; i < count; ++i) {
    values.emplace_back(prefix + std::to_string(i), tag + ":" + std::to_string(i) + ":" + std::string(96, 'x'));
  }
  core::FileStore store(argv[1]);
  try {
    for (int round = 0; round < rounds; ++round) store.WriteSettings(argv[2], values);
  } catch (const core::StoreError& error) {
    std::fprintf(stderr, "store_writer: %s\n", error.what());
    return 1;
  }
  return 0;
}
