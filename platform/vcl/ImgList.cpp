/*
 * Keeps an ordered list of icon and bitmap images, each entry holding the bytes it came from and,
 * for an icon, its own copied handle. Methods taking an index check it first and throw before
 * touching anything. Edits that alter the list end in Change, which fires OnChange, while
 * DestroyImages releases handles silently so its callers decide whether to notify.
 */
#include "vcl/ImgList.h"

QM_DEFINE_CLASS(TCustomImageList)
QM_DEFINE_CLASS(TImageList, QM_PUBLISHED_DEFAULT(TImageList, AllocBy, GetAllocBy, SetAllocBy, 4),
                QM_PUBLISHED_DEFAULT(TImageList, Height, GetHeight, SetHeight, 16),
                QM_PUBLISHED_DEFAULT(TImageList, Masked, GetMasked, SetMasked, true),
                QM_PUBLISHED_DEFAULT(TImageList, ShareImages, GetShareImages, SetShareImages, false),
                QM_PUBLISHED_DEFAULT(TImageList, Width, GetWidth, SetWidth, 16))

// The classes a layout may name, registered with the component stream reader when the platform
// loads.
namespace {
const bool registeredClasses = (Classes::RegisterClasses({TImageList::StaticClass()}), true);
}  // namespace

TCustomImageList::TCustomImageList(TComponent* owner) : TComponent(owner) {}

// Uses DestroyImages rather than Clear, so no OnChange fires from a list being destroyed.
TCustomImageList::~TCustomImageList() { DestroyImages(); }

// The list owns a copy of each image's handle (the icon it came from may be freed at once).
void TCustomImageList::DestroyImages() noexcept {
  // With FShareImages set, the handles are left alive and just the entries are dropped.
  if (!FShareImages)
    for (Image& image : FImages)
      if (image.Handle && image.IsIcon) Windows::DestroyIcon(image.Handle);
  FImages.clear();
}

void TCustomImageList::SetWidth(int width) {
  // An unchanged or non-positive width returns here, so the images survive. Going from 16 to 32
  // stores 32 first, then clears, so an OnChange handler already sees the new width.
  if (width == FWidth || width <= 0) return;
  FWidth = width;
  Clear();
}

void TCustomImageList::SetHeight(int height) {
  if (height == FHeight || height <= 0) return;
  FHeight = height;
  Clear();
}

int TCustomImageList::AddIcon(TIcon* icon) {
  if (!icon || icon->GetEmpty()) return -1;
  FImages.push_back(Image{true, icon->GetData(), Windows::CopyIcon(icon->GetHandle())});
  Change();
  return GetCount() - 1;
}

int TCustomImageList::Add(TBitmap* image, TBitmap* /*mask*/) {
  if (!image || image->GetEmpty()) return -1;
  FImages.push_back(Image{false, image->GetData(), nullptr});
  Change();
  return GetCount() - 1;
}

void TCustomImageList::AddImages(TCustomImageList* source) {
  // Appending a list to itself would grow FImages while the loop iterates over it, invalidating
  // its iterators.
  if (!source || source == this) return;
  for (const Image& image : source->FImages)
    FImages.push_back(Image{image.IsIcon, image.Data,
                            image.IsIcon && image.Handle ? Windows::CopyIcon(image.Handle) : nullptr});
  Change();
}

void TCustomImageList::CheckIndex(int index) const {
  if (index < 0 || index >= GetCount()) throw EInvalidOperation(ImgList::SImageIndexError);
}

void TCustomImageList::Delete(int index) {
  CheckIndex(index);
  Image& image = FImages[static_cast<size_t>(index)];
  // Image has no destructor that frees its handle, so this must happen before the erase.
  if (!FShareImages && image.IsIcon && image.Handle) Windows::DestroyIcon(image.Handle);
  FImages.erase(FImages.begin() + index);
  Change();
}

void TCustomImageList::Clear() {
  if (FImages.empty()) return;
  DestroyImages();
  Change();
}

void TCustomImageList::GetIcon(int index, TIcon* icon) const {
  CheckIndex(index);
  if (!icon) return;
  const Image& image = FImages[static_cast<size_t>(index)];
  // The stored bytes are preferred; without them the icon gets a fresh handle copy, because
  // SetHandle takes ownership and the list must keep its own.
  if (image.IsIcon && !image.Data.empty())
    icon->SetData(image.Data);
  else if (image.Handle)
    icon->SetHandle(Windows::CopyIcon(image.Handle));
}

void TCustomImageList::GetBitmap(int index, TBitmap* bitmap) const {
  CheckIndex(index);
  if (!bitmap) return;
  bitmap->SetWidth(FWidth);
  bitmap->SetHeight(FHeight);
}

void TCustomImageList::Replace(int index, TIcon* icon) {
  CheckIndex(index);
  if (!icon || icon->GetEmpty()) return;
  Image& image = FImages[static_cast<size_t>(index)];
  if (!FShareImages && image.IsIcon && image.Handle) Windows::DestroyIcon(image.Handle);
  image = Image{true, icon->GetData(), Windows::CopyIcon(icon->GetHandle())};
  Change();
}

void TCustomImageList::Assign(TPersistent* source) {
  if (auto* list = dynamic_cast<TCustomImageList*>(source)) {
    // The fields are set directly and the old images dropped silently, so listeners get one
    // notification, from AddImages.
    FWidth = list->FWidth;
    FHeight = list->FHeight;
    FMasked = list->FMasked;
    DestroyImages();
    AddImages(list);
    return;
    return;
  }
  TComponent::Assign(source);
}

void TCustomImageList::Change() {
  if (OnChange) OnChange(this);
}
