/*
 * Checks a GIF image class and the control that animates it, with files put together byte by byte
 * in memory. TGIFBytes writes the header, appends blocks in the order of the calls and closes the
 * file in End, so the offset of an expected error can be worked out. The image tests mostly feed
 * such bytes to SetData. The animator tests load them through a resource that Logo registers, then
 * move Application's clock by hand and compare the recorded frame changes.
 */
#include "thirdparty/GIFCtrl.h"
#include "thirdparty/RxGIF.h"

#include "TestSupport.h"
#include "platform/win/TempFolder.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// The bytes of a GIF file, block by block.
class TGIFBytes {
 public:
  // Signature, screen size, three single bytes and the table come to 6 + 4 + 3 + 6 = 19 bytes. The
  // first block therefore starts at byte 19, and the LZW code size of an image placed there is at
  // 19 + 10 = 29, as the refusal cases expect.
  TGIFBytes(int width, int height, const char* version = "GIF89a") {
    Put(version);
    Word16(width);
    Word16(height);
    Bytes({0x80, 0, 0});           // a global table of 2 colours, background, aspect
    Bytes({0, 0, 0, 255, 255, 255});
  }
  // A graphic control extension (delay in hundredths of a second) followed by the image.
  TGIFBytes& Frame(int delay, bool transparent = false, bool localTable = false) {
    // The packed byte holds disposal method 1 from bit 2 up and the transparency flag in bit 0.
    Bytes({0x21, 0xF9, 4, static_cast<Byte>((1 << 2) | (transparent ? 1 : 0))});
    Word16(delay);
    Bytes({0, 0});
    return Image(localTable);
  }
  TGIFBytes& Image(bool localTable = false) {
    Bytes({0x2C});
    // The frame lies at 1, 2 and measures 3 by 4 whatever the screen size, so a reader that mixed
    // up the two sizes would fail the check for width 3.
    Word16(1);
    Word16(2);
    Word16(3);
    Word16(4);
    // The flag 0x80 with zero size bits announces a table of two colours, hence exactly six bytes
    // after it.
    Bytes({static_cast<Byte>(localTable ? 0x80 : 0)});
    if (localTable) Bytes({1, 2, 3, 4, 5, 6});
    Bytes({2, 2, 0x4C, 0x01, 0});  // LZW code size, one data sub-block, the end
    return *this;
  }
  TGIFBytes& Comment(const char* text) {
    // The length goes into a single byte, so the text may have at most 255 characters.
    Bytes({0x21, 0xFE, static_cast<Byte>(std::strlen(text))});
    Put(text);
    Bytes({0});
    return *this;
  }
  TGIFBytes& Loop(int count) {
    Bytes({0x21, 0xFF, 11});
    Put("NETSCAPE2.0");
    // A sub-block of 3 bytes: the id 1 and the count as a word, where 0 means repeat for ever.
    Bytes({3, 1});
    Word16(count);
    Bytes({0});
    return *this;
  }
  TGIFBytes& Raw(std::initializer_list<Byte> bytes) {
    Bytes(bytes);
    return *this;
  }
  std::vector<Byte> End() const {
    std::vector<Byte> d = FData;
    d.push_back(0x3B);
    return d;
  }

 private:
  void Put(const char* s) { FData.insert(FData.end(), s, s + std::strlen(s)); }
  // GIF words are little-endian: 300 is 0x012C and goes out as 0x2C, 0x01. Values must lie in 0 to
  // 65535.
  void Word16(int v) { Bytes({static_cast<Byte>(v & 0xFF), static_cast<Byte>(v >> 8)}); }
  void Bytes(std::initializer_list<Byte> b) { FData.insert(FData.end(), b); }
  std::vector<Byte> FData;
};

struct ValidCase {
  const char* name;
  std::vector<Byte> bytes;
  int width;
  int height;
  // In milliseconds: a delay of 10 in the file reads back as 100. An image without an extension
  // has delay 0.
  std::vector<int> delays;
  // -1 when the file has no loop block, as distinct from 0, an endless loop.
  int loopCount;
  bool transparent;
};

