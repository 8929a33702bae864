#pragma once
// Driving Kov.exe as a user does: keys and commands posted to its windows,
// its status bar and forms read back from the outside.
#include <windows.h>

#include <winioctl.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

#include "KovWindows.h"
#include "gui/RealPointer.h"
#include "gui/ScreenCopy.h"
#include "gui/ClipboardText.h"
#include "gui/FileNameBox.h"
#include "PortableCopy.h"

#include "app/CommandTable.h"
#include "app/TestHookMessages.h"

namespace e2e {

// Waits until the program has finished what it was doing: no modal loop
// holds its main window, and its thread has served a message sent now
// (a sent message is served only between handlers or inside a modal loop).
// A run that serves messages while it works (an import's progress) keeps
// the main window disabled meanwhile: it is looked at again afterwards.
inline bool WaitUntilIdle(HWND main) {
  return WaitUntil([&] {
    DWORD_PTR unused = 0;
    return IsWindowEnabled(main) && SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, kTimeout, &unused) != 0 &&
           IsWindowEnabled(main);
  });
}

// Characters typed into the focused control.
inline void Type(HWND main, const char* text) {
  for (const char* p = text; *p; ++p) PostMessageW(FocusOf(main), WM_CHAR, static_cast<WPARAM>(*p), 1);
}
// The centre of the cell the active document's caret is in, in the hex
// edit's client coordinates, as the program places its caret; false when
// the edit shows no caret (only the focused edit of the window in front does).
// Read while the program waits for input, the same before and after: in the
// middle of a run the caret can stand where no cell is (a focus regained
// inside an update bracket leaves it in the header's corner, whose click
// switches the offset base) and a click would land there.
inline bool CaretCell(HWND main, POINT& at) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  const DWORD thread = GetWindowThreadProcessId(main, nullptr);
  auto caret = [&](RECT& r) {
    HWND edit = FocusOf(main);
    if (!edit || !GetGUIThreadInfo(thread, &info) || info.hwndCaret != edit || info.rcCaret.bottom <= info.rcCaret.top)
      return false;
    r = info.rcCaret;
    return true;
  };
  RECT before{}, after{};
  if (!WaitUntil([&] {
        return WaitUntilIdle(main) && caret(before) && WaitUntilIdle(main) && caret(after) && EqualRect(&before, &after);
      }))
    return false;
  at = {(after.left + after.right) / 2, (after.top + after.bottom) / 2};
  return true;
}
// The main window made the one in front, waited for (the program is
// activated on its own time).
//
// The X server then tells the program of its new focus, and Wine brings the
// program's key state in line with the X keyboard at that notice: one read
// between a held Ctrl and its key drops the Ctrl (a Ctrl+B once typed "B"
// in CI). A query of the pointer is a round trip through the X server, so
// the notice is on its way; a message to the program makes it read it before
// any key that follows.
inline void BringToFront(HWND main) {
  SetForegroundWindow(main);
  WaitUntil([&] { return GetForegroundWindow() == main; });
  POINT pointer{};
  GetCursorPos(&pointer);
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, kTimeout, &ignored);
}
// A click into the hex edit on its caret's cell: the control takes the focus
// and the caret stays. The main window comes to the front first, so that
// the edit shows its caret.
inline void ClickIntoEdit(HWND main) {
  BringToFront(main);
  POINT at{};
  if (!CaretCell(main, at)) {
    ADD_FAILURE() << "the hex edit shows no caret";
    return;
  }
  HWND edit = FocusOf(main);
  PostMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  PostMessageW(edit, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
}
inline void Key(HWND main, WORD vk) {
  PostMessageW(FocusOf(main), WM_KEYDOWN, vk, 1);
  PostMessageW(FocusOf(main), WM_KEYUP, vk, 0xC0000001);
}

inline std::vector<uint8_t> FileBytes(const String& name) {
  std::string s = ReadAll(name);
  return {s.begin(), s.end()};
}

inline std::vector<uint8_t> Kilobyte() {
  std::vector<uint8_t> v(1024);
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i * 7);
  return v;
}

inline void WriteBytes(const String& name, const std::vector<uint8_t>& v) { WriteAll(name, std::string(v.begin(), v.end())); }

