// Small helpers shared by the test suites.
#pragma once

#include "rtl/System.h"

#include <csignal>
#include <functional>
#include <utility>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// The message of the exception of type E that `op` raises, or "" when it raises none.
template <class E = Exception, class F>
String MessageOf(F&& op) {
  try {
    std::forward<F>(op)();
  } catch (const E& e) {
    return e.Message();
  }
  return String();
}

// ---- Writes under a failing system ------------------------------------------------------------
// Tests run as root, whom no permission stops; a forked child is given the limits of an
// ordinary user instead, so that writes really fail there: a file-size limit (RLIMIT_FSIZE, with
// SIGXFSZ ignored, so that a write past it fails with EFBIG as on a full disk) or the identity
// of "nobody" (a folder of mode 0555 then refuses new files).
struct TChildLimits {
  long FileSizeLimit = -1;  // bytes a file may grow to; -1: no limit
  bool AsNobody = false;
};

// Runs `body` in a forked child under `limits` and answers the text it returned; a child that
// did not end normally answers "child ended abnormally". The child leaves with _exit, so
// nothing of the parent's (its files, the test framework) is flushed or torn down twice.
inline String RunInChild(const TChildLimits& limits, const std::function<String()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return "no pipe";
  const pid_t pid = ::fork();
  if (pid < 0) return "no fork";
  if (pid == 0) {
    ::close(fds[0]);
    String out;
    bool ready = true;
    if (limits.FileSizeLimit >= 0) {
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{static_cast<rlim_t>(limits.FileSizeLimit),
                         static_cast<rlim_t>(limits.FileSizeLimit)};
      ready = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    if (ready && limits.AsNobody) ready = ::setgid(65534) == 0 && ::setuid(65534) == 0;
    try {
      out = ready ? body() : String("the child's limits could not be set");
    } catch (const std::exception& e) {
      out = String("uncaught: ") + e.what();
    } catch (...) {
      out = "uncaught exception";
    }
    for (std::size_t done = 0; done < out.size();) {
      const ssize_t n = ::write(fds[1], out.data() + done, out.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  String out;
  char buf[4096];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
    out.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : String("child ended abnormally");
}