TEST(GIFImage, ReadsTheScreenSizeAndEveryFrame) {
  const ValidCase cases[] = {
      {"one frame, no extension", TGIFBytes(16, 8, "GIF87a").Image().End(), 16, 8, {0}, -1, false},
      {"three frames", TGIFBytes(300, 60).Frame(10, true).Frame(20).Frame(0).End(), 300, 60, {100, 200, 0}, -1, true},
      {"local colour table and comment", TGIFBytes(2, 2).Comment("logo").Frame(5, false, true).End(), 2, 2, {50}, -1, false},
      {"looping", TGIFBytes(65535, 1).Loop(0).Frame(7).Frame(7).End(), 65535, 1, {70, 70}, 0, false},
      {"bytes after the trailer", [] { auto d = TGIFBytes(4, 4).Image().End(); d.push_back(0xAA); return d; }(), 4, 4, {0}, -1, false},
  };
  for (const ValidCase& c : cases) {
    SCOPED_TRACE(c.name);
    TGIFImage gif;
    gif.SetData(c.bytes);
    EXPECT_FALSE(gif.GetEmpty());
    EXPECT_EQ(gif.GetWidth(), c.width);
    EXPECT_EQ(gif.GetHeight(), c.height);
    ASSERT_EQ(gif.GetCount(), static_cast<int>(c.delays.size()));
    for (int i = 0; i < gif.GetCount(); ++i) EXPECT_EQ(gif.GetFrame(i).Delay, c.delays[static_cast<size_t>(i)]);
    EXPECT_EQ(gif.GetFrame(0).Width, 3);
    EXPECT_EQ(gif.GetLoopCount(), c.loopCount);
    EXPECT_EQ(gif.GetTransparent(), c.transparent);
    // The bytes are kept as they came, even the one after the trailer.
    EXPECT_EQ(gif.GetData(), c.bytes);
  }
}

TEST(GIFImage, EveryCutOfAValidFileIsRefusedAndChangesNothing) {
  // Loop, comment, extension and local table are all in here, so cuts fall within each of them;
  // the longest cut lacks just the trailer.
  std::vector<Byte> whole = TGIFBytes(10, 10).Loop(3).Comment("c").Frame(10).Frame(10, true, true).End();
  TGIFImage gif;
  std::vector<Byte> kept = TGIFBytes(1, 1).Image().End();
  gif.SetData(kept);
  for (size_t n = 0; n < whole.size(); ++n) {
    SCOPED_TRACE(n);
    std::vector<Byte> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
    String message = MessageOf<EInvalidGraphic>([&] { gif.SetData(cut); });
    EXPECT_EQ(message.rfind("Invalid GIF image: ", 0), 0u) << message;
    EXPECT_EQ(gif.GetData(), kept);
    EXPECT_EQ(gif.GetWidth(), 1);
  }
}

struct BadCase {
  const char* name;
  std::vector<Byte> bytes;
  const char* message;
};