// A file of `size` zero bytes that takes no room (the system leaves it sparse).
inline void SparseFile(const String& name, int64_t size) {
  HANDLE f = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  DWORD done = 0;
  DeviceIoControl(f, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &done, nullptr);
  LARGE_INTEGER end;
  end.QuadPart = size;
  EXPECT_TRUE(SetFilePointerEx(f, end, nullptr, FILE_BEGIN));
  EXPECT_TRUE(SetEndOfFile(f));
  CloseHandle(f);
}

inline void SetText(HWND w, const String& text) {
  SendMessageW(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}
// A click as the button's parent sees it; posted, so that a message box the
// click opens does not block the test.
inline void Click(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }

// A rectangle a control of the program fills in for `message` (a status
// bar's panel, a tab), through the program's memory.
inline RECT RectFromControl(HWND control, UINT message, WPARAM index) {
  RemoteBlock remote(ProcessOf(control), sizeof(RECT));
  RECT r{};
  remote.Put(0, &r, sizeof r);
  DWORD_PTR unused = 0;
  SendMessageTimeoutW(control, message, index, reinterpret_cast<LPARAM>(remote.At()), SMTO_NORMAL, kTimeout, &unused);
  remote.Get(0, &r, sizeof r);
  return r;
}
// The rectangle's centre as a mouse message carries it.
inline LPARAM CentreParam(const RECT& r) { return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// A command chosen in the menu: its id from the command table.
inline void Command(HWND main, TCommand c) { PostMessageW(main, WM_COMMAND, CommandId(c), 0); }

using guitest::ScreenshotFolder;
using guitest::TScreenCopy;

// Waits (a while at most) until the screen has shown the same pixels in
// `area` (the whole screen when null) for `still` milliseconds: Wine hands a
// window's pixels to the screen on its own time, and an animation (a popup
// menu's) ends when it ends.
inline bool WaitUntilTheScreenSettles(const RECT* area = nullptr, DWORD still = 500) {
  const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  const RECT r = area ? *area : screen;
  auto copy = [&] { return std::make_unique<TScreenCopy>(r); };
  std::unique_ptr<TScreenCopy> last = copy();
  DWORD since = GetTickCount();
  return WaitUntil(
      [&] {
        std::unique_ptr<TScreenCopy> now = copy();
        if (!now->SamePixels(*last)) {
          last = std::move(now);
          since = GetTickCount();
        }
        return GetTickCount() - since >= still;
      },
      5000);
}

// What the user sees once the program has painted `windows`, as
// "<name>.bmp" in the folder KOV_SCREENSHOTS names; nothing, and no waiting,
// without it.
inline void LookAt(const wchar_t* name, std::initializer_list<HWND> windows) {
  if (ScreenshotFolder().empty()) return;
  for (HWND w : windows) RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  for (HWND w : windows) WaitUntilIdle(w);
  WaitUntilTheScreenSettles();
  guitest::SaveScreenshot(name);
}
// The whole screen as the user sees it once it has settled, in that
// folder; nothing, and no waiting, without it.
inline void SaveScreenshot(const wchar_t* name) {
  if (ScreenshotFolder().empty()) return;
  WaitUntilTheScreenSettles();
  guitest::SaveScreenshot(name);
}

// A key with Alt held, as the system sends it.
inline void AltKey(HWND main, WORD vk) {
  PostMessageW(FocusOf(main), WM_SYSKEYDOWN, vk, 0x20000001);
  PostMessageW(FocusOf(main), WM_SYSKEYUP, vk, static_cast<LPARAM>(0xE0000001u));
}

// Real keys, as the keyboard gives them to the window in front: one key
// (with `modifier` held, 0: none), or keys held together (pressed in order,
// let go in reverse).
inline void KeyInput(WORD vk, bool down) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  SendInput(1, &in, sizeof in);
}
inline void Press(WORD vk, WORD modifier = 0) {
  if (modifier) KeyInput(modifier, true);
  KeyInput(vk, true);
  KeyInput(vk, false);
  if (modifier) KeyInput(modifier, false);
}
// Digits and letters typed with real keys, each its own key without Shift
// (the hex edit takes either case; a text box gets lower case).
inline void TypeKeys(const char* text) {
  for (const char* p = text; *p; ++p) Press(LOBYTE(VkKeyScanW(static_cast<wchar_t>(*p))));
}
inline void Chord(std::initializer_list<WORD> keys) {
  for (WORD k : keys) KeyInput(k, true);
  for (auto k = std::rbegin(keys); k != std::rend(keys); ++k) KeyInput(*k, false);
}

// Real mouse input, as a user's hand gives it: the pointer moved to a point
// of the screen (and waited for: it moves on its own time), a button.
inline void MouseAt(POINT p) { guitest::MovePointerTo(p); }
inline void LeftButton(bool down) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
  SendInput(1, &in, sizeof in);
}
// Whether the system has the pointer at `p`, waited for.
inline bool WaitForPointerAt(POINT p) {
  return WaitUntil([&] {
    POINT now{};
    return GetCursorPos(&now) && now.x == p.x && now.y == p.y;
  });
}
// Moves the pointer and waits until it is there: under Wine the display's
// echo of an earlier move can come later and put it back where it was, and
// a button pressed or let go then acts there.
inline bool MouseAtAndWait(POINT p) {
  MouseAt(p);
  return WaitForPointerAt(p);
}
// A window's class and title, for a message.
inline std::string WindowName(HWND w) {
  if (!w) return "none";
  wchar_t cls[64] = L"", text[64] = L"";
  GetClassNameW(w, cls, 64);
  GetWindowTextW(w, text, 64);
  return StringToUtf8(cls) + " \"" + StringToUtf8(text) + "\"";
}
// How the input of the program that owns `w` stands, for a wait that timed
// out: the pointer and what is under it, the button, the program's
// capture, active and focused windows, and the window in front.
inline std::string InputState(HWND w) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  GetGUIThreadInfo(GetWindowThreadProcessId(w, nullptr), &info);
  POINT p{};
  GetCursorPos(&p);
  return "pointer " + std::to_string(p.x) + "," + std::to_string(p.y) + " over " + WindowName(WindowFromPoint(p)) +
         ", left button " + (GetAsyncKeyState(VK_LBUTTON) < 0 ? "down" : "up") + ", capture " +
         WindowName(info.hwndCapture) + ", active " + WindowName(info.hwndActive) + ", focus " +
         WindowName(info.hwndFocus) + ", foreground " + WindowName(GetForegroundWindow());
}

