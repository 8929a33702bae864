// The instruction tables as data: their sizes, the order of the name tables,
// the shape of the opcode tree and the templates every decoding relies on.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "inspector/x86/XmDisasm.h"

namespace {

// X86MnemonicName gives null for an index outside its table, and a std::string must not be built
// from null, so t.Opcode has to be a valid index. The std::string result also makes comparison
// with a literal compare text, not addresses.
std::string Name(const TX86Template& t) { return X86MnemonicName(t.Opcode); }

// The byte code up to its ending 0; the bytes that follow a code as its
// parameters (literal bytes, a base opcode, the VEX map and W/L/pp bytes)
// may be 0 themselves.
std::vector<int> Code(const TX86Template& t) {
  std::vector<int> code;
  const uint8_t* c = t.Code;
  for (;;) {
    int k = *c++;
    code.push_back(k);
    if (k == 0)
      return code;
    // Code 0 has already returned, so codes 1 to 4 stand for that many literal bytes. For
    // vzeroupper, 184 takes 0x01 and 0x00, then 1 takes 0x77, and only the last 0 ends the list. A
    // code with parameters that is missing here would have them read as codes, and a 0 among them
    // would end the walk early.
    int params = k <= 4 ? k
                 : (k >= 8 && k <= 11) || (k >= 100 && k <= 103) || (k >= 108 && k <= 111) || k == 123 ||
                           k == 196 || k == 216
                     ? 1
                 : (k >= 176 && k <= 179) || k == 184 ? 2
                                                      : 0;
    for (int i = 0; i < params; ++i)
      code.push_back(*c++);
  }
}

// The templates of a mnemonic whose operand words are exactly these.
std::vector<const TX86Template*> Find(const char* mnemonic, std::vector<uint64_t> operands) {
  std::vector<const TX86Template*> res;
  for (int i = 0; i < X86TemplateCount(); ++i) {
    const TX86Template& t = X86TemplateAt(i);
    // The count is checked first, so the loop below compares only operands the template really
    // has, as whole words and in order.
    if (Name(t) != mnemonic || t.OperandCount != static_cast<int>(operands.size()))
      continue;
    bool same = true;
    for (size_t k = 0; k < operands.size(); ++k)
      same = same && t.Operands[k] == operands[k];
    if (same)
      res.push_back(&t);
  }
  return res;
}

// Every table and every template the opcode tree reaches.
struct TTree {
  // Both sets hold addresses, so a template listed under several opcodes counts once.
  std::set<const TX86OpcodeEntry*> Tables;
  std::set<const TX86Template*> Templates;

  void Walk(const TX86OpcodeEntry* table) {
    // A table reached a second time is not walked again, which also ends the recursion if tables
    // should refer to each other in a circle.
    if (!Tables.insert(table).second)
      return;
    for (int b = 0; b < 256; ++b) {
      const TX86OpcodeEntry& e = table[b];
      // Count decides what Ptr is: -1 means a further table of 256 entries, otherwise a list of
      // Count template pointers. With a Count of 0 the list is never read.
      if (e.Count == -1) {
        Walk(static_cast<const TX86OpcodeEntry*>(e.Ptr));
        continue;
      }
      auto list = static_cast<const TX86Template* const*>(e.Ptr);
      for (int i = 0; i < e.Count; ++i)
        Templates.insert(list[i]);
    }
  }

