// The stream classes of the Classes unit (declared in Classes.h): TStream, the memory streams,
// TFileStream over POSIX descriptors, and TStringStream.
#include "rtl/Classes.h"
#include "rtl/SettingsIO.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QM_DEFINE_CLASS(TStream)
QM_DEFINE_CLASS(TCustomMemoryStream)
QM_DEFINE_CLASS(TMemoryStream)
QM_DEFINE_CLASS(TFileStream)
QM_DEFINE_CLASS(TStringStream)

namespace {

constexpr const char* SOutOfMemory = "Out of memory";
constexpr Int64 CopyBufferSize = 0xF000;

String Formatted(const char* fmt, const String& arg) {
  String r(fmt);
  std::size_t p = r.find("%s");
  if (p != String::npos) r.replace(p, 2, arg);
  return r;
}

// Resizes a buffer to a size the stream was asked for; a size that cannot be held raises
// EOutOfMemory rather than ending the program.
template <class Buffer>
void ResizeBuffer(Buffer& buffer, Int64 size) {
  if (size < 0) throw EWriteError(RtlConsts::SWriteError);
  try {
    buffer.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(SOutOfMemory);
  } catch (const std::length_error&) {
    throw EOutOfMemory(SOutOfMemory);
  }
}

// The position a seek asks for; a sum beyond the Int64 range saturates.
Int64 SeekTarget(Int64 position, Int64 size, Int64 offset, TSeekOrigin origin) {
  Int64 base = origin == soBeginning ? 0 : origin == soCurrent ? position : size;
  Int64 target = 0;
  if (__builtin_add_overflow(base, offset, &target))
    return offset < 0 ? std::numeric_limits<Int64>::min() : std::numeric_limits<Int64>::max();
  return target;
}

}  // namespace

// =============================================================================================
// TStream

Int64 TStream::GetSize() {
  Int64 pos = Seek(0, soCurrent);
  Int64 size = Seek(0, soEnd);
  Seek(pos, soBeginning);
  return size;
}

void TStream::SetSize(Int64) {}

void TStream::ReadBuffer(void* buffer, Longint count) {
  if (count != 0 && Read(buffer, count) != count) throw EReadError(RtlConsts::SReadError);
}

void TStream::WriteBuffer(const void* buffer, Longint count) {
  if (count != 0 && Write(buffer, count) != count) throw EWriteError(RtlConsts::SWriteError);
}

// A negative count, or a source with fewer bytes than asked, raises EReadError.
Int64 TStream::CopyFrom(TStream* source, Int64 count) {
  if (count == 0) {
    source->SetPosition(0);
    count = source->GetSize();
  }
  if (count < 0) throw EReadError(RtlConsts::SReadError);
  Int64 result = count;
  std::vector<Byte> buffer(static_cast<std::size_t>(std::min(count, CopyBufferSize)));
  while (count > 0) {
    auto n = static_cast<Longint>(std::min<Int64>(count, static_cast<Int64>(buffer.size())));
    source->ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    count -= n;
  }
  return result;
}

// =============================================================================================
// TCustomMemoryStream and TMemoryStream
//
// The position may lie beyond the end (or before the start): reading there gives nothing;
// writing beyond the end grows the stream, the gap filled with zeros.

Longint TCustomMemoryStream::Read(void* buffer, Longint count) {
  auto size = static_cast<Int64>(FData.size());
  if (FPosition < 0 || count <= 0 || FPosition >= size) return 0;
  auto n = static_cast<Longint>(std::min<Int64>(count, size - FPosition));
  std::memcpy(buffer, FData.data() + FPosition, static_cast<std::size_t>(n));
  FPosition += n;
  return n;
}

Int64 TCustomMemoryStream::Seek(Int64 offset, TSeekOrigin origin) {
  FPosition = SeekTarget(FPosition, static_cast<Int64>(FData.size()), offset, origin);
  return FPosition;
}

void TCustomMemoryStream::SaveToStream(TStream* stream) {
  if (!FData.empty()) stream->WriteBuffer(FData.data(), static_cast<Longint>(FData.size()));
}

void TCustomMemoryStream::SaveToFile(const String& fileName) {
  SettingsIO::WriteFileOrRaise(fileName,
                               String(reinterpret_cast<const char*>(FData.data()), FData.size()));
}

Longint TMemoryStream::Write(const void* buffer, Longint count) {
  Int64 end = 0;
  if (FPosition < 0 || count <= 0 || __builtin_add_overflow(FPosition, Int64{count}, &end))
    return 0;
  if (end > static_cast<Int64>(FData.size())) ResizeBuffer(FData, end);
  std::memcpy(FData.data() + FPosition, buffer, static_cast<std::size_t>(count));
  FPosition = end;
  return count;
}

// A position beyond the new end moves to the end.
void TMemoryStream::SetSize(Int64 size) {
  ResizeBuffer(FData, size);
  if (FPosition > size) FPosition = size;
}