// Where a drag with the mouse stands in the program, as `w` answers it (the
// main window for its drag and sizing loops, the toolbar dialog for its
// lists): a press that may become a drag, whether it has, and the point of
// the screen it last followed.
struct TDragState {
  bool Pressed = false, Begun = false;
  POINT At{};
  bool IsAt(POINT p) const { return Pressed && At.x == p.x && At.y == p.y; }
  std::string Text() const {
    if (!Pressed) return "no drag";
    return std::string(Begun ? "drag" : "press") + " at " + std::to_string(At.x) + "," + std::to_string(At.y);
  }
};
inline TDragState DragStateOf(HWND w) {
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutW(w, WM_KOV_DRAGSTATE, 0, 0, SMTO_NORMAL, kTimeout, &answer)) return {};
  const auto v = static_cast<uint64_t>(answer);
  if (static_cast<LRESULT>(answer) == -1) return {};
  return {true, ((v >> 32) & 1) != 0,
          {static_cast<int16_t>(static_cast<uint16_t>(v)), static_cast<int16_t>(static_cast<uint16_t>(v >> 16))}};
}

// Waits until the system has the pointer at `p` and the program has
// followed it there (`followed`: its own acknowledgement). Under Wine the
// display's echo of an earlier move can put the pointer back where it was:
// it is moved to `p` again then. The echo can also put back only the
// system's pointer, the program then seeing that earlier place last, while
// the display's stays at `p`; a while later GetCursorPos reads the display
// and says `p`, and no further move would ever come. So while the program
// has not followed, the pointer is set at `p` again through the system
// each time it is asked: a pointer already there makes at most a move to
// where it is, which a loop following the mouse takes as no change.
inline bool HoldPointerAt(POINT p, const std::function<bool()>& followed) {
  auto there = [&] {
    POINT now{};
    return GetCursorPos(&now) && now.x == p.x && now.y == p.y;
  };
  return WaitUntil([&] {
    if (!there()) {
      MouseAt(p);
      return false;
    }
    if (followed() && there()) return true;
    SetCursorPos(p.x, p.y);
    return false;
  });
}
// The pointer moved to `p`, then held there until the program followed it.
inline bool MouseAtAndFollowed(POINT p, const std::function<bool()>& followed) {
  MouseAt(p);
  return HoldPointerAt(p, followed);
}

