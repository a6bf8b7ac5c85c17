// Runs a program and writes how it ended into a file: "exited N" or
// "killed by signal N". A shell shows both as the same exit status (128 + N
// for a signal), so only this tells a program that the signal ended from one
// that exited with that code. Its own exit code is the one a shell gives.
//
//   wait_status REPORT_FILE PROGRAM [ARGUMENT...]
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

int main(int argc, char* argv[]) {
  if (argc < 3) {
    std::fputs("usage: wait_status REPORT_FILE PROGRAM [ARGUMENT...]\n", stderr);
    return 2;
  }
  const pid_t child = fork();
  if (child < 0) {
    std::perror("wait_status: fork");
    return 2;
  }
  if (child == 0) {
    execvp(argv[2], argv + 2);
    std::perror(argv[2]);
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno == EINTR) continue;
    std::perror("wait_status: waitpid");
    return 2;
  }
  std::FILE* report = std::fopen(argv[1], "w");
  if (report == nullptr) {
    std::perror(argv[1]);
    return 2;
  }
  int code = 0;
  if (WIFSIGNALED(status)) {
    std::fprintf(report, "killed by signal %d\n", WTERMSIG(status));
    code = 128 + WTERMSIG(status);
  } else {
    std::fprintf(report, "exited %d\n", WEXITSTATUS(status));
    code = WEXITSTATUS(status);
  }
  std::fclose(report);
  return code;
}