  TTree() {
    // The VEX and XOP tables are looked up by prefix fields and not through an opcode byte, so
    // they are further starting points beside the root.
    Walk(X86RootTable());
    for (bool xop : {false, true})
      for (int map = 0; map < 32; ++map)
        for (int pp = 0; pp < 4; ++pp)
          if (const TX86OpcodeEntry* t = X86VexTable(xop, map, pp))
            Walk(t);
  }
};

TEST(X86Tables, SizesOfTheTables) {
  EXPECT_EQ(X86TemplateCount(), 3937);
  EXPECT_EQ(X86MnemonicCount(), 1486);
  EXPECT_EQ(X86RegisterCount(), 164);
  TTree tree;
  // 19 is the root, the 0F table, the four tables behind 0F 38, 3A, A6 and A7, and the 13 VEX and
  // XOP tables listed in a test below.
  EXPECT_EQ(tree.Tables.size(), 19u);
  EXPECT_EQ(tree.Templates.size(), 3933u);
  // the four assembler directives are in no table
  std::multiset<std::string> unreachable;
  // Reachability is tested by address, so X86TemplateAt must return the very objects the tables
  // point to. The multiset keeps both "equ" templates, and these four make up the difference
  // between 3937 and 3933.
  for (int i = 0; i < X86TemplateCount(); ++i)
    if (!tree.Templates.count(&X86TemplateAt(i)))
      unreachable.insert(Name(X86TemplateAt(i)));
  EXPECT_EQ(unreachable, (std::multiset<std::string>{"equ", "equ", "fwait", "resb"}));
}

TEST(X86Tables, TheEscapesLeadToFurtherTables) {
  const TX86OpcodeEntry* root = X86RootTable();
  // This must stop the test on failure, because the next line reads Ptr as a table.
  ASSERT_EQ(root[0x0F].Count, -1);
  auto twoByte = static_cast<const TX86OpcodeEntry*>(root[0x0F].Ptr);
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(root[b].Count == -1, b == 0x0F) << std::hex << b;
    bool escape = b == 0x38 || b == 0x3A || b == 0xA6 || b == 0xA7;
    EXPECT_EQ(twoByte[b].Count == -1, escape) << "0F " << std::hex << b;
  }
}

TEST(X86Tables, VexAndXopMapsThatHoldInstructions) {
  // Each element is {xop, map, pp}, with xop as 0 or 1. Comparing whole sets catches an additional
  // table as well as a lost one.
  std::set<std::vector<int>> filled;
  for (bool xop : {false, true})
    for (int map = 0; map < 32; ++map)
      for (int pp = 0; pp < 4; ++pp)
        if (X86VexTable(xop, map, pp))
          filled.insert({xop, map, pp});
  EXPECT_EQ(filled, (std::set<std::vector<int>>{{0, 1, 0}, {0, 1, 1}, {0, 1, 2}, {0, 1, 3}, {0, 2, 0}, {0, 2, 1},
                                                 {0, 2, 2}, {0, 2, 3}, {0, 3, 1}, {0, 3, 3}, {1, 8, 0}, {1, 9, 0},
                                                 {1, 10, 0}}));
}

TEST(X86Tables, MnemonicsInAlphabeticalOrderThenTheConditionalStems) {
  const int n = X86MnemonicCount();
  EXPECT_STREQ(X86MnemonicName(0), "aaa");
  EXPECT_STREQ(X86MnemonicName(1), "aad");
  EXPECT_STREQ(X86MnemonicName(2), "aam");
  EXPECT_STREQ(X86MnemonicName(1482), "xtest");
  EXPECT_STREQ(X86MnemonicName(1483), "cmov");
  EXPECT_STREQ(X86MnemonicName(1484), "j");
  EXPECT_STREQ(X86MnemonicName(1485), "set");
  EXPECT_EQ(X86MnemonicName(n), nullptr);
  EXPECT_EQ(X86MnemonicName(-1), nullptr);
  // The loop stops before index 1483, since "cmov" after "xtest" would break the order. Strictly
  // less also rules out duplicates.
  for (int i = 1; i < 1483; ++i)
    EXPECT_LT(std::strcmp(X86MnemonicName(i - 1), X86MnemonicName(i)), 0) << X86MnemonicName(i);
  // every name is some template's, every template names one
  std::set<int> used;
  for (int i = 0; i < X86TemplateCount(); ++i) {
    // The range is asserted before the index is collected, so n different values at the end prove
    // that each index from 0 to n - 1 is used.
    ASSERT_GE(X86TemplateAt(i).Opcode, 0);
    ASSERT_LT(X86TemplateAt(i).Opcode, n);
    used.insert(X86TemplateAt(i).Opcode);
  }
  EXPECT_EQ(static_cast<int>(used.size()), n);
}

