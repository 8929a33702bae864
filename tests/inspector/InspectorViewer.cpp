// A viewer of the data inspector panel beside a hex edit control, to look at
// it by eye: "InspectorViewer [FILE] [--seconds=N]". The rows are the
// built-in types and those of the plug-ins in the "Plugins" folder beside the
// program; the caret starts six bytes before the end, so that the longer
// types show grayed as invalid, and the Int32 row is active and outlined in
// the view. Without a file it shows 256 bytes of its own.
#include <windows.h>

#include <vector>

#include "gui/Forms.h"
#include "hexedit/XmHexEdit.h"
#include "InspectorPanelFeed.h"
#include "inspector/DataInspectorPluginLoader.h"
#include "rtl/Classes.h"
#include "rtl/WinClasses.h"

int main() {
  String line = GetCommandLineW();
  int seconds = 0;
  if (size_t at = line.find(L" --seconds="); at != String::npos) {
    seconds = _wtoi(line.c_str() + at + 11);
    line.resize(at);
  }
  // The file is the last blank-separated argument after the program.
  String file;
  if (size_t blank = line.find_last_of(L' '); blank != String::npos && line.find(L".exe") < blank)
    file = line.substr(blank + 1);
  try {
    LoadConverterPlugins();
    TForm* form = new TForm(nullptr);
    form->SetCaption(L"Kov data inspector" + (file.empty() ? String() : L": " + file));
    form->SetBounds(0, 0, 1000, 560);
    TDataInspectorFrame* frame = AddPanel(form);
    TXmHexEdit* edit = AddHexEdit(form);
    if (!file.empty()) {
      edit->SetDataStream(new TFileStream(file, fmOpenRead), eaRead);
    } else {
      auto* m = new TMemoryStream();
      std::vector<uint8_t> bytes(256);
      for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
      const uint8_t tail[] = {0x10, 0x00, 0x00, 0x00, 0xC3, 0xA9};
      std::copy(std::begin(tail), std::end(tail), bytes.end() - 6);
      m->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
      edit->SetDataStream(m, eaRead | eaWrite | eaResize);
    }
    THexEditInspectedDocument document(edit);
    FeedPanelFromHexEdit(edit, frame);
    frame->SetDocument(&document);
    // Types that cannot be made are counted in the caption (a box would
    // stop the viewer before it shows).
    int failed = 0;
    frame->SetConverters(CreateDefaultConverters(PluginManager, [&](const Exception&) { ++failed; }));
    if (failed) form->SetCaption(form->Caption() + L" (" + std::to_wstring(failed) + L" plug-in types refused)");
    edit->SetSelStart(std::max<int64_t>(edit->DataStream()->GetSize() - 6, 0));
    edit->ScrollToCaret();
    Application->SetMainForm(form);
    form->Show();
    frame->DataInspectorGrid->SetFocus();
    frame->DataInspectorGrid->SetActiveRow(7);  // Int32
    if (seconds > 0) {
      TTimer* close = new TTimer(form);
      close->SetInterval(static_cast<unsigned>(seconds) * 1000);
      close->OnTimer = [form](TObject*) { form->Close(); };
      close->SetEnabled(true);
    }
    Application->Run();
    delete form;
    FreeConverterPlugins();
  } catch (const Exception& e) {
    MessageBoxW(nullptr, e.Message.c_str(), L"InspectorViewer", MB_ICONERROR);
    return 1;
  }
  return 0;
}