void TMemoryStream::Clear() {
  std::vector<Byte>().swap(FData);
  FPosition = 0;
}

// Replaces the contents with the whole of `stream`, read from its start. This stream's
// position stays where it was (moved to the end when the new contents are shorter).
void TMemoryStream::LoadFromStream(TStream* stream) {
  stream->SetPosition(0);
  Int64 count = stream->GetSize();
  if (count > 0x7FFFFFFF) throw EReadError(RtlConsts::SReadError);
  SetSize(count);
  if (count != 0) stream->ReadBuffer(FData.data(), static_cast<Longint>(count));
}

void TMemoryStream::LoadFromFile(const String& fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&stream);
}

// =============================================================================================
// TFileStream
//
// The share flags have no meaning here and are ignored. A folder cannot be opened as a file
// stream (as on the IDE's system). Descriptors are not inherited by started processes.

TFileStream::TFileStream(const String& fileName, Word mode) : FFileName(fileName) {
  if (mode == fmCreate) {
    FHandle = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (FHandle < 0) throw EFCreateError(Formatted(RtlConsts::SFCreateError, fileName));
    return;
  }
  static constexpr int accessFlags[] = {O_RDONLY, O_WRONLY, O_RDWR};
  unsigned access = mode & 3u;
  if (access < 3) FHandle = ::open(fileName.c_str(), accessFlags[access] | O_CLOEXEC);
  struct stat st {};
  if (FHandle >= 0 && (::fstat(FHandle, &st) != 0 || S_ISDIR(st.st_mode))) {
    ::close(FHandle);
    FHandle = -1;
  }
  if (FHandle < 0) throw EFOpenError(Formatted(RtlConsts::SFOpenError, fileName));
}

TFileStream::~TFileStream() {
  if (FHandle >= 0) ::close(FHandle);
}

// Reads until `count` bytes came or the file ended; a failure counts as the bytes read so far.
Longint TFileStream::Read(void* buffer, Longint count) {
  Longint done = 0;
  while (done < count) {
    ssize_t n = ::read(FHandle, static_cast<char*>(buffer) + done,
                       static_cast<std::size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<Longint>(n);
  }
  return done;
}

Longint TFileStream::Write(const void* buffer, Longint count) {
  Longint done = 0;
  while (done < count) {
    ssize_t n = ::write(FHandle, static_cast<const char*>(buffer) + done,
                        static_cast<std::size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<Longint>(n);
  }
  return done;
}

// -1 when the target lies before the start of the file.
Int64 TFileStream::Seek(Int64 offset, TSeekOrigin origin) {
  static constexpr int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  return static_cast<Int64>(::lseek(FHandle, static_cast<off_t>(offset), whence[origin]));
}

// Cuts or extends the file to `size` bytes and leaves the position there.
void TFileStream::SetSize(Int64 size) {
  if (size < 0 || Seek(size, soBeginning) != size ||
      ::ftruncate(FHandle, static_cast<off_t>(size)) != 0)
    throw EWriteError(RtlConsts::SWriteError);
}

// =============================================================================================
// TStringStream
//
// The position stays within 0..length. Writing overwrites from the position and grows the
// string when it runs past the end; what follows the written bytes is kept.

Longint TStringStream::Read(void* buffer, Longint count) {
  if (count <= 0) return 0;
  auto n = static_cast<Longint>(
      std::min<Int64>(count, static_cast<Int64>(FDataString.size()) - FPosition));
  if (n <= 0) return 0;
  std::memcpy(buffer, FDataString.data() + FPosition, static_cast<std::size_t>(n));
  FPosition += n;
  return n;
}

Longint TStringStream::Write(const void* buffer, Longint count) {
  if (count <= 0) return 0;
  Int64 end = FPosition + count;
  if (end > static_cast<Int64>(FDataString.size())) ResizeBuffer(FDataString, end);
  std::memcpy(FDataString.data() + FPosition, buffer, static_cast<std::size_t>(count));
  FPosition = end;
  return count;
}

Int64 TStringStream::Seek(Int64 offset, TSeekOrigin origin) {
  auto size = static_cast<Int64>(FDataString.size());
  FPosition = std::clamp<Int64>(SeekTarget(FPosition, size, offset, origin), 0, size);
  return FPosition;
}

void TStringStream::SetSize(Int64 size) {
  ResizeBuffer(FDataString, size);
  if (FPosition > size) FPosition = size;
}

String TStringStream::ReadString(Longint count) {
  Int64 left = static_cast<Int64>(FDataString.size()) - FPosition;
  String s(static_cast<std::size_t>(std::clamp<Int64>(count, 0, left)), '\0');
  s.resize(static_cast<std::size_t>(Read(s.data(), count)));
  return s;
}

void TStringStream::WriteString(const String& s) {
  Write(s.data(), static_cast<Longint>(s.size()));
}