TEST(X86Tables, JAndACondition) {
  // the stem and the condition name print together without a blank
  EXPECT_STREQ(X86MnemonicName(1484), "j");
  EXPECT_STREQ(X86ConditionName(5), "nz");
  // 0x75 carries condition 5 in its low four bits. The target is the instruction's length 2 plus
  // the displacement 2, counted from address 0, which gives 4.
  const uint8_t jnz[] = {0x75, 0x02};
  String text;
  EXPECT_EQ(DisassembleInstruction(jnz, 2, text, 1, 0, false, 0), 2);
  EXPECT_EQ(text, L"jnz short $00000004");
  // The index is the low four bits of the opcode, and each odd entry negates the even one before
  // it.
  const char* conditions[16] = {"o", "no", "c", "nc", "z", "nz", "na", "a", "s", "ns", "pe", "po", "l", "nl", "ng", "g"};
  for (int cc = 0; cc < 16; ++cc)
    EXPECT_STREQ(X86ConditionName(cc), conditions[cc]);
}

TEST(X86Tables, RegisterNames) {
  // Registers are numbered from 1 and 0 has no name, so the valid range is 1 to 164. 165 is
  // already the first prefix number.
  EXPECT_EQ(X86RegisterName(0), nullptr);
  EXPECT_EQ(X86RegisterName(165), nullptr);
  // The order is that of strings, not of numbers: "cr10" follows "cr1", and "ymm9" comes last.
  const char* first[] = {"ah", "al", "ax", "bh", "bl", "bp", "bpl", "bx", "ch", "cl", "cr0", "cr1", "cr10"};
  for (int i = 0; i < 13; ++i)
    EXPECT_STREQ(X86RegisterName(i + 1), first[i]);
  EXPECT_STREQ(X86RegisterName(163), "ymm8");
  EXPECT_STREQ(X86RegisterName(164), "ymm9");
  std::set<std::string> names;
  for (int i = 1; i <= 164; ++i) {
    names.insert(X86RegisterName(i));
    // The first register has no predecessor to compare with, as the name at 0 is null and strcmp
    // must not receive it.
    if (i > 1) {
      EXPECT_LT(std::strcmp(X86RegisterName(i - 1), X86RegisterName(i)), 0) << X86RegisterName(i);
    }
  }
  // the segment register encodings 6 and 7 have names, no processor has them
  EXPECT_TRUE(names.count("segr6") && names.count("segr7"));
  // the prefix names follow the register names
  EXPECT_STREQ(PrefixName(165), "a16");
}

TEST(X86Tables, TemplatesPerProcessorLevel) {
  std::map<std::pair<int, std::string>, int> count;
  for (int i = 0; i < X86TemplateCount(); ++i) {
    uint32_t f = X86TemplateAt(i).Flags;
    // The amd bit is tested first, so a template with both bits would count as amd.
    std::string vendor = (f & 0x20000000) ? "amd" : (f & 0x10000000) ? "cyrix" : "";
    // The level is in bits 24 to 27: flags 0xA001001 give 10, and 0xD000000 give 13.
    ++count[{static_cast<int>((f >> 24) & 15), vendor}];
  }
  // The counts add up to 3937, the number of templates, so a template moved to another level
  // changes two entries.
  const std::map<std::pair<int, std::string>, int> expected = {
      {{0, ""}, 576}, {{0, "amd"}, 284}, {{1, ""}, 36},   {{2, ""}, 41},    {{3, ""}, 280},   {{3, "amd"}, 4},
      {{4, ""}, 10},  {{4, "cyrix"}, 5}, {{5, ""}, 96},   {{5, "cyrix"}, 25}, {{6, ""}, 163}, {{6, "cyrix"}, 3},
      {{6, "amd"}, 4}, {{7, ""}, 93},    {{8, ""}, 183},  {{9, ""}, 15},    {{10, ""}, 311},  {{10, "amd"}, 13},
      {{11, ""}, 15}, {{12, ""}, 11},    {{13, ""}, 1200}, {{14, ""}, 564}, {{15, ""}, 5}};
  EXPECT_EQ(count, expected);
}

