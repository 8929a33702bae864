#pragma once
// The tree's drag manager as the application sees it: the data object of
// the drag over the tree (or a new one of the tree), the tree the drag came
// from, and whether the system's drop target helper is there. An
// application may supply its own through OnCreateDragManager.
#include <windows.h>
#include <ole2.h>

#include <cstdint>

class TBaseLazyTree;

// The two kinds of drag a tree takes part in.
enum class TLTDragType : uint8_t { dtOLE, dtVCL };
using enum TLTDragType;

// Drag start: a press asks the application (OnDragAllowed), or starts at once.
enum class TDragMode : uint8_t { dmManual, dmAutomatic };
using enum TDragMode;

// {C4B25559-14DA-446B-8901-0C879000EB16}
inline constexpr IID IID_ILTDragManager = {0xC4B25559, 0x14DA, 0x446B, {0x89, 0x01, 0x0C, 0x87, 0x90, 0x00, 0xEB, 0x16}};

class ILTDragManager : public IUnknown {
 public:
  // Tells the system's drop target helper that the drag left.
  virtual void STDMETHODCALLTYPE ForceDragLeave() = 0;
  // With one reference for the caller.
  virtual IDataObject* STDMETHODCALLTYPE GetDataObject() = 0;
  virtual TBaseLazyTree* STDMETHODCALLTYPE GetDragSource() = 0;
  virtual BOOL STDMETHODCALLTYPE GetDropTargetHelperSupported() = 0;
  virtual BOOL STDMETHODCALLTYPE GetIsDropTarget() = 0;
};
