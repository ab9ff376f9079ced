#include "rtl/SettingsIO.h"

#include "rtl/SysUtils.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SettingsIO {

namespace {

String ErrnoText(int err) {
  return std::strerror(err);
}

// The file a write must replace: the target of a symbolic link, else the name itself.
String ResolveTarget(const String& fileName) {
  struct stat st {};
  if (::lstat(fileName.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return fileName;
  char* real = ::realpath(fileName.c_str(), nullptr);
  if (!real) return fileName;  // a dangling link: the rename replaces the link itself
  String r = real;
  std::free(real);
  return r;
}

// The folder part of a path ("." for a bare name) and the name part.
void SplitPath(const String& path, String& folder, String& name) {
  std::size_t slash = path.rfind('/');
  if (slash == String::npos) {
    folder = ".";
    name = path;
  } else {
    folder = slash == 0 ? String("/") : path.substr(0, slash);
    name = path.substr(slash + 1);
  }
}

// The process number of a temporary's name "<name>.tmp<pid>-<n>", or 0 when `entry` is not one.
long TemporaryOwner(const String& entry, const String& name) {
  const String head = name + ".tmp";
  if (entry.size() <= head.size() || entry.compare(0, head.size(), head) != 0) return 0;
  std::size_t i = head.size(), start = i;
  long pid = 0;
  while (i < entry.size() && entry[i] >= '0' && entry[i] <= '9' && i - start < 10)
    pid = pid * 10 + (entry[i++] - '0');
  if (i == start || i >= entry.size() || entry[i] != '-') return 0;
  std::size_t digits = ++i;
  while (i < entry.size() && entry[i] >= '0' && entry[i] <= '9') ++i;
  return i > digits && i == entry.size() ? pid : 0;
}

bool ProcessRuns(long pid) {
  if (pid <= 0 || pid > INT_MAX) return false;
  // EPERM: it runs, under another user.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

void RemoveStaleBeside(const String& target) {
  String folder, name;
  SplitPath(target, folder, name);
  if (name.empty()) return;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* e = ::readdir(dir)) {
    const long pid = TemporaryOwner(e->d_name, name);
    if (pid == 0 || ProcessRuns(pid)) continue;
    (void)::unlinkat(::dirfd(dir), e->d_name, 0);
  }
  ::closedir(dir);
}

// Makes the rename lasting. A folder that cannot be opened for reading cannot be synced by this
// process; the rename has happened then, and only a crash of the system could still undo it, so
// that is not counted as a failure. A file system that cannot sync folders (EINVAL) likewise.
int SyncFolder(const String& target) {
  String folder, name;
  SplitPath(target, folder, name);
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  int err = ::fsync(fd) != 0 && errno != EINVAL ? errno : 0;
  ::close(fd);
  return err;
}

// One write may take just part of the bytes, so p and left move by what was taken. On false, errno
// still holds the cause for the caller.
bool WriteAll(int fd, const String& bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

TReadResult ReadWholeFile(const String& fileName, String& bytes, String& error) {
  bytes.clear();
  error.clear();
  if (fileName.empty()) {
    error = "no file name";
    return TReadResult::Failed;
  }
  int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return TReadResult::Missing;
    error = ErrnoText(errno);
    return TReadResult::Failed;
  }
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = ErrnoText(errno);
      ::close(fd);
      // Drops what was read so far, so that Failed does not come with half a file.
      bytes.clear();
      return TReadResult::Failed;
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return TReadResult::Read;
}

String WriteFileAtomically(const String& fileName, const String& bytes) {
  if (fileName.empty()) return "no file name";
  const String target = ResolveTarget(fileName);

  // What may not be written is refused, as an in-place write would refuse it: the rename alone
  // would replace a read-only file in a writable folder.
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return ErrnoText(EISDIR);
  if (exists && ::access(target.c_str(), W_OK) != 0) return ErrnoText(errno);
  RemoveStaleBeside(target);

  // A name of our own beside the target; O_EXCL makes sure no other file is ever overwritten.
  String temp;
  int fd = -1;
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".tmp%ld-%u", static_cast<long>(::getpid()), ++counter);
    temp = target + suffix;
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return ErrnoText(errno);
  }
  if (fd < 0) return "no temporary file name is free";

  if (exists) (void)::fchmod(fd, st.st_mode & 07777);

  int err = 0;
  if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(temp.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(temp.c_str());
    return ErrnoText(err);
  }
  if (int e = SyncFolder(target)) return ErrnoText(e);
  return String();
}

void WriteFileOrRaise(const String& fileName, const String& bytes) {
  const String error = WriteFileAtomically(fileName, bytes);
  if (!error.empty())
    throw EFCreateError(SysUtils::Format(RtlConsts::SFCreateErrorEx, {fileName, error}));
}

void RemoveStaleTemporaries(const String& fileName) {
  if (!fileName.empty()) RemoveStaleBeside(ResolveTarget(fileName));
}

}  // namespace SettingsIO