TEST(X86Tables, NoTemplateCarriesTheUnusedPreferenceBit) {
  for (int i = 0; i < X86TemplateCount(); ++i) {
    const TX86Template& t = X86TemplateAt(i);
    EXPECT_EQ(t.Flags & 0x8000, 0u) << Name(t);
    EXPECT_GE(t.OperandCount, 0);
    EXPECT_LE(t.OperandCount, 5);
  }
  // a five-operand form: two sources, a register and a 4-bit selector
  EXPECT_EQ(Find("vpermil2ps", {0x2000001005ULL, 0x2000001005ULL, 0x2000001004ULL, 0x2000001005ULL, 0x2}).size(), 1u);
}

// Templates written out in full: mnemonic, operand words, byte code and flags.
TEST(X86Tables, TellingTemplates) {
  struct TCase {
    const char* Mnemonic;
    std::vector<uint64_t> Operands;
    // Written as Code() returns it, with the parameters and the ending 0 included.
    std::vector<int> Code;
    uint32_t Flags;
  };
  const TCase cases[] = {
      {"jmp", {0x40000000002ULL}, {1, 0xEB, 40, 0}, 0},
      {"mov", {0x200000105ULL, 0x2}, {208, 8, 0xB8, 25, 0}, 0x1},
      {"mov", {0x800000105ULL, 0x2}, {212, 8, 0xB8, 45, 0}, 0xA001001},
      {"nop", {}, {204, 1, 0x90, 0}, 0},
      {"pause", {}, {204, 219, 1, 0x90, 0}, 0},
      {"lds", {0x400000105ULL, 0xC}, {209, 1, 0xC5, 72, 0}, 0x3000800},
      {"vzeroupper", {}, {184, 0x01, 0x00, 1, 0x77, 0}, 0xD000000},
  };
  for (const TCase& c : cases) {
    // mov rr16,imm (C7 /0) has the same operand words as mov r16,imm (B8+r)
    int withCode = 0;
    for (const TX86Template* t : Find(c.Mnemonic, c.Operands)) {
      if (Code(*t) != c.Code)
        continue;
      ++withCode;
      EXPECT_EQ(t->Flags, c.Flags) << c.Mnemonic;
    }
    // Without this count a missing template would pass, because the loop above would then check
    // nothing.
    EXPECT_EQ(withCode, 1) << c.Mnemonic;
  }
}

TEST(X86Tables, FixedRegistersAreExactWords) {
  // The accumulator words differ only in the part above bit 31, which holds the size in bytes: 1,
  // 2, 4 and 8.
  const uint64_t al = 0x100040105ULL, ax = 0x200040105ULL, eax = 0x400040105ULL, rax = 0x800040105ULL,
                 dx = 0x200500105ULL, cl = 0x100480105ULL, st0 = 0x40401, xmm0 = 0x41005;
  const uint64_t imm = 0x2;
  EXPECT_EQ(Find("in", {al, imm}).size(), 1u);
  EXPECT_EQ(Find("in", {ax, dx}).size(), 1u);
  EXPECT_EQ(Find("in", {eax, dx}).size(), 2u);  // 32-bit operand size, and REX.W in 64-bit code
  EXPECT_FALSE(Find("cdqe", {}).empty());
  // Find needs every operand word, while these checks fix just one position, so the loop looks for
  // at least one template with that word there.
  bool raxMoffs = false, clShift = false, st0Form = false, xmm0Blend = false;
  for (int i = 0; i < X86TemplateCount(); ++i) {
    const TX86Template& t = X86TemplateAt(i);
    raxMoffs |= Name(t) == "mov" && t.OperandCount == 2 && t.Operands[0] == rax;
    clShift |= Name(t) == "shl" && t.OperandCount == 2 && t.Operands[1] == cl;
    st0Form |= Name(t) == "fadd" && t.OperandCount == 2 && t.Operands[0] == st0;
    xmm0Blend |= Name(t) == "blendvps" && t.OperandCount == 3 && t.Operands[2] == xmm0;
  }
  EXPECT_TRUE(raxMoffs);
  EXPECT_TRUE(clShift);
  EXPECT_TRUE(st0Form);
  EXPECT_TRUE(xmm0Blend);
}

}  // namespace
