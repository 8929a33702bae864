#pragma once
// The main window's Print command after its dialog: prints the active
// document's data or selection, asking before it narrows rows that do not
// fit the page.
class TXmHexEdit;
class TObject;

// Asks whether to print with the printable bytes per row: OK narrows the
// row to them, Cancel ends the print with the silent abort.
void AskPrintableRegion(TObject* sender, int& requestedBytesPerRow, int visibleBytesPerRow);
void PrintHexEdit(TXmHexEdit* edit, bool selection);