// A drag with the real mouse as a hand makes it, each step once the program
// has followed the last one. The pointer is put at `from` and the button
// pressed there once `under` (when given) is the window there: a press that
// came sooner would land on whatever was there before. The press is waited
// for until the drag stands at `from` (the window `state` answers where it
// stands; a drag that measured from elsewhere would never reach the steps'
// points). Then `steps` moves along the line to `to`, each waited for until
// the drag has followed it there and `follows(p)` holds (a further
// acknowledgement: a size that follows the mouse); the button is let go once
// the drag has begun and stands at `to`, and the drag is waited for until it
// has ended. The button is let go whatever happens, so that what follows
// does not start with it held. A failure says at which step, where the drag
// stood, how the program's input stood, and what `describe` adds.
[[nodiscard]] inline ::testing::AssertionResult DragWithTheMouse(
    HWND state, HWND under, POINT from, POINT to, int steps, const std::function<bool(POINT)>& follows = nullptr,
    const std::function<std::string()>& describe = nullptr) {
  auto failure = [&](const std::string& what) {
    const std::string shown = what + "; " + DragStateOf(state).Text() + "; " + InputState(state) +
                              (describe ? "; " + describe() : std::string());
    LeftButton(false);
    WaitUntil([&] { return !DragStateOf(state).Pressed; });
    return ::testing::AssertionFailure() << shown;
  };
  auto at = [](POINT p) { return std::to_string(p.x) + "," + std::to_string(p.y); };
  if (under && !MouseAtAndFollowed(from, [&] { return WindowFromPoint(from) == under; }))
    return failure("the pointer did not come to " + at(from) + " over " + WindowName(under));
  if (!under && !MouseAtAndWait(from)) return failure("the pointer did not come to " + at(from));
  LeftButton(true);
  // The pointer is held at `from` until the loop has taken the press there:
  // an echo of an earlier move arriving now would take the loop elsewhere.
  if (!HoldPointerAt(from, [&] { return DragStateOf(state).IsAt(from); }))
    return failure("the press at " + at(from) + " began no drag there");
  for (int i = 1; i <= steps; ++i) {
    const POINT p{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps};
    const bool last = i == steps;
    if (!MouseAtAndFollowed(p, [&] {
          const TDragState d = DragStateOf(state);
          return d.IsAt(p) && (!last || d.Begun) && (!follows || follows(p));
        }))
      return failure("step " + std::to_string(i) + " of " + std::to_string(steps) + " to " + at(p) +
                     " was not followed");
  }
  LeftButton(false);
  if (!WaitUntil([&] { return !DragStateOf(state).Pressed && CaptureOf(state) == nullptr; }))
    return failure("the release at " + at(to) + " did not end the drag");
  return ::testing::AssertionSuccess();
}

// A click on a part of `under` that follows the press in a loop of its own
// until the release (a caption's close button, which acts only when let go
// over itself): the button is let go once the loop, as `state` answers it,
// has taken the press with the pointer at `p`, and the click is done once
// the loop has ended. A failure says where the press went instead.
[[nodiscard]] inline ::testing::AssertionResult ClickInItsLoop(HWND state, HWND under, POINT p,
                                                              const std::function<std::string()>& describe = nullptr) {
  return DragWithTheMouse(state, under, p, p, 0, nullptr, describe);
}

// A click where the pointer has arrived, over `under` or a window inside
// it when given (the window the click is meant for: one that opens or
// moves late is not there yet); none where it has not (the press would land wherever it
// still is). Under Wine the display's echo of an earlier move can put the
// pointer back: it is moved there again then.
[[nodiscard]] inline ::testing::AssertionResult LeftClickAt(POINT p, HWND under = nullptr) {
  auto over = [&] {
    const HWND w = WindowFromPoint(p);
    return !under || w == under || IsChild(under, w);
  };
  if (!MouseAtAndFollowed(p, over))
    return ::testing::AssertionFailure() << "the pointer did not arrive at " << p.x << "," << p.y
                                         << (under ? " over " + WindowName(under) : std::string()) << "; "
                                         << InputState(under ? under : WindowFromPoint(p));
  LeftButton(true);
  LeftButton(false);
  return ::testing::AssertionSuccess();
}

