#include "vcl/ImgList.h"

QM_DEFINE_CLASS(TCustomImageList)
QM_DEFINE_CLASS(TImageList, QM_PUBLISHED(TImageList, AllocBy, GetAllocBy, SetAllocBy),
                QM_PUBLISHED(TImageList, Height, GetHeight, SetHeight),
                QM_PUBLISHED(TImageList, Masked, GetMasked, SetMasked),
                QM_PUBLISHED(TImageList, ShareImages, GetShareImages, SetShareImages),
                QM_PUBLISHED(TImageList, Width, GetWidth, SetWidth))

TCustomImageList::TCustomImageList(TComponent* owner) : TComponent(owner) {}

TCustomImageList::~TCustomImageList() = default;

void TCustomImageList::SetWidth(int width) {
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
  FImages.push_back(Image{true, icon->GetData(), icon->GetHandle()});
  Change();
  return GetCount() - 1;
}

int TCustomImageList::Add(TBitmap* image, TBitmap* /*mask*/) {
  if (!image || image->GetEmpty()) return -1;
  FImages.push_back(Image{false, image->GetData(), image->GetHandle()});
  Change();
  return GetCount() - 1;
}

void TCustomImageList::AddImages(TCustomImageList* source) {
  if (!source || source == this) return;
  FImages.insert(FImages.end(), source->FImages.begin(), source->FImages.end());
  Change();
}

void TCustomImageList::CheckIndex(int index) const {
  if (index < 0 || index >= GetCount()) throw EInvalidOperation(ImgList::SImageIndexError);
}

void TCustomImageList::Delete(int index) {
  CheckIndex(index);
  FImages.erase(FImages.begin() + index);
  Change();
}

void TCustomImageList::Clear() {
  if (FImages.empty()) return;
  FImages.clear();
  Change();
}

void TCustomImageList::GetIcon(int index, TIcon* icon) const {
  CheckIndex(index);
  if (!icon) return;
  const Image& image = FImages[static_cast<size_t>(index)];
  if (image.IsIcon && !image.Data.empty())
    icon->SetData(image.Data);
  icon->SetHandle(image.Handle);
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
  FImages[static_cast<size_t>(index)] = Image{true, icon->GetData(), icon->GetHandle()};
  Change();
}

void TCustomImageList::Assign(TPersistent* source) {
  if (auto* list = dynamic_cast<TCustomImageList*>(source)) {
    FWidth = list->FWidth;
    FHeight = list->FHeight;
    FMasked = list->FMasked;
    FImages = list->FImages;
    Change();
    return;
  }
  TComponent::Assign(source);
}

void TCustomImageList::Change() {
  if (OnChange) OnChange(this);
}
