// The class library's ImgList unit: image lists. An image list holds images of one size (16 by 16
// unless set otherwise before the first image), each kept as the icon or bitmap bytes it was
// added from (an icon also as a copy of its handle, owned by the list, so the icon added may be
// freed at once), numbered from 0 in the order added.
#pragma once

#include "rtl/Classes.h"
#include "rtl/System.h"
#include "vcl/Graphics.h"

#include <vector>

class TCustomImageList : public TComponent {
  QM_CLASS(TCustomImageList, TComponent)
 public:
  explicit TCustomImageList(TComponent* owner);
  ~TCustomImageList() override;

  int GetCount() const noexcept { return static_cast<int>(FImages.size()); }
  int GetWidth() const noexcept { return FWidth; }
  // Changing the size of a list that holds images clears it, as the class library does.
  void SetWidth(int width);
  int GetHeight() const noexcept { return FHeight; }
  void SetHeight(int height);
  bool GetMasked() const noexcept { return FMasked; }
  void SetMasked(bool v) noexcept { FMasked = v; }
  int GetAllocBy() const noexcept { return FAllocBy; }
  void SetAllocBy(int v) noexcept { FAllocBy = v; }
  // True when the images belong to another list (the system image list): freeing this list
  // leaves them alone.
  bool GetShareImages() const noexcept { return FShareImages; }
  void SetShareImages(bool v) noexcept { FShareImages = v; }
  HANDLE GetHandle() const noexcept { return FHandle; }
  void SetHandle(HANDLE h) noexcept { FHandle = h; }

  // Appends an icon's image; answers its index, or -1 (nothing added) for a null or empty icon.
  int AddIcon(TIcon* icon);
  // Appends a bitmap's image (the mask is accepted and ignored); -1 for a null or empty bitmap.
  int Add(TBitmap* image, TBitmap* mask);
  // Appends every image of another list, in its order.
  void AddImages(TCustomImageList* source);
  // Removes one image; the images after it move down. EInvalidOperation "Invalid ImageList
  // Index" out of range (-1 is not a way to clear: use Clear).
  void Delete(int index);
  void Clear();
  // Copies image `index` into the icon (or bitmap); the same error out of range.
  void GetIcon(int index, TIcon* icon) const;
  void GetBitmap(int index, TBitmap* bitmap) const;
  void Replace(int index, TIcon* icon);
  void Assign(TPersistent* source) override;

  TNotifyEvent OnChange;

 protected:
  virtual void Change();

 private:
  struct Image {
    bool IsIcon = true;
    std::vector<Byte> Data;
    HANDLE Handle = nullptr;
  };
  void CheckIndex(int index) const;
  void DestroyImages() noexcept;
  std::vector<Image> FImages;
  int FWidth = 16;
  int FHeight = 16;
  bool FMasked = true;
  int FAllocBy = 4;
  bool FShareImages = false;
  HANDLE FHandle = nullptr;
};

class TImageList : public TCustomImageList {
  QM_CLASS(TImageList, TCustomImageList)
 public:
  using TCustomImageList::TCustomImageList;
};

namespace ImgList {
inline constexpr const char* SImageIndexError = "Invalid ImageList Index";
}  // namespace ImgList