// The popup menu a program shows (themed like its menu bar; the class gains
// an "S" where the theme asks the system for its shadow), waited for.
inline HWND VisiblePopupMenu(DWORD pid) {
  HWND found = nullptr;
  WaitUntil([&] {
    found = TopWindowOf(pid, [](HWND, const String& cls) { return cls.rfind(L"TTBTPopupWindow", 0) == 0; });
    return found != nullptr;
  });
  return found;
}

// A portable copy driven as a user drives it, with the files it made removed
// at the end.
class KovSession : public PortableCopy {
 protected:
  void TearDown() override {
    PortableCopy::TearDown();
    for (const String& f : extraFiles_) DeleteFileW(f.c_str());
    for (auto it = extraFolders_.rbegin(); it != extraFolders_.rend(); ++it) RemoveDirectoryW(it->c_str());
    DeleteFileW(IniFile().c_str());
    RemoveDirectoryW(SettingsFolder().c_str());
    RemoveDirectoryW(folder_.c_str());
  }
  String File(const String& name) {
    extraFiles_.push_back(folder_ + name);
    return folder_ + name;
  }
  String Folder(const String& name) {
    CreateDirectoryW((folder_ + name).c_str(), nullptr);
    extraFolders_.push_back(folder_ + name);
    return folder_ + name;
  }

