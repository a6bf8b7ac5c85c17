// Runs commands in turn, round after round, so that each is measured beside
// the others on the same machine at the same moment, and prints one line per
// command: its label, the median, fastest and slowest wall time in seconds,
// and then the time of each round, tab-separated. The rounds run the
// commands in the order given and in the reverse order by turns, so that no
// command always runs first. Each command's standard output goes to /dev/null.
//
//   time_commands ROUNDS LABEL COMMAND [ARGUMENT...] [-- LABEL COMMAND ...]...
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bench/median.h"

extern char** environ;

namespace {

struct Command {
  std::string label;
  std::vector<char*> argv;  // null-terminated
  std::vector<double> seconds;
};

double Now() {
  timespec time{};
  clock_gettime(CLOCK_MONOTONIC, &time);
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

// Runs the command once with its output thrown away; gives the wall time.
double RunOnce(const Command& command) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const double start = Now();
  const int error = posix_spawnp(&child, command.argv[0], &actions, nullptr, command.argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    std::fprintf(stderr, "time_commands: cannot run %s: %s\n", command.argv[0], std::strerror(error));
    std::exit(1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  const double elapsed = Now() - start;
  // grep -m1 gives 1 when it finds nothing; more than that is a failure.
  if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) {
    std::fprintf(stderr, "time_commands: %s failed\n", command.label.c_str());
    std::exit(1);
  }
  return elapsed;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: time_commands ROUNDS LABEL COMMAND [ARGUMENT...] [-- LABEL COMMAND ...]...\n");
    return 2;
  }
  const int rounds = std::atoi(argv[1]);
  std::vector<Command> commands;
  for (int i = 2; i < argc; ++i) {
    if (commands.empty() || std::strcmp(argv[i], "--") == 0) {
      if (std::strcmp(argv[i], "--") == 0) ++i;
      if (i >= argc) break;
      commands.push_back(Command{argv[i], {}, {}});
      continue;
    }
    commands.back().argv.push_back(argv[i]);
  }
  for (Command& command : commands) {
    if (command.argv.empty()) {
      std::fprintf(stderr, "time_commands: %s has no command\n", command.label.c_str());
      return 2;
    }
    command.argv.push_back(nullptr);
  }
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t i = 0; i < commands.size(); ++i) {
      Command& command = commands[round % 2 == 0 ? i : commands.size() - 1 - i];
      command.seconds.push_back(RunOnce(command));
    }
  }
  for (const Command& command : commands) {
    const auto [fastest, slowest] = std::minmax_element(command.seconds.begin(), command.seconds.end());
    std::printf("%s\t%.6f\t%.6f\t%.6f", command.label.c_str(), Median(command.seconds), *fastest, *slowest);
    for (double seconds : command.seconds) std::printf("\t%.6f", seconds);
    std::printf("\n");
  }
  return 0;
}
