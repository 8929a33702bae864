#pragma once
// The x86 disassembler: decodes one instruction of 16-, 32- or 64-bit code
// into a line of lower-case assembly text. All knowledge of the instructions
// lives in the tables generated from X86Templates.txt.
#include <cstdint>
#include <string>

#include "rtl/SysUtils.h"

// One instruction form: mnemonic index, operand-type words, byte-code
// program (ended by 0) and flag word.
struct TX86Template {
  int32_t Opcode;
  int32_t OperandCount;
  uint64_t Operands[5];
  const uint8_t* Code;
  uint32_t Flags;
};

// An entry of a 256-entry opcode table: Count -1 means Ptr is the next
// table (for the following byte); otherwise Ptr is a list of Count templates.
struct TX86OpcodeEntry {
  const void* Ptr;
  int32_t Count;
};

enum : uint8_t { dmCode16 = 0, dmCode32 = 1, dmCode64 = 2 };
enum : uint8_t { dvNone = 0, dvAMD = 1, dvCyrix = 2, dvOther = 3 };

// Decodes the instruction at Data (Size valid bytes; bytes past Size read as
// zero, so the result may exceed Size and the caller decides what that means).
// Offset is the address of the first byte, used for branch and RIP-relative
// targets; it is taken as an unsigned 64-bit address, and targets are cut to
// the instruction pointer's width in effect. Returns the length
// (1 to 15) or 0 when no instruction is recognised, in which case Text is
// empty. Mode and Vendor outside their ranges raise EAssertionFailed.
int32_t DisassembleInstruction(const uint8_t* Data, int32_t Size, String& Text, uint8_t Mode,
                               int64_t Offset, bool AutoSync, uint8_t Vendor);

// Style 0 "$" + digits, 1 "0x" + digits, 2 digits + "h" (with a leading "0"
// when the text would begin with a letter); upper-case, zero-padded to Digits.
std::string FormatDisasmNumber(uint64_t Value, int Digits, int Style);

// Records a branch target (Length 0) in the process-wide heap of
// synchronisation points, ordered by address.
void AddSyncPoint(uint64_t Address, uint32_t Length);
// The number of recorded synchronisation points and the smallest address
// (0 when there is none); they exist for callers that walk code.
size_t SyncPointCount();
uint64_t FirstSyncPoint();

// Prefix names for codes 165 to 182; nullptr for any other code.
const char* PrefixName(int Code);

// Table access for tests and tools.
int X86TemplateCount();
const TX86Template& X86TemplateAt(int Index);  // 0 <= Index < X86TemplateCount()
int X86MnemonicCount();
const char* X86MnemonicName(int Index);     // nullptr outside the table
int X86RegisterCount();                     // names are indexed 1 to the count
const char* X86RegisterName(int Index);     // index 0 and out of range: nullptr
const char* X86ConditionName(int Code);     // 0..15
// The opcode table of the first opcode byte, and those of the VEX and XOP
// maps (Map 0 to 31, PP 0 to 3; nullptr where no instruction is).
const TX86OpcodeEntry* X86RootTable();
const TX86OpcodeEntry* X86VexTable(bool Xop, int Map, int PP);