  // The status bar's panel texts, read through the program's memory.
  std::vector<String> StatusTexts(HWND main) { return e2e::StatusTexts(main, pid_); }
  bool StatusShows(HWND main, const String& text) {
    for (const String& t : StatusTexts(main))
      if (t == text) return true;
    return false;
  }
  // Waits for the panel text; on failure the message lists what is shown.
  ::testing::AssertionResult StatusBecomes(HWND main, const String& text) {
    if (WaitUntil([&] { return StatusShows(main, text); })) return ::testing::AssertionSuccess();
    std::string shown;
    for (const String& t : StatusTexts(main)) shown += "[" + StringToUtf8(t) + "] ";
    return ::testing::AssertionFailure() << "status never showed " << StringToUtf8(text) << "; shows " << shown;
  }
  // Empties the clipboard, runs `act` and waits until the clipboard's text
  // is `wanted`; returns the text last read. The clipboard is opened to be
  // read only once its sequence number shows that it changed after it was
  // emptied (the program's copy has opened it), so that the reads never
  // stand in the way of that copy, which gives up after a while and shows
  // a box. `holders` gets the windows seen holding the clipboard open
  // meanwhile, for a message.
  String ClipboardTextAfter(const std::function<void()>& act, const std::function<bool(const String&)>& wanted,
                            std::string* holders = nullptr) {
    if (OpenClipboard(nullptr)) {
      EmptyClipboard();
      CloseClipboard();
    }
    const DWORD emptied = GetClipboardSequenceNumber();
    act();
    String text;
    WaitUntil([&] {
      const HWND holder = GetOpenClipboardWindow();
      if (holders && holder && holders->find(WindowName(holder)) == std::string::npos)
        *holders += (holders->empty() ? "" : ", ") + WindowName(holder);
      return GetClipboardSequenceNumber() != emptied && wanted(text = guitest::ReadClipboardText());
    });
    return text;
  }
  ::testing::AssertionResult ClipboardAfter(const std::function<void()>& act, const String& expected) {
    std::string holders;
    const String text = ClipboardTextAfter(act, [&](const String& t) { return t == expected; }, &holders);
    if (text == expected) return ::testing::AssertionSuccess();
    // A box the command showed (the clipboard not opened) is the window in front.
    const HWND front = GetForegroundWindow();
    return ::testing::AssertionFailure() << "clipboard holds \"" << StringToUtf8(text) << "\"; "
                                         << InputState(front) << "; in front: \"" << StringToUtf8(BoxText(front))
                                         << "\"; seen holding the clipboard: " << (holders.empty() ? "none" : holders);
  }
  void Front(HWND main) { BringToFront(main); }
  // Closes the main window, answers its question about unsaved changes
  // with No and waits for the program's end.
  void CloseAnsweringNo(HWND main) {
    PostMessageW(main, WM_CLOSE, 0, 0);
    HWND box = WaitForBox();
    ASSERT_NE(box, nullptr);
    Answer(box, IDNO);
    ASSERT_EQ(WaitForSingleObject(process_, kTimeout), WAIT_OBJECT_0);
    CloseHandle(process_);
    process_ = nullptr;
  }
  // The program's dialog box in front (a question, an error, a file dialog).
  HWND WaitForBox() {
    HWND box = nullptr;
    WaitUntil([&] { return (box = FindWindowOfProgram(true)) != nullptr; });
    return box;
  }
  String BoxText(HWND box) {
    wchar_t text[2048] = {};
    GetDlgItemTextW(box, 0xFFFF, text, 2048);
    return text;
  }
  void Answer(HWND box, int button) {
    PostMessageW(box, WM_COMMAND, button, 0);
    WaitUntil([&] { return !IsWindow(box); });
  }
  // Types the name into the file dialog and confirms it; answers Yes when
  // asked whether to replace an existing file.
  void ChooseFileName(HWND dialog, const String& name) {
    HWND edit = guitest::FileNameBox(dialog);
    ASSERT_NE(edit, nullptr) << "no file name box";
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  }
  // One of the program's own forms, by its caption.
  HWND WaitForForm(const String& caption) {
    HWND found = nullptr;
    WaitUntil([&] {
      found = nullptr;
      for (HWND w = FindWindowW(nullptr, caption.c_str()); w; w = FindWindowExW(nullptr, w, nullptr, caption.c_str())) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid == pid_ && IsWindowVisible(w)) found = w;
      }
      return found != nullptr;
    });
    return found;
  }
  // Open disk image: the file, then the sector size typed (empty: the
  // one shown), confirmed or cancelled.
  void OpenDiskImage(HWND main, const String& file, const String& sectorSize, bool confirm) {
    Command(main, TCommand::ExtrasOpenDiskImage1);
    HWND dialog = WaitForBox();
    ASSERT_NE(dialog, nullptr) << "no file dialog";
    ChooseFileName(dialog, file);
    HWND form = WaitForForm(L"Sector size");
    ASSERT_NE(form, nullptr) << "no sector-size dialog";
    if (!sectorSize.empty()) {
      HWND edit = ChildWindow(form, L"Edit");
      ASSERT_NE(edit, nullptr);
      SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(sectorSize.c_str()));
    }
    HWND button = ChildWindow(form, L"Button", confirm ? L"OK" : L"Cancel");
    ASSERT_NE(button, nullptr);
    PostMessageW(button, BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(form); }));
  }
  HWND Main() {
    HWND main = WaitForMainWindow();
    DWORD code = STILL_ACTIVE;
    if (!main && process_) GetExitCodeProcess(process_, &code);
    EXPECT_NE(main, nullptr) << (code == STILL_ACTIVE ? "no main window" : "the program ended with exit code ")
                             << (code == STILL_ACTIVE ? "" : std::to_string(code));
    return main;
  }
  // The program's progress window, once shown.
  HWND WaitForProgress(DWORD timeout = kTimeout) {
    HWND found = nullptr;
    WaitUntil(
        [&] {
          found = TopWindowOf(pid_, [](HWND w, const String&) { return ChildWindow(w, L"TProgressBar") != nullptr; });
          return found != nullptr;
        },
        timeout);
    return found;
  }
  std::vector<String> extraFiles_, extraFolders_;
};

// The document tabs: the visible tab control with `count` tabs (the panels'
// page controls have theirs), waited for.
inline HWND DocumentTabs(HWND main, int count) {
  HWND found = nullptr;
  WaitUntil([&] {
    found = FirstChild(main, [&](HWND w) {
      wchar_t cls[32] = {};
      GetClassNameW(w, cls, 32);
      return String(cls) == L"TTabControl" && IsWindowVisible(w) && SendMessageW(w, TCM_GETITEMCOUNT, 0, 0) == count;
    });
    return found != nullptr;
  });
  return found;
}

// A visible top-level window of the program other than its main window and
// the system's dialog boxes: one of its own forms.
inline HWND FormOfProgram(HWND main) {
  return TopWindowOf(ProcessOf(main), [main](HWND w, const String& cls) {
    return w != main && cls != L"#32770" && ChildWindow(w, L"ComboBox");
  });
}

}  // namespace e2e
