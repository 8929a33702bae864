/*
 * Draws an image in the look of its state by passing the request to a substitute list, and can
 * refill itself from one bitmap strip. The substitute lists are borrowed: each is a plain pointer
 * with a change link, and a free notification clears the pointer when its list goes. A change in a
 * substitute list comes back through the link as this list's own Change, so users need to watch
 * only this list.
 */
#include "toolbar/TBImageList.h"

TTBCustomImageList::TTBCustomImageList(TComponent* AOwner, int AWidth, int AHeight)
    : TImageList(AOwner, AWidth, AHeight),
      FCheckedImagesChangeLink(std::make_unique<TChangeLink>()),
      FDisabledImagesChangeLink(std::make_unique<TChangeLink>()),
      FHotImagesChangeLink(std::make_unique<TChangeLink>()),
      FImagesBitmap(std::make_unique<TBitmap>()) {
  for (TChangeLink* l : {FCheckedImagesChangeLink.get(), FDisabledImagesChangeLink.get(), FHotImagesChangeLink.get()})
    l->OnChange = [this](TObject*) { Change(); };
}

TTBCustomImageList::~TTBCustomImageList() {
  Destroying();
  // The links unsubscribe as they go.
  FCheckedImagesChangeLink.reset();
  FDisabledImagesChangeLink.reset();
  FHotImagesChangeLink.reset();
}

void TTBCustomImageList::DrawState(TCanvas* Canvas, int X, int Y, int Index, bool Enabled, bool Selected,
                                   bool Checked) {
  // Disabled goes before checked, and checked before hot. A state without a list falls through, so
  // a disabled, checked image with only a checked list is drawn from that one.
  if (!Enabled && FDisabledImages)
    FDisabledImages->Draw(Canvas, X, Y, Index, true);
  else if (Checked && FCheckedImages)
    FCheckedImages->Draw(Canvas, X, Y, Index, true);
  else if (Selected && FHotImages)
    FHotImages->Draw(Canvas, X, Y, Index, true);
  else
    Draw(Canvas, X, Y, Index, Enabled);
}

void TTBCustomImageList::SetStateList(TImageList*& Field, TChangeLink* Link, TImageList* Value) {
  // A list linked to itself would answer its own Change with another Change, so it counts as none.
  if (Value == this) Value = nullptr;
  if (Value == Field) return;
  if (Field) Field->UnRegisterChanges(Link);
  Field = Value;
  if (Value) {
    Value->RegisterChanges(Link);
    Value->FreeNotification(this);
  }
  if (!(ComponentState() & (csLoading | csDestroying))) Change();
}

void TTBCustomImageList::Notification(TComponent* AComponent, TOperation Operation) {
  TImageList::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // The list is half destroyed (its links already let go): only forget it.
  bool changed = false;
  for (TImageList** f : {&FCheckedImages, &FDisabledImages, &FHotImages})
    if (*f && AComponent == static_cast<TComponent*>(*f)) {
      *f = nullptr;
      changed = true;
    }
  if (changed && !(ComponentState() & csDestroying)) Change();
}

void TTBCustomImageList::SetImagesBitmap(TBitmap* Value) {
  if (Value)
    FImagesBitmap->Assign(Value);
  else
    FImagesBitmap = std::make_unique<TBitmap>();
  ImagesBitmapChanged();
}

void TTBCustomImageList::SetImagesBitmapMaskColor(TColor Value) {
  if (Value == FImagesBitmapMaskColor) return;
  FImagesBitmapMaskColor = Value;
  ImagesBitmapChanged();
}

void TTBCustomImageList::ImagesBitmapChanged() {
  // An empty strip, also after a null Value, leaves the images already loaded in place.
  if (FImagesBitmap->Empty()) return;
  Clear();
  AddMasked(FImagesBitmap.get(), FImagesBitmapMaskColor);
}
