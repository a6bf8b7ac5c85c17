// A child process held at its system calls: forked, traced from its first
// step, and let on one system-call stop at a time (the entry and the exit
// of each call are a stop each), so a test can end it or hold it at any
// point of its run and look at what it left.
#pragma once

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include <gtest/gtest.h>

class TracedChild {
 public:
  // Forks; the child runs `body` and ends with its result as the exit code.
  explicit TracedChild(const std::function<int()>& body) {
    pid_ = fork();
    if (pid_ == 0) {
      if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(126);
      raise(SIGSTOP);
      _exit(body());  // no exit handlers: they are the test program's
    }
    int status = 0;
    if (pid_ < 0 || waitpid(pid_, &status, 0) != pid_ || !WIFSTOPPED(status)) {
      ADD_FAILURE() << "cannot start a traced child";
      ended_ = true;
      return;
    }
    ptrace(PTRACE_SETOPTIONS, pid_, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  }

  ~TracedChild() {
    if (!ended_) kill();
  }

  TracedChild(const TracedChild&) = delete;
  TracedChild& operator=(const TracedChild&) = delete;

  // Lets the child on until it has made `stop` system-call stops in all;
  // false when it ended before.
  bool holdAt(long stop) {
    while (!ended_ && stops_ < stop) {
      if (ptrace(PTRACE_SYSCALL, pid_, nullptr, pendingSignal_) != 0) return note(false);
      pendingSignal_ = 0;
      int status = 0;
      if (waitpid(pid_, &status, 0) != pid_) return note(false);
      if (WIFEXITED(status) || WIFSIGNALED(status)) {
        ended_ = true;
        status_ = status;
      } else if (WSTOPSIG(status) == (SIGTRAP | 0x80)) {
        ++stops_;
      } else {
        pendingSignal_ = WSTOPSIG(status);  // a signal of its own: delivered on
      }
    }
    return !ended_;
  }

  // Ends the child where it is held, as a power cut or SIGKILL would.
  void kill() {
    ::kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
    ended_ = true;
  }

  // Lets the child run to its end untraced; its exit code, or -1 when a
  // signal ended it.
  int finish() {
    if (!ended_) {
      ptrace(PTRACE_DETACH, pid_, nullptr, pendingSignal_);
      waitpid(pid_, &status_, 0);
      ended_ = true;
    }
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }

 private:
  bool note(bool result) {
    ADD_FAILURE() << "lost the traced child";
    kill();
    return result;
  }

  pid_t pid_ = -1;
  bool ended_ = false;
  int status_ = 0;
  long stops_ = 0;
  int pendingSignal_ = 0;
};
