#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "inspector/x86/XmDisasm.h"

namespace {

struct TResult {
  int Length;
  std::string Text;
};

TResult Dis(const std::vector<uint8_t>& bytes, int mode, int64_t offset = 0, uint8_t vendor = 0) {
  String text = L"unchanged";
  int len = DisassembleInstruction(bytes.data(), static_cast<int32_t>(bytes.size()), text,
                                   static_cast<uint8_t>(mode), offset, false, vendor);
  std::string narrow;
  for (wchar_t ch : text)
    narrow.push_back(static_cast<char>(ch));
  return {len, narrow};
}

struct TCase {
  int Mode;
  std::vector<uint8_t> Bytes;
  int Length;
  const char* Text;
  int64_t Offset = 0;
};

std::string Hex(const std::vector<uint8_t>& bytes) {
  std::string hex;
  for (uint8_t b : bytes) {
    char s[4];
    std::snprintf(s, sizeof s, "%02X ", b);
    hex += s;
  }
  return hex;
}

void Check(const std::vector<TCase>& cases) {
  for (const TCase& c : cases) {
    TResult r = Dis(c.Bytes, c.Mode, c.Offset);
    EXPECT_EQ(r.Length, c.Length) << "mode " << c.Mode << ": " << Hex(c.Bytes) << "-> " << r.Text;
    EXPECT_EQ(r.Text, c.Text) << "mode " << c.Mode << ": " << Hex(c.Bytes);
  }
}

TEST(X86Disasm, WorkedExamples) {
  Check({
      {0, {0xB8, 0x34, 0x12}, 3, "mov ax,$00001234"},
      {1, {0x66, 0xB8, 0x34, 0x12}, 4, "mov ax,$00001234"},
      {2, {0x48, 0xB8, 0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01}, 10, "mov rax,$123456789ABCDEF"},
      {1, {0x8B, 0x45, 0xFC}, 3, "mov eax,[ebp-$00000004]"},
      {1, {0x8B, 0x45, 0x08}, 3, "mov eax,[ebp+$00000008]"},
      {1, {0xEB, 0x05}, 2, "jmp short $00000007"},
      {1, {0x90}, 1, "nop"},
      {1, {0xF3, 0x90}, 2, "pause"},
      {1, {0x40}, 1, "inc eax"},
      {2, {0x40, 0x90}, 2, "nop"},
      {2, {0x41, 0x90}, 2, "xchg r8d,eax"},
      {1, {0xC5, 0xF8, 0x77}, 3, "vzeroupper"},
      {2, {0xC5, 0xF8, 0x77}, 3, "vzeroupper"},
      {1, {0xC5, 0x00}, 2, "lds eax,[eax]"},
      {1, {0xB8, 0x01, 0x00}, 5, "mov eax,$00000001"},
      {1, {0xF0, 0x90}, 2, "lock nop"},
  });
}

TEST(X86Disasm, OperandsPrintAsAReaderExpects) {
  Check({
      // size words only where no register tells the size
      {1, {0xC7, 0x00, 0x01, 0x00, 0x00, 0x00}, 6, "mov dword [eax],$00000001"},
      {1, {0x0F, 0xB6, 0x03}, 3, "movzx eax,byte [ebx]"},
      {1, {0x89, 0x03}, 2, "mov [ebx],eax"},
      {1, {0xFF, 0x00}, 2, "inc dword [eax]"},
      {1, {0x83, 0xC0, 0xFF}, 3, "add eax,byte -$00000001"},
      {1, {0x6A, 0x05}, 2, "push byte +$00000005"},
      // addressing forms
      {1, {0x8B, 0x44, 0x8B, 0x10}, 4, "mov eax,[ebx+ecx*4+$00000010]"},
      {1, {0x8B, 0x04, 0x8D, 0x00, 0x01, 0x00, 0x00}, 7, "mov eax,[ecx*4+$00000100]"},
      {1, {0xA1, 0x78, 0x56, 0x34, 0x12}, 5, "mov eax,[$12345678]"},
      {1, {0x64, 0xA1, 0x30, 0x00, 0x00, 0x00}, 6, "mov eax,[fs:$00000030]"},
      {1, {0x26, 0x8B, 0x03}, 3, "mov eax,[es:ebx]"},
      {1, {0x8B, 0x85, 0xF0, 0xFF, 0xFF, 0xFF}, 6, "mov eax,[ebp-$00000010]"},
      {0, {0x8B, 0x40, 0x04}, 3, "mov ax,[bx+si+$00000004]"},
      {0, {0x8B, 0x1E, 0x34, 0x12}, 4, "mov bx,[$00001234]"},
      {0, {0x67, 0x8B, 0x03}, 3, "mov ax,[dword ebx]"},
      {2, {0x48, 0x8B, 0x04, 0x25, 0xF0, 0xFF, 0xFF, 0xFF}, 8, "mov rax,[$FFFFFFFFFFFFFFF0]"},
      {2, {0x44, 0x88, 0xC0}, 3, "mov al,r8b"},
      {2, {0x40, 0x88, 0xF0}, 3, "mov al,sil"},
      {1, {0x88, 0xF0}, 2, "mov al,dh"},
      // a segment register moved to a register uses the operand size
      {1, {0x8C, 0xD8}, 2, "mov eax,ds"},
      {1, {0x66, 0x8C, 0xD8}, 3, "mov ax,ds"},
      {1, {0x8C, 0x18}, 2, "mov [eax],ds"},
      // prefixes that the instruction does not take
      {1, {0xF3, 0xA4}, 2, "rep movsb"},
      {1, {0xF3, 0xA6}, 2, "repe cmpsb"},
      {1, {0xF2, 0xAE}, 2, "repne scasb"},
      {1, {0xF0, 0x01, 0x08}, 3, "lock add [eax],ecx"},
      {1, {0x67, 0x90}, 2, "a16 nop"},
      {1, {0x2E, 0x90}, 2, "cs nop"},
      {2, {0x48, 0xF4}, 2, "o64 hlt"},
      // the wait byte is an instruction unless the next one takes it
      {1, {0x9B, 0xDB, 0xE3}, 3, "finit"},
      {1, {0xDB, 0xE3}, 2, "fninit"},
      {1, {0x9B, 0x90}, 1, "wait"},
      // conditional families print stem and condition together
      {1, {0x75, 0x02}, 2, "jnz short $00000004"},
      {1, {0x0F, 0x84, 0x00, 0x01, 0x00, 0x00}, 6, "jz near $00000106"},
      {1, {0x0F, 0x94, 0xC0}, 3, "setz al"},
      {1, {0x0F, 0x4C, 0xC1}, 3, "cmovl eax,ecx"},
      // x87, SSE, AVX
      {1, {0xD8, 0xC1}, 2, "fadd st0,st1"},
      {1, {0xDC, 0xC1}, 2, "fadd to st1"},
      {1, {0xDD, 0x03}, 2, "fld qword [ebx]"},
      {1, {0x0F, 0x58, 0xC1}, 3, "addps xmm0,xmm1"},
      {1, {0x66, 0x0F, 0x58, 0xC1}, 4, "addpd xmm0,xmm1"},
      {1, {0xF3, 0x0F, 0x58, 0x00}, 4, "addss xmm0,dword [eax]"},
      {2, {0x66, 0x48, 0x0F, 0x6E, 0xC0}, 5, "movq xmm0,rax"},
      {1, {0xC5, 0xF4, 0x58, 0xC2}, 4, "vaddps ymm0,ymm1,ymm2"},
      {2, {0xC4, 0x41, 0x34, 0x58, 0xC7}, 5, "vaddps ymm8,ymm9,ymm15"},
      {1, {0xC4, 0xE3, 0x75, 0x4A, 0xC2, 0x30}, 6, "vblendvps ymm0,ymm1,ymm2,ymm3"},
      {1, {0xC4, 0xE2, 0x69, 0x92, 0x04, 0x88}, 6, "vgatherdps xmm0,dword [eax+xmm1*4],xmm2"},
      {1, {0xC4, 0xE2, 0x69, 0x92, 0x04, 0x24}, 6, "vgatherdps xmm0,dword [esp+xmm4],xmm2"},
      {1, {0x0F, 0xFC, 0x04, 0x24}, 4, "paddb mm0,[esp]"},
      {2, {0x41, 0x0F, 0xFC, 0xC1}, 4, "paddb mm0,mm1"},  // REX does not extend MMX registers
      {2, {0x41, 0xD8, 0xC1}, 3, "fadd st0,st1"},         // nor the x87 stack  // opcode FC is no vector-index marker
      {1, {0xC4, 0xE2, 0x60, 0xF2, 0xC1}, 5, "andn eax,ebx,ecx"},
      {1, {0x8F, 0xE8, 0x78, 0xC0, 0xC1, 0x03}, 6, "vprotb xmm0,xmm1,$00000003"},
      {1, {0x0F, 0x0F, 0xC1, 0x9E}, 4, "pfadd mm0,mm1"},
      // far pointers
      {1, {0xEA, 0x78, 0x56, 0x34, 0x12, 0x10, 0x00}, 7, "jmp $00000010:$12345678"},
  });
}

TEST(X86Disasm, FormsOfTheTables) {
  Check({
      // the hint space 0F 18 to 0F 1F: the prefetches and nop by name, the
      // rest numbered (0F 1E /7 is hint nop 55, whatever a later extension
      // made of it)
      {1, {0x0F, 0x18, 0x00}, 3, "prefetchnta byte [eax]"},
      {1, {0x0F, 0x18, 0xC0}, 3, "hint_nop0 eax"},
      {1, {0x0F, 0x19, 0xC0}, 3, "hint_nop8 eax"},
      {1, {0x66, 0x0F, 0x19, 0x00}, 4, "hint_nop8 word [eax]"},
      {2, {0x48, 0x0F, 0x19, 0xC0}, 4, "hint_nop8 rax"},
      {1, {0xF3, 0x0F, 0x1E, 0xFA}, 4, "rep hint_nop55 edx"},
      {1, {0x0F, 0x1F, 0x44, 0x00, 0x00}, 5, "nop dword [eax+eax+$00000000]"},
      // predicates and quadword selections by name; other values generic
      {1, {0x0F, 0xC2, 0xC1, 0x00}, 4, "cmpeqps xmm0,xmm1"},
      {1, {0x0F, 0xC2, 0xC1, 0x09}, 4, "cmpps xmm0,xmm1,$00000009"},
      {1, {0xF2, 0x0F, 0xC2, 0x01, 0x07}, 5, "cmpordsd xmm0,qword [ecx]"},
      {1, {0x66, 0x0F, 0x3A, 0x44, 0xC1, 0x11}, 6, "pclmulhqhqdq xmm0,xmm1"},
      {1, {0x66, 0x0F, 0x3A, 0x44, 0xC1, 0x22}, 6, "pclmulqdq xmm0,xmm1,$00000022"},
      {1, {0xC5, 0xF0, 0xC2, 0xC2, 0x18}, 5, "vcmpeq_usps xmm0,xmm1,xmm2"},
      {1, {0xC5, 0xF4, 0xC2, 0xC2, 0x00}, 5, "vcmpeqps ymm0,ymm1,ymm2"},
      {1, {0xC5, 0xF0, 0xC2, 0xC2, 0x20}, 5, "vcmpps xmm0,xmm1,xmm2,$00000020"},
      {1, {0x8F, 0xE8, 0x70, 0xCC, 0xC2, 0x00}, 6, "vpcomltb xmm0,xmm1,xmm2"},
      // a register and a 4-bit selector in one byte; the register goes to the
      // source the ModRM byte left
      {1, {0xC4, 0xE3, 0x71, 0x48, 0xC2, 0x31}, 6, "vpermil2ps xmm0,xmm1,xmm2,xmm3,$00000001"},
      {1, {0xC4, 0xE3, 0xF1, 0x48, 0xC2, 0x31}, 6, "vpermil2ps xmm0,xmm1,xmm3,xmm2,$00000001"},
      {1, {0xC4, 0xE3, 0x71, 0x48, 0xC2, 0x32}, 6, "vpermilmo2ps xmm0,xmm1,xmm2,xmm3"},
      {1, {0xC4, 0xE3, 0x71, 0x48, 0xC2, 0x35}, 6, "vpermil2ps xmm0,xmm1,xmm2,xmm3,$00000005"},
      // a VEX template whose W is "either" takes both
      {1, {0xC4, 0xE1, 0xF8, 0x77}, 4, "vzeroupper"},
      // 16-bit layouts and bases, undocumented x87 encodings, segment encodings 6 and 7
      {1, {0x66, 0xD9, 0x30}, 3, "fnstenvw [eax]"},
      {1, {0x66, 0x0F, 0x01, 0x00}, 4, "sgdtw [eax]"},
      {1, {0xD9, 0xD9}, 2, "fstp1 st1"},
      {1, {0xDB, 0xE5}, 2, "frstpm"},
      {1, {0x8C, 0xF0}, 2, "mov eax,segr6"},
      {1, {0x8E, 0xF8}, 2, "mov segr7,eax"},
      // register and memory forms
      {1, {0xC4, 0xE2, 0x79, 0x18, 0xC1}, 5, "vbroadcastss xmm0,xmm1"},
      {1, {0xC4, 0xE2, 0x79, 0x18, 0x00}, 5, "vbroadcastss xmm0,dword [eax]"},
      {1, {0x0F, 0xB6, 0xC1}, 3, "movzx eax,cl"},
      // a repeat prefix the MMX form does not take
      {1, {0xF3, 0x0F, 0xD7, 0xC0}, 4, "rep pmovmskb eax,mm0"},
      {1, {0xF3, 0x0F, 0x2B, 0x00}, 4, "movntss dword [eax],xmm0"},
      {0, {0x0F, 0xB8, 0x34, 0x12}, 4, "jmpe $00001234"},
  });
  // Cyrix forms that share their opcode with others win by preference only.
  EXPECT_EQ(Dis({0x0F, 0x7E, 0xC0}, 1, 0, 0).Text, "movd eax,mm0");
  EXPECT_EQ(Dis({0x0F, 0x7E, 0xC0}, 1, 0, 2).Text, "smintold");
  EXPECT_EQ(Dis({0x0F, 0x3D}, 1, 0, 0).Text, "cpu_read");
}

TEST(X86Disasm, ShortBranchTargetsUseTheWidthInEffect) {
  Check({
      {0, {0xEB, 0xF0}, 2, "jmp short $0000FFF2"},
      {1, {0xEB, 0xF0}, 2, "jmp short $FFFFFFF2"},
      {2, {0xEB, 0xF0}, 2, "jmp short $FFFFFFFFFFFFFFF2"},
      {1, {0x66, 0xEB, 0xF0}, 3, "o16 jmp short $0000FFF3"},
      {1, {0x74, 0x10}, 2, "jz short $00100012", 0x100000},
      {2, {0xE8, 0x00, 0x00, 0x00, 0x80}, 5, "call $FFFFFFFF80000005"},
      {1, {0xE8, 0xFB, 0xFF, 0xFF, 0xFF}, 5, "call $00000000"},
  });
}

TEST(X86Disasm, RipRelativeTargetsAreFullWidth) {
  Check({
      {2, {0x48, 0x8B, 0x05, 0x00, 0x10, 0x00, 0x00}, 7, "mov rax,[rel $00011007]", 0x10000},
      {2, {0x48, 0x8B, 0x05, 0xF0, 0xFF, 0xFF, 0xFF}, 7, "mov rax,[rel $FFFFFFFFFFFFFFF7]"},
      {2, {0x67, 0x48, 0x8B, 0x05, 0xF0, 0xFF, 0xFF, 0xFF}, 8, "mov rax,[dword rel $FFFFFFF8]"},
      {2, {0x8B, 0x05, 0x00, 0x00, 0x00, 0x80}, 6, "mov eax,[rel $FFFFFFFF80020006]", 0x20000},
  });
}

TEST(X86Disasm, UndecodableBytesGiveNothing) {
  const std::vector<std::pair<int, std::vector<uint8_t>>> cases = {
      {1, {0x0F, 0x04}},            // no such opcode
      {2, {0x06}},                  // push es is not in 64-bit code
      {1, {0x0F, 0x01, 0xC0 + 0x3F}},  // an unassigned system opcode
      {1, {0xC5, 0xF8, 0x04}},      // a VEX map entry without instruction
      {2, {0x8D, 0xC0}},            // lea with a register operand
      {1, {0xC4, 0xE2, 0x69, 0x92, 0x00}},  // a gather without a SIB byte
      {1, {0x67, 0xC4, 0xE2, 0x69, 0x92, 0x04, 0x88}},  // a gather under 16-bit addressing
      {1, {0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x90}},  // past 15 bytes
  };
  for (const auto& [mode, bytes] : cases) {
    TResult r = Dis(bytes, mode);
    EXPECT_EQ(r.Length, 0) << Hex(bytes) << "-> " << r.Text;
    EXPECT_EQ(r.Text, "") << Hex(bytes);
  }
  // Fourteen prefixes and a one-byte opcode still fit.
  std::vector<uint8_t> fourteen(14, 0x66);
  fourteen.push_back(0x90);
  EXPECT_EQ(Dis({fourteen.begin() + 1, fourteen.end()}, 1).Length, 14);
}

TEST(X86Disasm, PaddingPastTheDataReadsAsZero) {
  // Two valid bytes of a five-byte instruction: decoded with zero padding;
  // the length tells the caller that bytes are missing.
  uint8_t buf[2] = {0xB8, 0x01};
  String text;
  EXPECT_EQ(DisassembleInstruction(buf, 2, text, 1, 0, false, 0), 5);
  EXPECT_EQ(text, L"mov eax,$00000001");
  EXPECT_EQ(DisassembleInstruction(buf, 0, text, 1, 0, false, 0), 2);  // "add [eax],al" from zeros
  EXPECT_EQ(DisassembleInstruction(nullptr, 0, text, 1, 0, false, 0), 2);
}

TEST(X86Disasm, VendorPreferenceChoosesAmongEqualForms) {
  // 0F 05 is loadall286 only in 16-bit code (the 286 had no other) and
  // without the AMD preference; 0F 79 is vmwrite unless Cyrix is preferred.
  EXPECT_EQ(Dis({0x0F, 0x05}, 2).Text, "syscall");
  EXPECT_EQ(Dis({0x0F, 0x05}, 1).Text, "syscall");
  EXPECT_EQ(Dis({0x0F, 0x05}, 0, 0, 0).Text, "loadall286");
  EXPECT_EQ(Dis({0x0F, 0x05}, 0, 0, 1).Text, "syscall");
  EXPECT_EQ(Dis({0x0F, 0x79, 0x00}, 1, 0, 0).Text, "vmwrite eax,[eax]");
  EXPECT_EQ(Dis({0x0F, 0x79, 0x00}, 1, 0, 2).Text, "rsdc es,tword [eax]");
  EXPECT_EQ(Dis({0x0F, 0x79, 0x00}, 1, 0, 3).Text, "vmwrite eax,[eax]");
  // Cyrix extended MMX shares its opcodes with SSE
  EXPECT_EQ(Dis({0x0F, 0x51, 0xC1}, 1, 0, 0).Text, "sqrtps xmm0,xmm1");
  EXPECT_EQ(Dis({0x0F, 0x51, 0xC1}, 1, 0, 1).Text, "sqrtps xmm0,xmm1");
  EXPECT_EQ(Dis({0x0F, 0x51, 0xC1}, 1, 0, 2).Text, "paddsiw mm0,mm1");
}

// The preference 3 names a vendor bit that no template carries, so it
// chooses exactly as no preference does.
TEST(X86Disasm, UnknownVendorChoosesAsNone) {
  std::mt19937 rng(777);
  for (int iter = 0; iter < 30000; ++iter) {
    std::vector<uint8_t> bytes(16);
    for (uint8_t& b : bytes)
      b = static_cast<uint8_t>(rng());
    if (iter % 2)
      bytes[0] = 0x0F;
    int mode = iter % 3;
    TResult none = Dis(bytes, mode, 0, 0), other = Dis(bytes, mode, 0, 3);
    ASSERT_EQ(none.Length, other.Length) << Hex(bytes);
    ASSERT_EQ(none.Text, other.Text) << Hex(bytes);
  }
}

TEST(X86Disasm, ModeAndVendorOutOfRangeFail) {
  uint8_t b = 0x90;
  String text;
  EXPECT_THROW(DisassembleInstruction(&b, 1, text, 3, 0, false, 0), EAssertionFailed);
  EXPECT_THROW(DisassembleInstruction(&b, 1, text, 0, 0, false, 4), EAssertionFailed);
}

TEST(X86Disasm, AutoSyncRecordsBranchTargets) {
  size_t before = SyncPointCount();
  uint8_t jmp[2] = {0xEB, 0x10};
  String text;
  DisassembleInstruction(jmp, 2, text, 1, 0x1000, true, 0);
  DisassembleInstruction(jmp, 2, text, 1, 0x0100, true, 0);
  DisassembleInstruction(jmp, 2, text, 1, 0x0200, false, 0);
  EXPECT_EQ(SyncPointCount(), before + 2);
  EXPECT_LE(FirstSyncPoint(), 0x0112u);
}

TEST(X86Disasm, NumberFormatting) {
  EXPECT_EQ(FormatDisasmNumber(0x1F, 0, 0), "$0000001F");
  EXPECT_EQ(FormatDisasmNumber(0x123456789ULL, 0, 0), "$123456789");
  EXPECT_EQ(FormatDisasmNumber(0x1F, 4, 1), "0x001F");
  EXPECT_EQ(FormatDisasmNumber(0xAB, 2, 2), "0ABh");
  EXPECT_EQ(FormatDisasmNumber(0x1B, 2, 2), "1Bh");
}

TEST(X86Disasm, NameTables) {
  EXPECT_STREQ(PrefixName(165), "a16");
  EXPECT_STREQ(PrefixName(169), "lock");
  EXPECT_STREQ(PrefixName(182), "xrelease");
  EXPECT_EQ(PrefixName(164), nullptr);
  EXPECT_EQ(PrefixName(183), nullptr);
  EXPECT_EQ(X86RegisterName(0), nullptr);
  EXPECT_STREQ(X86RegisterName(1), "ah");
  // the conditional stems close the mnemonic table
  int n = X86MnemonicCount();
  EXPECT_STREQ(X86MnemonicName(n - 2), "j");
  EXPECT_STREQ(X86ConditionName(5), "nz");
  EXPECT_EQ(X86MnemonicName(n), nullptr);
  for (int i = 1; i + 3 < n; ++i)
    EXPECT_LT(std::strcmp(X86MnemonicName(i - 1), X86MnemonicName(i)), 0) << i;
}

// Random bytes in every mode: the decoder reads only its window (the
// sanitizers watch the exact-size heap copy) and returns 0 or 1 to 15 with
// a text exactly when it returns a length.
TEST(X86Disasm, RandomBytesFuzz) {
  std::mt19937 rng(12345);
  const uint8_t interesting[] = {0x0F, 0x66, 0x67, 0xF2, 0xF3, 0xF0, 0xC4, 0xC5, 0x8F, 0x48, 0x9B, 0x26, 0x38, 0x3A};
  for (int iter = 0; iter < 300000; ++iter) {
    int size = static_cast<int>(rng() % 20);
    std::vector<uint8_t> heap(size);
    for (int i = 0; i < size; ++i) {
      uint32_t r = rng();
      heap[i] = (r & 0x300) == 0 ? interesting[(r >> 12) % sizeof interesting] : static_cast<uint8_t>(r);
    }
    uint8_t* data = size ? new uint8_t[size] : nullptr;
    if (size)
      std::memcpy(data, heap.data(), size);
    String text;
    int mode = iter % 3;
    int len = DisassembleInstruction(data, size, text, static_cast<uint8_t>(mode), static_cast<int32_t>(rng()),
                                     iter % 7 == 0, static_cast<uint8_t>(iter % 4));
    delete[] data;
    ASSERT_TRUE(len == 0 || (len >= 1 && len <= 15)) << len;
    ASSERT_EQ(len == 0, text.empty()) << Hex(heap);
    ASSERT_LT(text.size(), 256u);
  }
}

}  // namespace
