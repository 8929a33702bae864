#pragma once
// The glue between a document and the data inspector: the byte window read
// around the caret, the write-back of an edited value, the "go to" of an
// integer row, array steps and the texts of a grid row. Everything here
// works on a document through TInspectedDocument, so it runs (and is tested)
// without a window; the panel and the main window call it.
#include <cstdint>

#include "data/XmStreams.h"
#include "inspector/DataInspector.h"

// What the inspector needs of the active document's hex edit.
class TInspectedDocument {
 public:
  virtual ~TInspectedDocument() = default;
  virtual TLockableStream* DataStream() = 0;
  virtual int64_t SelStart() = 0;
  virtual int64_t SelLength() = 0;
  virtual bool InsertMode() = 0;
  // The document's character set for the AnsiChar rows (null: none).
  virtual const TSingleByteEncoding* Encoding() = 0;
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
  virtual void SetSelStart(int64_t offset) = 0;
  virtual void SetSelLength(int64_t count) = 0;
  // Replaces oldCount bytes at position by the bytes, with undo; false when
  // refused (read only, resize not allowed or not confirmed).
  virtual bool WriteBytes(int64_t position, int64_t oldCount, const TBytes& bytes) = 0;
  virtual void DeleteBytes(int64_t position, int64_t count) = 0;
  virtual void ScrollToCaret() = 0;
  virtual bool Focused() = 0;
  // Outlines the bytes of the inspected value.
  virtual void SetHighlight(int64_t start, int64_t length) = 0;
  // Offsets in messages use lower-case hex letters.
  virtual bool LowerCaseHexLetters() = 0;
};

// Lock options of the window read (report by a posted message, no retry of a
// failed read) and of the write (report in the document's dialog).
constexpr TLockOptions loInspectorRead = loReportAsync | loNoRetryAfterFailure;
constexpr TLockOptions loInspectorWrite = loReportInDialog;

// The bytes around the caret: up to maxTypeSize before and after it (only
// the selected bytes after it for a selection shorter than that), cut at the
// unreadable bytes nearest the caret. False when the read lock was refused
// (nothing else happened then, and the lock level is given back).
bool ReadInspectorWindow(TLockableStream& stream, int64_t caret, int64_t selLength, int32_t maxTypeSize,
                         TBytes& bytes, int32_t& position);

// Reads the window of the document (none: an empty window) into the
// inspector; with updateEncoding, hands over the document's character set.
void UpdateDataInspector(TDataInspector& inspector, TInspectedDocument* document, bool updateEncoding);

// Bytes an edited value replaces: the selection in insert mode, else as many
// as the value has, never beyond the end.
int64_t InspectorOldCount(bool insertMode, int64_t selLength, int64_t newCount, int64_t documentSize,
                          int64_t caret);

// Writes the inspector's edited value (Data from Position on) at the caret.
// False, with nothing written, when the lock is refused or a byte to replace
// cannot be written, or when the document refuses.
bool WriteDataInspectorValue(const TDataInspector& inspector, TInspectedDocument* document);

// Where the "go to:" of an integer row leads.
struct TInspectorGoto {
  enum TKind { gkNone, gkJump, gkMessage };
  TKind Kind = gkNone;
  int64_t Offset = 0;
  // For gkMessage: the information to show.
  String Message;
};
// Signed rows are relative to the caret, unsigned ones absolute; targets
// outside the document (an overflowing sum included) give the message.
// Offsets in it follow the inspector's integer display.
TInspectorGoto InspectorGotoTarget(const TDataInspector& inspector, int row, int64_t caret, int64_t documentSize,
                                   bool lowerCaseHex);

// Whether a row is a link to an offset.
bool IsGotoRow(const TDataInspector& inspector, int row);

// The array step of a row's type; false when there is none to take.
bool CanStepArray(const TDataInspector& inspector, int row, TItemNavigation step);
bool InspectorArrayStep(const TDataInspector& inspector, int row, TItemNavigation step, int64_t caret,
                        int64_t documentSize, int64_t& newOffset);

// The texts of a grid row: the type name, "go to:" for integer rows, and the
// value, or why there is none (Invalid) to be shown grayed.
struct TInspectorRowText {
  String Name;
  String Annotation;
  String Value;
  bool AnnotationIsLink = false;
  bool Invalid = false;
};
TInspectorRowText InspectorRowText(TDataInspector& inspector, int row);
