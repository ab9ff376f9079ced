/*
 * Checks reading, writing, seeking, resizing and copying on memory, file and string streams, and
 * string lists loaded from and saved to them. Tests that touch the disk share a fixture that makes
 * a unique folder before the test and deletes it afterwards; they prepare and inspect files with
 * plain standard streams, so the code under test is not its own witness. The stream kinds differ
 * where a position leaves the data: memory and file streams accept one past the end and zero-fill
 * on the next write, while a string stream clamps it.
 */
#include "rtl/Classes.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace {

// A fresh folder for the test's files, removed afterwards.
class StreamFiles : public testing::Test {
 protected:
  void SetUp() override {
    String pattern = (std::filesystem::temp_directory_path() / "qmstreamsXXXXXX").string();
    // mkdtemp overwrites the six trailing X's in place, so it needs a writable buffer. On failure
    // the assertion leaves SetUp early and dir stays empty.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Only joins the names and creates nothing, so a test can also name a file in a folder that does
  // not exist.
  String Path(const char* name) const { return dir + "/" + name; }
  void WriteFile(const String& path, const String& bytes) const {
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the test opens the file. Binary mode keeps line breaks and zero bytes as given.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // A file that cannot be opened gives an empty string, not an error.
  String ReadFile(const String& path) const {
    std::ifstream in(path, std::ios::binary);
    return String(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  String dir;
};

// Takes the whole buffer whatever the position, and leaves the position alone. The explicit length
// keeps zero bytes in the result.
String Contents(TCustomMemoryStream& s) {
  return String(reinterpret_cast<const char*>(s.GetMemory()), static_cast<std::size_t>(s.GetSize()));
}

// ---------------------------------------------------------------------------------------------
// Memory streams

TEST(MemoryStream, WritingBeyondTheEndGrowsWithZeros) {
  TMemoryStream s;
  s.WriteBuffer("abc", 3);
  s.SetPosition(5);
  s.WriteBuffer("Z", 1);
  // Bytes 3 and 4 are the gap between the old end and position 5. The length 6 is needed because
  // the literal alone would stop at its first zero.
  EXPECT_EQ(Contents(s), String("abc\0\0Z", 6));
  EXPECT_EQ(s.GetPosition(), 6);
  s.SetPosition(1);
  s.WriteBuffer("XY", 2);  // overwrites in place
  EXPECT_EQ(Contents(s), String("aXY\0\0Z", 6));
}

TEST(MemoryStream, ReadsWhatIsThereAndRaisesOnShortBuffers) {
  TMemoryStream s;
  s.WriteBuffer("hello", 5);
  char buf[8] = {};
  s.SetPosition(3);
  EXPECT_EQ(s.Read(buf, 8), 2);
  EXPECT_EQ(String(buf, 2), "lo");
  EXPECT_EQ(s.Read(buf, 8), 0);
  // Moves from 5 to -95; the seek itself does not raise.
  s.Seek(-100, soCurrent);  // before the start: nothing to read or write there
  EXPECT_EQ(s.Read(buf, 1), 0);
  EXPECT_EQ(s.Write("x", 1), 0);
  // Position 3 of 5 leaves two bytes. Read would return 2, but ReadBuffer raises when it cannot
  // supply all three.
  s.Seek(-2, soEnd);
  EXPECT_EQ(MessageOf<EReadError>([&] { s.ReadBuffer(buf, 3); }), "Stream read error");
  s.SetPosition(0);
  s.ReadBuffer(buf, 0);  // nothing asked, nothing raised
}

TEST(MemoryStream, SetSizeMovesAPositionBeyondTheNewEnd) {
  TMemoryStream s;
  s.WriteBuffer("abcdef", 6);
  // The write left the position at 6, so shrinking pulls it back to 3. Growing again below does
  // not move it.
  s.SetSize(3);
  EXPECT_EQ(s.GetPosition(), 3);
  EXPECT_EQ(Contents(s), "abc");
  s.SetSize(5);
  EXPECT_EQ(Contents(s), String("abc\0\0", 5));
  EXPECT_EQ(s.GetPosition(), 3);
  EXPECT_THROW(s.SetSize(-1), EWriteError);
  s.Clear();
  EXPECT_EQ(s.GetSize(), 0);
  EXPECT_EQ(s.GetPosition(), 0);
}

TEST(MemoryStream, CopyFromWithCountZeroCopiesTheWholeSource) {
  TStringStream source("0123456789");
  struct Case {
    Int64 start, count;
    String copied;
  };
  // With count 0 the start position is ignored: starting at 4 still copies all ten characters. A
  // positive count copies from the current position, so start 2 and count 3 give "234".
  const Case cases[] = {{10, 0, "0123456789"}, {4, 0, "0123456789"}, {2, 3, "234"}, {0, 10, "0123456789"}};
  for (const Case& c : cases) {
    TMemoryStream dest;
    source.SetPosition(c.start);
    EXPECT_EQ(dest.CopyFrom(&source, c.count), static_cast<Int64>(c.copied.size()));
    EXPECT_EQ(Contents(dest), c.copied);
  }
  TMemoryStream dest;
  // Two bytes remain from position 8, so asking for three raises instead of copying a part.
  source.SetPosition(8);
  EXPECT_THROW(dest.CopyFrom(&source, 3), EReadError);
  EXPECT_THROW(dest.CopyFrom(&source, -1), EReadError);
}

TEST(MemoryStream, LargeCopiesGoThroughInPieces) {
  TMemoryStream source, dest;
  String big(200000, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  source.WriteBuffer(big.data(), static_cast<Longint>(big.size()));
  // The source still stands at its end after the write; count 0 makes the copy begin at the start.
  dest.CopyFrom(&source, 0);
  EXPECT_EQ(Contents(dest), big);
}

TEST_F(StreamFiles, MemoryStreamFileRoundTrip) {
  TMemoryStream s;
  s.WriteBuffer(String("a\0b\r\n", 5).data(), 5);
  s.SaveToFile(Path("m.bin"));
  EXPECT_EQ(ReadFile(Path("m.bin")), String("a\0b\r\n", 5));
  TMemoryStream back;
  back.LoadFromFile(Path("m.bin"));
  EXPECT_EQ(Contents(back), String("a\0b\r\n", 5));
  EXPECT_EQ(MessageOf<EFOpenError>([&] { back.LoadFromFile(Path("none.bin")); }),
            "Cannot open file " + Path("none.bin"));
  EXPECT_EQ(Contents(back), String("a\0b\r\n", 5));  // a failed load keeps what was there
}

// ---------------------------------------------------------------------------------------------
// File streams

TEST_F(StreamFiles, OpenModesAndTheirErrors) {
  WriteFile(Path("f.txt"), "original");
  struct Case {
    const char* what;
    String path;
    Word mode;
    String error;  // "" when the open succeeds
  };
  const Case cases[] = {
      {"read existing", Path("f.txt"), fmOpenRead | fmShareDenyWrite, ""},
      {"read missing", Path("missing.txt"), fmOpenRead, "Cannot open file " + Path("missing.txt")},
      {"write missing", Path("missing.txt"), fmOpenWrite, "Cannot open file " + Path("missing.txt")},
      {"open a folder", dir, fmOpenRead, "Cannot open file " + dir},
      {"create in a missing folder", Path("no/such.txt"), fmCreate,
       "Cannot create file " + Path("no/such.txt")},
      {"create a folder", dir, fmCreate, "Cannot create file " + dir},
      {"bad access mode", Path("f.txt"), 3, "Cannot open file " + Path("f.txt")},
  };
  for (const Case& c : cases) {
    String error;
    try {
      TFileStream s(c.path, c.mode);
      EXPECT_EQ(s.GetFileName(), c.path);
    } catch (const EFOpenError& e) {
      // The prefix records which exception class arrived, so the right text from the wrong class
      // still fails.
      error = "open:" + e.Message();
    } catch (const EFCreateError& e) {
      error = "create:" + e.Message();
    }
    // Only a mode of exactly fmCreate is expected to raise the create error; the other failing
    // modes raise the open error.
    String expected = c.error.empty() ? "" : (c.mode == fmCreate ? "create:" : "open:") + c.error;
    EXPECT_EQ(error, expected) << c.what;
  }
  EXPECT_FALSE(std::filesystem::exists(Path("missing.txt")));  // opening never creates
}

TEST_F(StreamFiles, CreateTruncatesAndReadWriteEditsInPlace) {
  WriteFile(Path("f.txt"), "a long original text");
  {
    TFileStream s(Path("f.txt"), fmCreate);
    EXPECT_EQ(s.GetSize(), 0);
    s.WriteBuffer("hello world", 11);
  }
  EXPECT_EQ(ReadFile(Path("f.txt")), "hello world");
  {
    TFileStream s(Path("f.txt"), fmOpenReadWrite);
    // Offset 6 of 11, the start of "world".
    s.Seek(-5, soEnd);
    s.WriteBuffer("WORLD", 5);
    s.SetPosition(13);  // beyond the end: a write fills the gap with zeros
    // Bytes 11 and 12 become zeros and the mark lands at 13, which makes the size 14.
    s.WriteBuffer("!", 1);
    EXPECT_EQ(s.GetSize(), 14);
    s.SetSize(5);
    EXPECT_EQ(s.GetPosition(), 5);
    // A seek before the start returns -1 here, where a string stream would stop at 0.
    EXPECT_EQ(s.Seek(-1, soBeginning), -1);
  }
  EXPECT_EQ(ReadFile(Path("f.txt")), "hello");
  {
    TFileStream s(Path("f.txt"), fmOpenRead);
    char buf[8] = {};
    EXPECT_EQ(s.Read(buf, 8), 5);
    EXPECT_EQ(String(buf, 5), "hello");
    s.SetPosition(4);
    EXPECT_EQ(MessageOf<EReadError>([&] { s.ReadBuffer(buf, 2); }), "Stream read error");
    EXPECT_EQ(MessageOf<EWriteError>([&] { s.WriteBuffer("x", 1); }), "Stream write error");
  }
  {
    // Opening for writing keeps the contents and starts at 0, so one byte turns "hello" into
    // "Jello".
    TFileStream s(Path("f.txt"), fmOpenWrite);
    char buf[2];
    EXPECT_EQ(s.Read(buf, 2), 0);  // a write-only stream reads nothing
    s.WriteBuffer("J", 1);
  }
  EXPECT_EQ(ReadFile(Path("f.txt")), "Jello");
}

// ---------------------------------------------------------------------------------------------
// String streams

TEST(StringStream, ReadsWritesAndKeepsItsPositionInRange) {
  TStringStream s("hello world");
  EXPECT_EQ(s.ReadString(5), "hello");
  // ReadString returns what is left instead of raising, and an empty string at the end.
  EXPECT_EQ(s.ReadString(100), " world");
  EXPECT_EQ(s.ReadString(1), "");
  EXPECT_EQ(s.Seek(100, soBeginning), 11);
  EXPECT_EQ(s.Seek(-100, soCurrent), 0);
  s.WriteString("J");  // overwrites; what follows stays
  EXPECT_EQ(s.GetDataString(), "Jello world");
  // From 9 of 11, four characters replace "ld" and extend the text to 13.
  s.Seek(-2, soEnd);
  s.WriteString("LDS!");
  EXPECT_EQ(s.GetDataString(), "Jello worLDS!");
  s.SetSize(5);
  EXPECT_EQ(s.GetPosition(), 5);
  EXPECT_EQ(s.GetDataString(), "Jello");
  s.SetPosition(0);
  char buf[8];
  EXPECT_EQ(MessageOf<EReadError>([&] { s.ReadBuffer(buf, 6); }), "Stream read error");
}

// ---------------------------------------------------------------------------------------------
// String lists on streams and files

TEST_F(StreamFiles, StringListSavesTextAndLoadsAnyLineBreaks) {
  TStringList s;
  // LF, CR and CRLF each end a line, and the empty line counts. Saving writes CRLF after every
  // line, the last included.
  s.SetText("one\ntwo\rthree\r\n\r\nfive");
  s.SaveToFile(Path("l.txt"));
  EXPECT_EQ(ReadFile(Path("l.txt")), "one\r\ntwo\r\nthree\r\n\r\nfive\r\n");

  WriteFile(Path("lf.txt"), "a\nb\n\nc");
  TStringList back;
  back.LoadFromFile(Path("lf.txt"));
  EXPECT_EQ(back.GetText(), "a\r\nb\r\n\r\nc\r\n");
  EXPECT_EQ(MessageOf<EFOpenError>([&] { back.LoadFromFile(Path("none.txt")); }),
            "Cannot open file " + Path("none.txt"));
  // The failed load left the four earlier lines in place.
  EXPECT_EQ(back.GetCount(), 4);
  // Unlike the file stream's create error above, this message also carries the system's reason.
  EXPECT_EQ(MessageOf<EFCreateError>([&] { back.SaveToFile(Path("no/l.txt")); }),
            "Cannot create file " + Path("no/l.txt") + ": " + std::strerror(ENOENT));
}

TEST(StringListStreams, LoadReadsFromThePositionToTheEnd) {
  TStringStream source("skip\r\nx\r\ny");
  // Skips the four letters and their CRLF, so loading starts at "x".
  source.SetPosition(6);
  TStringList s;
  s.LoadFromStream(&source);
  EXPECT_EQ(s.GetCount(), 2);
  EXPECT_EQ(s.Get(1), "y");
  TStringStream out;
  s.SaveToStream(&out);
  EXPECT_EQ(out.GetDataString(), "x\r\ny\r\n");
}

}  // namespace