TEST(GIFImage, RefusesBytesOfAnotherFormatWithAClearMessage) {
  const BadCase cases[] = {
      {"bitmap", {'B', 'M', 0, 0, 0, 0, 0, 0}, "Invalid GIF image: no GIF signature at byte 0"},
      {"newer version", TGIFBytes(1, 1, "GIF90a").Image().End(), "no GIF signature"},
      {"empty screen", TGIFBytes(0, 5).Image().End(), "Invalid GIF image: empty logical screen at byte 6"},
      {"no frame", TGIFBytes(5, 5).End(), "Invalid GIF image: no image at byte 0"},
      {"unknown block", TGIFBytes(5, 5).Raw({0x99}).End(), "Invalid GIF image: unknown block 0x99 at byte 19"},
      {"code size", TGIFBytes(5, 5).Raw({0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 12, 0}).End(),
       "Invalid GIF image: invalid LZW code size at byte 29"},
      {"no trailer", [] { auto d = TGIFBytes(5, 5).Image().End(); d.pop_back(); return d; }(),
       "unexpected end of data"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    TGIFImage gif;
    String message = MessageOf<EInvalidGraphic>([&] { gif.SetData(c.bytes); });
    EXPECT_NE(message.find(c.message), String::npos) << message;
    EXPECT_TRUE(gif.GetEmpty());
  }
  TGIFImage gif;
  EXPECT_THROW(gif.SetWidth(5), EInvalidGraphicOperation);
}

// The test program carries the logo only while a test needs it.
class Logo {
 public:
  // Bytes must stay declared before Resource: members are initialised in this order, and the
  // registration is given the address and size of the finished vector.
  const std::vector<Byte> Bytes = TGIFBytes(120, 40).Loop(0).Frame(10).Frame(20).Frame(0).End();
  TResourceRegistration Resource{HInstance, {{"GIF", "Logo1", Bytes.data(), Bytes.size()}}};
};

TEST(GIFImage, LoadsFromAResourceAndAStream) {
  Logo logo;
  TGIFImage gif;
  gif.LoadFromResourceName(HInstance, "Logo1", "GIF");
  EXPECT_EQ(gif.GetCount(), 3);
  EXPECT_EQ(gif.GetWidth(), 120);
  EXPECT_EQ(MessageOf<EInvalidGraphic>([&] { gif.LoadFromResourceName(HInstance, "Logo2", "GIF"); }),
            "Resource Logo2 of type GIF not found");
  EXPECT_EQ(gif.GetCount(), 3);

  TTempFolder folder;
  gif.SaveToFile(folder / "logo.gif");
  TGIFImage again;
  again.LoadFromFile(folder / "logo.gif");
  EXPECT_EQ(again.GetData(), logo.Bytes);
  TPicture picture;  // a picture copies the image whole
  picture.SetGraphic(&again);
  ASSERT_NE(dynamic_cast<TGIFImage*>(picture.GetGraphic()), nullptr);
  EXPECT_EQ(picture.GetWidth(), 120);
  EXPECT_EQ(static_cast<TGIFImage*>(picture.GetGraphic())->GetCount(), 3);
}

// ---------------------------------------------------------------------------------------------
class Animator : public ::testing::Test {
 protected:
  void SetUp() override {
    animator = std::make_unique<TRxGIFAnimator>(nullptr);
    animator->SetOnFrameChanged([this](TObject*) {
      changes.push_back({animator->GetFrameIndex(), Windows::ClockNow() - start});
    });
    TGIFImage image;
    image.LoadFromResourceName(HInstance, "Logo1", "GIF");  // frames of 100, 200 and (none) ms
    // The image is a local of SetUp, so the animator has to hold its own copy for the tests to use
    // later.
    animator->SetImage(&image);
    start = Windows::ClockNow();
  }
  struct Change {
    int Frame;
    Int64 At;
    friend bool operator==(const Change&, const Change&) = default;
  };
  Logo logo;
  std::unique_ptr<TRxGIFAnimator> animator;
  std::vector<Change> changes;
  Int64 start = 0;
};

TEST_F(Animator, StepsThroughTheFramesOnTheClockEachForItsDelay) {
  EXPECT_EQ(animator->GetWidth(), 120);  // AutoSize
  EXPECT_EQ(animator->GetHeight(), 40);
  Application->AdvanceClock(500);
  EXPECT_TRUE(changes.empty());  // not animating yet
  // Recorded times count from start, so it moves past the 500 ms already spent to the moment the
  // animation begins.
  start = Windows::ClockNow();
  animator->SetAnimate(true);
  Application->AdvanceClock(800);
  // Frame 0 stays for 100 ms and frame 1 for 200. Frame 2 gives no delay and is shown for 100, so
  // a round takes 400 ms and the second repeats the first.
  EXPECT_EQ(changes, (std::vector<Change>{{1, 100}, {2, 300}, {0, 400}, {1, 500}, {2, 700}, {0, 800}}));
  animator->SetAnimate(false);
  changes.clear();
  Application->AdvanceClock(1000);
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(animator->GetFrameIndex(), 0);
}

TEST_F(Animator, KeepsItsOwnImageAndChoosesFramesWithinIt) {
  animator->SetFrameIndex(2);
  EXPECT_EQ(animator->GetFrameIndex(), 2);
  EXPECT_THROW(animator->SetFrameIndex(3), EListError);
  EXPECT_THROW(animator->SetFrameIndex(-1), EListError);

  animator->SetCenter(true);
  // With AutoSize off the control can be larger than its image, which leaves margins of (200 -
  // 120) / 2 = 40 and (100 - 40) / 2 = 30.
  animator->SetAutoSize(false);
  animator->SetBounds(0, 0, 200, 100);
  EXPECT_EQ(animator->GetImageRect(), (TRect{40, 30, 160, 70}));

  // A single frame does not animate; an empty image has frame 0 only.
  animator->SetAnimate(true);
  TGIFImage still;
  still.SetData(TGIFBytes(8, 8).Image().End());
  animator->SetImage(&still);
  // Drops whatever the new image itself may have reported, so that just changes made by the clock
  // count.
  changes.clear();
  Application->AdvanceClock(1000);
  EXPECT_TRUE(changes.empty());
  animator->SetImage(nullptr);
  EXPECT_TRUE(animator->GetImage()->GetEmpty());
  EXPECT_NO_THROW(animator->SetFrameIndex(0));
  EXPECT_THROW(animator->SetFrameIndex(1), EListError);
}

TEST_F(Animator, AnOwnedAnimatorGoesWithItsFormAndStopsTicking) {
  auto form = std::make_unique<TForm>(nullptr);
  form->SetBounds(0, 0, 400, 300);
  // The form owns the animator and frees it in the reset below, so there is no delete here.
  auto* owned = new TRxGIFAnimator(form.get());
  owned->SetParent(form.get());
  owned->SetImage(animator->GetImage());
  owned->SetLeft((form->GetWidth() - owned->GetImage()->GetWidth()) / 2);
  owned->SetTop(50);
  owned->SetAnimate(true);
  // Left is (400 - 120) / 2 = 140; the image's 120 by 40 then gives 260 and 90.
  EXPECT_EQ(owned->GetBoundsRect(), (TRect{140, 50, 260, 90}));
  // 150 ms lies past the 100 of frame 0 and short of 300, where frame 2 begins.
  Application->AdvanceClock(150);
  EXPECT_EQ(owned->GetFrameIndex(), 1);
  form.reset();
  Application->AdvanceClock(1000);  // no timer of the freed control fires
}

}  // namespace
