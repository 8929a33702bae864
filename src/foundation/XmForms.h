#pragma once
// The base form and frame of the program: system font, resizable dialog
// border, and the window placement kept in the settings store.
#include <cstdint>
#include <map>

#include "gui/Forms.h"

// Where forms keep their placement: 64-bit integers under a key path such as
// "\Position\FormMain". Reads of a missing or malformed value raise.
class TPlacementStore {
 public:
  virtual ~TPlacementStore() = default;
  virtual bool KeyExists(const String& path) = 0;
  virtual int64_t ReadInt64(const String& path, const String& name) = 0;
  virtual void WriteInt64(const String& path, const String& name, int64_t value) = 0;
  // Removes the key with all its values and the keys below it; a missing
  // key is no error.
  virtual void DeleteKey(const String& path) = 0;
};

// The store forms use (none by default: placement is then neither read nor
// written). Returns the previous one; the caller keeps ownership.
TPlacementStore* SetPlacementStore(TPlacementStore* store);
TPlacementStore* GetPlacementStore();

// A store in memory (tests; a program without settings).
class TMemoryPlacementStore : public TPlacementStore {
 public:
  bool KeyExists(const String& path) override;
  int64_t ReadInt64(const String& path, const String& name) override;
  void WriteInt64(const String& path, const String& name, int64_t value) override;
  void DeleteKey(const String& path) override;
  // Raw text of a value (tests write malformed ones).
  void WriteText(const String& path, const String& name, const String& text);
  bool Failing = false;  // every call raises (a broken store)

 private:
  std::map<String, std::map<String, String>> keys_;
};

KOV_DECLARE_EXCEPTION(EPlacementStoreError, Exception);

// True when the font is the design default: "MS Sans Serif", clWindowText, 8
// points, no style.
bool IsDesignDefaultFont(const TFont& font);
// The system-font rule for one child control of a form or frame.
void ApplyDesktopFontToChild(TControl* child, bool forceSystemFont, std::vector<TControl*>& desktopChildren);

class TXmForm : public TForm {
 public:
  explicit TXmForm(TComponent* owner);
  ~TXmForm() override;
  void AfterConstruction() override;
  void BeforeDestruction() override;

  bool ForceSystemFont = false;
  bool ResizableDialog() const { return resizableDialog_; }
  void SetResizableDialog(bool v);
  bool SavePosition = false;
  bool NeverSaveMinimizedWindowState = false;
  bool UseSystemFont = true;
  const RECT& DesignBounds() const { return FDesignBounds; }

 protected:
  void CreateParams(TCreateParams& p) override;
  void WndProc(TMessage& m) override;
  void Resizing(TWindowState state) override;
  void RestorePosition();
  void StorePosition();
  String PlacementPath();

  bool FPositionLoaded = false;
  RECT FDesignBounds{};
  TWindowState FCurrentWindowState = wsNormal;
  TWindowState FPreviousWindowState = wsNormal;

 private:
  bool resizableDialog_ = false;
  bool desktopFont_ = false;
  std::vector<TControl*> desktopChildren_;
  TWindowState pendingState_ = wsNormal;
  bool statePending_ = false;
};

// The frame's own values in a frame description; 0 where it has none.
struct TXmFrameStoredValues {
  int PixelsPerInch = 0;  // "PixelsPerInch": the screen it was designed on
  int TextHeight = 0;     // "TextHeight": the height of "0" in its font then
};

class TXmFrame : public TFrame {
 public:
  explicit TXmFrame(TComponent* owner);
  // Runs the system-font switch (call once the frame's controls exist).
  void AfterConstruction();
  bool ForceSystemFont = false;
  bool UseSystemFont = true;
  int PixelsPerInch() const;
  void SetPixelsPerInch(int v);
  bool Scaled() const { return FDesignPixelsPerInch != 0; }
  void SetScaled(bool v);
  // Height of "0" in the frame's font.
  int GetTextHeight();
  // Read as part of a form's description: the frame neither stores its own
  // values nor scales itself (the form does).
  bool Inline = false;

  // Reads the frame's description once its controls exist (as reading a
  // frame's form resource does): takes the stored values and, when the
  // frame's text is now of another height than at design time, scales the
  // frame and its controls by the ratio of the two heights.
  void ReadState(const TXmFrameStoredValues& values);
  // The values a description of the frame stores (none for an inline frame).
  TXmFrameStoredValues StoredValues();

 protected:
  void WndProc(TMessage& m) override;

 private:
  int FDesignPixelsPerInch = 96;
  int FDesignTextHeight = 0;
  bool desktopFont_ = false;
  bool constructed_ = false;
  std::vector<TControl*> desktopChildren_;
};

// Replaces the library's hand-point cursor by the system one, and the drag
// cursors by those of the OLE library when it is loaded.
void InstallSystemCursors();
