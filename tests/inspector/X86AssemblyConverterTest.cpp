#include <gtest/gtest.h>

#include <cstring>

#include "InspectorTestUtil.h"
#include "inspector/DataInspectorConverters.h"
#include "inspector/X86AssemblyConverter.h"
#include "inspector/x86/XmDisasm.h"

namespace {

std::unique_ptr<Tx86AssemblyConverter> Row(int mode) {
  switch (mode) {
    case 0: return std::make_unique<Tx86_16AssemblyConverter>();
    case 1: return std::make_unique<Tx86_32AssemblyConverter>();
    default: return std::make_unique<Tx86_64AssemblyConverter>();
  }
}

String Message(const TDataTypeConverter& c, const TBytes& bytes) {
  String text;
  int32_t count = -1;
  try {
    c.BytesToStr(text, bytes, idDecimal, count);
  } catch (const EDTCInvalidConversion& e) {
    EXPECT_EQ(count, 0);
    return e.Message;
  }
  ADD_FAILURE() << "converted to " << Narrow(text);
  return {};
}

TEST(X86AssemblyRows, NamesModesAndShape) {
  const wchar_t* names[] = {L"Disassembly (x86-16)", L"Disassembly (x86-32)", L"Disassembly (x86-64)"};
  for (int mode = 0; mode < 3; ++mode) {
    auto c = Row(mode);
    EXPECT_EQ(c->TypeName, names[mode]);
    EXPECT_EQ(c->Mode, mode);
    EXPECT_EQ(c->Vendor, 0);
    EXPECT_EQ(c->Offset, 0);
    EXPECT_EQ(c->TypeSize(), 32);
    EXPECT_TRUE(c->IsVariableWidth());
    EXPECT_EQ(c->SupportedByteOrders(), 0);
    EXPECT_EQ(c->SupportedNavigation(), NavigationSet(inNext));
    EXPECT_THROW(c->StaticSize(), EDTCInvalidCall);
  }
}

TEST(X86AssemblyRows, DecodesOneInstructionPerMode) {
  struct Case {
    int mode;
    const char* bytes;
    const wchar_t* text;
    int32_t length;
  };
  const Case cases[] = {
      {0, "B8 34 12", L"mov ax,$00001234", 3},
      {1, "66 B8 34 12", L"mov ax,$00001234", 4},
      {1, "B8 34 12 00 00", L"mov eax,$00001234", 5},
      {2, "48 B8 EF CD AB 89 67 45 23 01", L"mov rax,$123456789ABCDEF", 10},
      {1, "90", L"nop", 1},
      {1, "F3 90", L"pause", 2},
      {1, "8B 45 FC", L"mov eax,[ebp-$00000004]", 3},
      {0, "40", L"inc ax", 1},
      {1, "40", L"inc eax", 1},
      {2, "48 FF C0", L"inc rax", 3},
      // only the first instruction of a longer window
      {1, "90 B8 01 00 00 00 C3", L"nop", 1},
      // short branches at offset 0 keep the width of the code
      {0, "EB 05", L"jmp short $00000007", 2},
      {0, "EB F0", L"jmp short $0000FFF2", 2},
      {1, "EB F0", L"jmp short $FFFFFFF2", 2},
      {2, "EB F0", L"jmp short $FFFFFFFFFFFFFFF2", 2},
  };
  for (const Case& k : cases) {
    auto c = Row(k.mode);
    String text;
    int32_t count = -1;
    c->BytesToStr(text, Hex(k.bytes), idDecimal, count);
    EXPECT_EQ(text, k.text) << k.mode << ": " << k.bytes;
    EXPECT_EQ(count, k.length) << k.mode << ": " << k.bytes;
    // the integer display does not apply to code
    String hex;
    c->BytesToStr(hex, Hex(k.bytes), idHexLowerCase, count);
    EXPECT_EQ(hex, text);
  }
}

// At the end of the data the decoder completes an instruction with zeros;
// the row must refuse it rather than show padding as code.
TEST(X86AssemblyRows, InstructionsCutByTheEndAreInvalid) {
  struct Case {
    int mode;
    const char* bytes;
  };
  const Case cases[] = {
      {1, "B8 01 00"},                        // mov eax,imm32 needs 5
      {1, "B8 01 00 00"},                     // one short
      {2, "48 B8 EF CD AB 89 67 45 23"},      // imm64 one short
      {0, "B8 34"},                           // mov ax,imm16 needs 3
      {1, "00"},                              // add [eax],al needs its ModRM byte
      {1, "0F"},                              // an escape alone
      {2, "66"},                              // a prefix alone
      {1, "8B 45"},                           // displacement missing
      {2, "C4 E2 79"},                        // VEX prefix without the instruction
      {1, "EB"},                              // branch without displacement
  };
  for (const Case& k : cases) {
    auto c = Row(k.mode);
    const TBytes bytes = Hex(k.bytes);
    EXPECT_EQ(Message(*c, bytes), L"The bytes \"" + String(k.bytes, k.bytes + std::strlen(k.bytes)) +
                                      L"\" cannot be converted into a valid value of type \"" + c->TypeName + L"\"")
        << k.mode << ": " << k.bytes;
  }
  // The same three bytes are a whole instruction in 16-bit code.
  String text;
  int32_t count = 0;
  Tx86_16AssemblyConverter().BytesToStr(text, Hex("B8 01 00"), idDecimal, count);
  EXPECT_EQ(text, L"mov ax,$00000001");
  EXPECT_EQ(count, 3);
}

TEST(X86AssemblyRows, NoBytesAndUndecodableBytesAreInvalid) {
  Tx86_32AssemblyConverter x32;
  EXPECT_EQ(Message(x32, {}),
            L"The bytes \"\" cannot be converted into a valid value of type \"Disassembly (x86-32)\"");
  Tx86_64AssemblyConverter x64;
  // push es and aaa do not exist in 64-bit code
  EXPECT_EQ(Message(x64, Hex("06 90")),
            L"The bytes \"06 90\" cannot be converted into a valid value of type \"Disassembly (x86-64)\"");
  EXPECT_EQ(Message(x64, Hex("37")),
            L"The bytes \"37\" cannot be converted into a valid value of type \"Disassembly (x86-64)\"");
  String text;
  int32_t count = 0;
  x32.BytesToStr(text, Hex("37"), idDecimal, count);
  EXPECT_EQ(text, L"aaa");
}

// The row decodes from the address it is given; beyond 4 GiB the targets
// of 64-bit code keep their upper bits, narrower code wraps at its width.
TEST(X86AssemblyRows, BranchTargetsFromOffsetsBeyond4GiB) {
  struct Case {
    int mode;
    int64_t offset;
    const char* bytes;
    const wchar_t* text;
  };
  const Case cases[] = {
      {2, 0x100000000LL, "EB 05", L"jmp short $100000007"},
      {2, 0x100000000LL, "EB F0", L"jmp short $FFFFFFF2"},  // back below 4 GiB
      {2, 0x123456789LL, "74 10", L"jz short $12345679B"},
      {2, 0x300000000LL, "8B 05 10 00 00 00", L"mov eax,[rel $300000016]"},
      {2, 0x7FFFFFFFFFFFFFF0LL, "EB 05", L"jmp short $7FFFFFFFFFFFFFF7"},
      {2, -16, "EB 20", L"jmp short $00000012"},  // wraps at 64 bits
      {1, 0x100001000LL, "EB 05", L"jmp short $00001007"},
      {1, 0x1FFFFFFF0LL, "EB 20", L"jmp short $00000012"},
      {0, 0x100001000LL, "EB 05", L"jmp short $00001007"},
  };
  for (const Case& k : cases) {
    auto c = Row(k.mode);
    c->Offset = k.offset;
    String text;
    int32_t count = 0;
    c->BytesToStr(text, Hex(k.bytes), idDecimal, count);
    EXPECT_EQ(text, k.text) << k.mode << ": " << k.bytes;
    EXPECT_EQ(static_cast<size_t>(count), Hex(k.bytes).size());
  }
}

TEST(X86AssemblyRows, NearBranchAndCallTargetsBeyond4GiB) {
  Tx86_64AssemblyConverter c;
  c.Offset = 0x200000000LL;
  String jmp, call;
  int32_t count = 0;
  c.BytesToStr(jmp, Hex("E9 00 01 00 00"), idDecimal, count);
  EXPECT_EQ(count, 5);
  EXPECT_NE(jmp.find(L"$200000105"), String::npos) << Narrow(jmp);
  c.BytesToStr(call, Hex("E8 FB FF FF FF"), idDecimal, count);  // calls itself
  EXPECT_EQ(count, 5);
  EXPECT_NE(call.find(L"$200000000"), String::npos) << Narrow(call);
}

TEST(X86AssemblyRows, EditingIsRefused) {
  for (int mode = 0; mode < 3; ++mode) {
    auto c = Row(mode);
    TBytes bytes = Hex("90 90");
    try {
      c->StrToBytes(bytes, L"nop", idDecimal);
      ADD_FAILURE() << "accepted";
    } catch (const EDTCInvalidConversion& e) {
      EXPECT_EQ(e.Message, L"Assembly editing is not supported.");
    }
    EXPECT_TRUE(bytes.empty());
  }
}

TEST(X86AssemblyRows, HaveNoByteOrder) {
  Tx86_32AssemblyConverter c;
  TBytes bytes = Hex("B8 01 02 03 04");
  for (int32_t order : {boLittleEndian, boBigEndian}) {
    try {
      c.ChangeByteOrder(bytes, order);
      ADD_FAILURE() << "accepted " << order;
    } catch (const EDTCInvalidCall& e) {
      EXPECT_EQ(e.Message, L"The datatype Disassembly (x86-32) does not support the byte order \"" +
                               ByteOrderName(order) + L"\".");
    }
  }
  EXPECT_EQ(ToHex(bytes), "B8 01 02 03 04");

  // so the inspector shows the same instruction in either order
  TDataInspector inspector;
  inspector.AddDataTypeConverter(c);
  inspector.SetData(Hex("B8 01 02 03 04"), 0);
  EXPECT_EQ(inspector.GetDataAsStr(0), L"mov eax,$04030201");
  inspector.SetByteOrder(boBigEndian);
  EXPECT_EQ(inspector.GetDataAsStr(0), L"mov eax,$04030201");
  EXPECT_EQ(inspector.GetConvertedDataByteCount(0), 5);
}

TEST(X86AssemblyRows, CloneKeepsModeVendorAndOffset) {
  Tx86_16AssemblyConverter c;
  c.TypeName = L"Real mode";
  c.Vendor = dvAMD;
  c.Offset = 0x100000000LL;
  auto clone = c.Clone();
  auto* x86 = dynamic_cast<Tx86_16AssemblyConverter*>(clone.get());
  ASSERT_NE(x86, nullptr);
  EXPECT_EQ(x86->TypeName, L"Real mode");
  EXPECT_EQ(x86->Mode, dmCode16);
  EXPECT_EQ(x86->Vendor, dvAMD);
  EXPECT_EQ(x86->Offset, 0x100000000LL);
  // the vendor preference reaches the decoder: 0F 05 in 16-bit code is the
  // 286's loadall unless AMD's syscall is preferred
  String text;
  int32_t count = 0;
  x86->BytesToStr(text, Hex("0F 05"), idDecimal, count);
  EXPECT_EQ(text, L"syscall");
  Tx86_16AssemblyConverter().BytesToStr(text, Hex("0F 05"), idDecimal, count);
  EXPECT_EQ(text, L"loadall286");
}

TEST(X86AssemblyRows, StepsOneInstructionForward) {
  Tx86_32AssemblyConverter c;
  const TBytes data = Hex("90 B8 01 00 00 00 C3 B8 01 00");
  struct Case {
    int32_t position;
    int64_t caret, size, expected;
    bool ok;
  };
  const Case cases[] = {
      {0, 100, 1000, 101, true},
      {1, 101, 1000, 106, true},
      {6, 106, 1000, 107, true},
      {6, 106, 107, 107, false},  // the next instruction would start at the end
      {7, 107, 110, 107, false},  // cut by the end: no step
  };
  for (const Case& k : cases) {
    int64_t next = -1;
    EXPECT_EQ(c.GetNextItemOffset(data, k.position, k.caret, k.size, next), k.ok) << k.position;
    EXPECT_EQ(next, k.expected) << k.position;
  }
  int64_t other = -1;
  EXPECT_FALSE(c.GetPreviousItemOffset(data, 1, 101, 1000, other));
  EXPECT_FALSE(c.GetFirstItemOffset(data, 1, 101, 1000, other));
  EXPECT_FALSE(c.GetLastItemOffset(data, 1, 101, 1000, other));
  EXPECT_EQ(other, 101);
}

// The inspector's window ends at the end of the document.
TEST(X86AssemblyRows, InspectorRowsAtTheEndOfTheDocument) {
  TDataInspector inspector;
  for (auto make : BuiltInDataTypeConverters()) {
    auto c = make();
    if (dynamic_cast<Tx86AssemblyConverter*>(c.get())) inspector.AddDataTypeConverter(*c);
  }
  ASSERT_EQ(inspector.GetDataTypeConverterCount(), 3);
  EXPECT_EQ(inspector.MaxTypeSize(), 32);
  inspector.SetData(Hex("C3 B8 01 00"), 1);
  EXPECT_TRUE(inspector.GetConvertedDataIsValid(0));
  EXPECT_EQ(inspector.GetDataAsStr(0), L"mov ax,$00000001");
  EXPECT_EQ(inspector.GetConvertedDataByteCount(0), 3);
  for (int row : {1, 2}) {
    EXPECT_FALSE(inspector.GetConvertedDataIsValid(row)) << row;
    EXPECT_EQ(inspector.GetDataAsStr(row), L"") << row;
    EXPECT_EQ(inspector.GetConvertedDataByteCount(row), 0) << row;
  }
  // an edit leaves the window as it was
  EXPECT_THROW(inspector.SetDataAsStr(1, L"nop"), EDTCInvalidConversion);
  EXPECT_EQ(ToHex(inspector.Data()), "C3 B8 01 00");
}

}  // namespace
