#pragma once
// An image list that can carry separate lists for the checked, disabled
// and hot look of its images, and can be filled from one bitmap strip.
#include <memory>

#include "gui/Graphics.h"

class TTBCustomImageList : public TImageList {
 public:
  explicit TTBCustomImageList(TComponent* AOwner, int AWidth = 16, int AHeight = 16);
  ~TTBCustomImageList() override;

  // Draws image Index in the look for its state: disabled, checked, hot
  // (each from its own list when there is one), else the plain image.
  virtual void DrawState(TCanvas* Canvas, int X, int Y, int Index, bool Enabled, bool Selected, bool Checked);

  TImageList* CheckedImages() const { return FCheckedImages; }
  void SetCheckedImages(TImageList* Value) { SetStateList(FCheckedImages, FCheckedImagesChangeLink.get(), Value); }
  TImageList* DisabledImages() const { return FDisabledImages; }
  void SetDisabledImages(TImageList* Value) { SetStateList(FDisabledImages, FDisabledImagesChangeLink.get(), Value); }
  TImageList* HotImages() const { return FHotImages; }
  void SetHotImages(TImageList* Value) { SetStateList(FHotImages, FHotImagesChangeLink.get(), Value); }

  // The strip the images come from: a non-empty one replaces the images.
  TBitmap* ImagesBitmap() const { return FImagesBitmap.get(); }
  void SetImagesBitmap(TBitmap* Value);
  TColor ImagesBitmapMaskColor() const { return FImagesBitmapMaskColor; }
  void SetImagesBitmapMaskColor(TColor Value);

  void Notification(TComponent* AComponent, TOperation Operation) override;

 protected:
  void SetStateList(TImageList*& Field, TChangeLink* Link, TImageList* Value);
  void ImagesBitmapChanged();

  TImageList* FCheckedImages = nullptr;
  std::unique_ptr<TChangeLink> FCheckedImagesChangeLink;
  TImageList* FDisabledImages = nullptr;
  std::unique_ptr<TChangeLink> FDisabledImagesChangeLink;
  TImageList* FHotImages = nullptr;
  std::unique_ptr<TChangeLink> FHotImagesChangeLink;
  std::unique_ptr<TBitmap> FImagesBitmap;
  TColor FImagesBitmapMaskColor = clFuchsia;
};
