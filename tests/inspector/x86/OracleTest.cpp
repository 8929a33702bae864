// Compares the decoder with GNU objdump, used as a black-box oracle: family
// sources assembled by GNU as in each mode, and real code of this machine.
// Lengths must agree exactly, mnemonics through a small alias map.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "inspector/x86/XmDisasm.h"

namespace fs = std::filesystem;

namespace {

struct TOracleInsn {
  uint64_t Offset;
  int Length;
  std::string Text;
};

std::string Shell(const std::string& cmd, int* status = nullptr) {
  std::string out;
  FILE* f = popen((cmd + " 2>&1").c_str(), "r");
  if (!f)
    return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0)
    out.append(buf, n);
  int rc = pclose(f);
  if (status)
    *status = rc;
  return out;
}

bool HaveTools() {
  int rc = 1;
  Shell("as --version && objdump --version && objcopy --version", &rc);
  return rc == 0;
}

// A scratch folder for the assembled files, removed when the tests end.
struct TScratch {
  fs::path Dir;
  TScratch() {
    char templ[] = "/tmp/x86oracleXXXXXX";
    if (char* d = mkdtemp(templ))
      Dir = d;
  }
  ~TScratch() {
    std::error_code ec;
    if (!Dir.empty())
      fs::remove_all(Dir, ec);
  }
};

fs::path WorkDir() {
  static TScratch scratch;
  return scratch.Dir;
}

std::vector<uint8_t> ReadFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// objdump -D -b binary listing: instruction starts with bytes and text, and
// continuation lines with further bytes.
std::vector<TOracleInsn> ParseListing(const std::string& listing) {
  std::vector<TOracleInsn> res;
  std::istringstream in(listing);
  std::string line;
  static const std::regex start(R"(^\s*([0-9a-f]+):\t([0-9a-f ]+?)\s*\t(.*)$)");
  static const std::regex cont(R"(^\s*([0-9a-f]+):\t([0-9a-f ]+?)\s*$)");
  std::smatch m;
  while (std::getline(in, line)) {
    if (std::regex_match(line, m, start)) {
      TOracleInsn i;
      i.Offset = std::stoull(m[1].str(), nullptr, 16);
      i.Length = static_cast<int>((m[2].str().size() + 1) / 3);
      i.Text = m[3].str();
      res.push_back(i);
    } else if (std::regex_match(line, m, cont) && !res.empty()) {
      res.back().Length += static_cast<int>((m[2].str().size() + 1) / 3);
    }
  }
  return res;
}

std::string Lower(std::string s) {
  for (char& c : s)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// First word that is not a prefix.
std::string MnemonicOf(const std::string& text) {
  static const std::set<std::string> prefixes = {
      "lock", "rep", "repe", "repz", "repne", "repnz", "data16", "data32", "addr16", "addr32", "cs",
      "ds", "es", "ss", "fs", "gs", "bnd", "notrack", "o16", "o32", "o64", "a16", "a32", "a64",
      "xacquire", "xrelease", "wait", "rex", "rex.w", "rex.b", "rex.x", "rex.r", "rex.wb", "rex.wx",
      "rex.wr", "rex.rb", "rex.xb", "rex.rx", "rex.rxb", "rex.wrx", "rex.wxb", "rex.wrb", "rex.wrxb", "{vex}", "{vex3}"};
  std::istringstream in(text);
  std::string w;
  while (in >> w) {
    w = Lower(w);
    if (w == "wait" && in.peek() == EOF)
      return w;
    if (!prefixes.count(w))
      return w;
  }
  return "";
}

// Canonical spelling of a mnemonic: condition aliases, size suffixes that
// one side spells in the operands, and names that differ only by syntax.
std::string Canonical(std::string m) {
  static const std::map<std::string, std::string> conds = {
      {"e", "z"}, {"ne", "nz"}, {"b", "c"}, {"nae", "c"}, {"ae", "nc"}, {"nb", "nc"},
      {"be", "na"}, {"nbe", "a"}, {"p", "pe"}, {"np", "po"}, {"ge", "nl"}, {"nge", "l"},
      {"le", "ng"}, {"nle", "g"}};
  static const std::map<std::string, std::string> alias = {
      {"fwait", "wait"}, {"movsxd", "movsxd"}, {"movabs", "mov"}, {"sal", "shl"},
      {"xlat", "xlatb"}, {"pushad", "pusha"}, {"popad", "popa"}, {"pushfd", "pushf"},
      {"popfd", "popf"}, {"pushfq", "pushf"}, {"popfq", "popf"}, {"iretd", "iret"}, {"iretq", "iret"},
      {"retfq", "retf"}, {"lret", "retf"}, {"sysretq", "sysret"}, {"sysexitq", "sysexit"},
      {"loopz", "loope"}, {"loopnz", "loopne"}, {"int1", "int1"}, {"icebp", "int1"},
      {"ud1", "ud1"}, {"ud0", "ud0"}, {"fsubrp", "fsubp"}, {"fdivrp", "fdivp"}, {"fsubr", "fsub"},
      {"fdivr", "fdiv"}, {"nopw", "nop"}, {"nopl", "nop"}, {"cs", "cs"}, {"bnd", "bnd"}, {"salc", "salc"},
      {"sgdtd", "sgdt"}, {"sidtd", "sidt"}, {"lgdtd", "lgdt"}, {"lidtd", "lidt"}, {"sgdtw", "sgdt"},
      {"sidtw", "sidt"}, {"lgdtw", "lgdt"}, {"lidtw", "lidt"}, {"sgdtq", "sgdt"}, {"sidtq", "sidt"},
      {"lgdtq", "lgdt"}, {"lidtq", "lidt"}, {"jmpf", "jmp"}, {"callf", "call"}, {"ljmp", "jmp"}, {"lcall", "call"}};
  if (auto it = alias.find(m); it != alias.end())
    m = it->second;
  for (const char* stem : {"j", "set", "cmov"}) {
    std::string s = stem;
    if (m.size() > s.size() && m.compare(0, s.size(), s) == 0 && m != "jmp" && m != "jmpe") {
      std::string c = m.substr(s.size());
      if (auto it = conds.find(c); it != conds.end())
        return s + it->second;
      return m;
    }
  }
  // String instructions: objdump names them without the size letter.
  static const std::set<std::string> strings = {"movs", "cmps", "stos", "lods", "scas", "ins", "outs"};
  for (const std::string& s : strings) {
    if (m.size() == s.size() + 1 && m.compare(0, s.size(), s) == 0 && std::string("bwdq").find(m.back()) != std::string::npos &&
        m != "movsd" && m != "cmpsd")
      return s;
  }
  // Compare predicates folded into the mnemonic.
  static const std::regex cmp(R"(^(v?)cmp([a-z_]+?)(ps|pd|ss|sd)$)");
  std::smatch mm;
  if (std::regex_match(m, mm, cmp) && mm[2] != "xchg")
    return mm[1].str() + "cmp" + mm[3].str();
  static const std::regex pcom(R"(^vpcom(lt|le|gt|ge|eq|neq|false|true)(u?[bwdq])$)");
  if (std::regex_match(m, mm, pcom))
    return "vpcom" + mm[2].str();
  static const std::regex clmul(R"(^(v?)pclmul[a-z]+dq$)");
  if (std::regex_match(m, clmul))
    return m[0] == 'v' ? "vpclmulqdq" : "pclmulqdq";
  return m;
}

struct TTally {
  int Total = 0, LengthAgree = 0, MnemonicAgree = 0;
  std::vector<std::string> Disagreements;
};

void CompareListing(const std::vector<uint8_t>& code, const std::vector<TOracleInsn>& insns, int mode,
                    bool mnemonics, TTally& t) {
  for (const TOracleInsn& i : insns) {
    if (i.Text.find("(bad)") != std::string::npos || i.Text.rfind("(", 0) == 0 || i.Text.find("evex") != std::string::npos ||
        i.Text.find("{") != std::string::npos)
      continue;  // invalid for objdump, or EVEX
    if (i.Offset >= code.size())
      continue;
    // Bytes objdump shows as a lone prefix ("rex.W", "data16", ...) are not instructions.
    std::string first = Lower(i.Text.substr(0, i.Text.find(' ')));
    if (i.Length == 1 && (first.rfind("rex", 0) == 0 || first == "data16" || first == "addr32" || first == "addr16" ||
                          first == "lock" || first == "repz" || first == "repnz" || first == "cs" || first == "ds" ||
                          first == "es" || first == "ss" || first == "fs" || first == "gs" || first == "data32"))
      continue;
    String text;
    int size = static_cast<int>(std::min<size_t>(32, code.size() - i.Offset));
    int len = DisassembleInstruction(code.data() + i.Offset, size, text, static_cast<uint8_t>(mode),
                                     static_cast<int32_t>(i.Offset), false, 0);
    std::string ours;
    for (wchar_t ch : text)
      ours.push_back(static_cast<char>(ch));
    ++t.Total;
    bool lenOk = len == i.Length;
    std::string a = MnemonicOf(ours);
    // Without operands movsd and cmpsd are the string instructions.
    if ((a == "movsd" || a == "cmpsd") && ours.size() >= 5 && ours.compare(ours.size() - 5, 5, a) == 0)
      a.pop_back();
    bool mnOk = !mnemonics || Canonical(a) == Canonical(MnemonicOf(i.Text));
    if (lenOk)
      ++t.LengthAgree;
    if (lenOk && mnOk)
      ++t.MnemonicAgree;
    if ((!lenOk || !mnOk) && t.Disagreements.size() < 400) {
      char head[64];
      std::snprintf(head, sizeof head, "mode %d @%llx len %d/%d: ", mode, static_cast<unsigned long long>(i.Offset), len,
                    i.Length);
      std::string hex;
      for (int k = 0; k < i.Length && i.Offset + k < code.size(); ++k) {
        char b[4];
        std::snprintf(b, sizeof b, "%02x ", code[i.Offset + k]);
        hex += b;
      }
      t.Disagreements.push_back(head + hex + "| ours \"" + ours + "\" | objdump \"" + i.Text + "\"");
    }
  }
}

const char* kMachine[3] = {"i8086", "i386", "i386:x86-64"};
const char* kAsFlags[3] = {"--32", "--32", "--64"};
const char* kDirective[3] = {".code16", ".code32", ".code64"};

// A family source line "@64 text" is kept only in 64-bit code, "@32" only in
// 32-bit code, "@16" only in 16-bit code, "@!64" everywhere but 64-bit code.
std::string SourceForMode(const fs::path& src, int mode) {
  std::ifstream f(src);
  std::string line, out = std::string(".intel_syntax noprefix\n") + kDirective[mode] + "\n";
  static const char* tags[3] = {"@16", "@32", "@64"};
  while (std::getline(f, line)) {
    if (line.rfind("@!64 ", 0) == 0) {
      if (mode != 2)
        out += line.substr(5) + "\n";
    } else if (line.rfind("@", 0) == 0) {
      bool keep = false;
      std::string rest = line;
      while (rest.rfind("@", 0) == 0) {
        std::string tag = rest.substr(0, 3);
        if (tag == tags[mode])
          keep = true;
        rest = rest.substr(4);
      }
      if (keep)
        out += rest + "\n";
    } else {
      out += line + "\n";
    }
  }
  return out;
}

fs::path FamilyDir() { return fs::path(KOV_X86_FAMILY_DIR); }

void RunFamilies(int mode, TTally& t) {
  for (const auto& entry : fs::directory_iterator(FamilyDir())) {
    if (entry.path().extension() != ".s")
      continue;
    std::string name = entry.path().stem().string();
    fs::path dir = WorkDir();
    fs::path src = dir / (name + std::to_string(mode) + ".s"), obj = dir / (name + std::to_string(mode) + ".o"),
             bin = dir / (name + std::to_string(mode) + ".bin");
    std::ofstream(src) << SourceForMode(entry.path(), mode);
    int rc = 1;
    std::string out = Shell(std::string("as ") + kAsFlags[mode] + " -o " + obj.string() + " " + src.string(), &rc);
    ASSERT_EQ(rc, 0) << name << " mode " << mode << ":\n" << out;
    Shell("objcopy -O binary -j .text " + obj.string() + " " + bin.string(), &rc);
    ASSERT_EQ(rc, 0);
    std::string listing =
        Shell(std::string("objdump -D -b binary -M intel -m ") + kMachine[mode] + " " + bin.string(), &rc);
    ASSERT_EQ(rc, 0);
    CompareListing(ReadFile(bin), ParseListing(listing), mode, true, t);
  }
}

void Report(const char* what, int mode, const TTally& t) {
  double pct = t.Total ? 100.0 * t.LengthAgree / t.Total : 0;
  double mpct = t.Total ? 100.0 * t.MnemonicAgree / t.Total : 0;
  std::printf("%s, mode %d: %d instructions, length agreement %.3f%%, length and mnemonic %.3f%%\n", what, mode,
              t.Total, pct, mpct);
  for (const std::string& d : t.Disagreements)
    std::printf("  %s\n", d.c_str());
}

class X86Oracle : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (!HaveTools())
      GTEST_SKIP() << "GNU as, objdump or objcopy not installed";
  }
};

TEST_P(X86Oracle, FamilySourcesAgreeWithObjdump) {
  int mode = GetParam();
  TTally t;
  RunFamilies(mode, t);
  Report("family sources", mode, t);
  ASSERT_GT(t.Total, 500);
  EXPECT_GE(t.LengthAgree * 1000LL, t.Total * 999LL) << "length agreement below 99.9%";
  EXPECT_GE(t.MnemonicAgree * 100LL, t.Total * 99LL) << "mnemonic agreement below 99%";
}

INSTANTIATE_TEST_SUITE_P(Modes, X86Oracle, ::testing::Values(0, 1, 2));

// Length-only run over the .text of real programs.
void RunRealCode(const fs::path& binary, int mode, TTally& t) {
  fs::path text = WorkDir() / (binary.filename().string() + ".text");
  int rc = 1;
  Shell("objcopy -O binary -j .text " + binary.string() + " " + text.string(), &rc);
  ASSERT_EQ(rc, 0);
  std::string listing = Shell(std::string("objdump -D -b binary -M intel -m ") + kMachine[mode] + " " + text.string(), &rc);
  ASSERT_EQ(rc, 0);
  CompareListing(ReadFile(text), ParseListing(listing), mode, false, t);
}

TEST(X86OracleReal, SixtyFourBitProgramsOfThisMachine) {
  if (!HaveTools())
    GTEST_SKIP() << "GNU binutils not installed";
  TTally t;
  for (const char* p : {"/usr/bin/objdump", "/usr/bin/as", "/bin/bash"}) {
    if (fs::exists(p))
      RunRealCode(p, 2, t);
  }
  Report("real 64-bit code", 2, t);
  ASSERT_GT(t.Total, 10000);
  EXPECT_GE(t.LengthAgree * 1000LL, t.Total * 999LL);
}

TEST(X86OracleReal, ThirtyTwoBitProgram) {
  if (!HaveTools())
    GTEST_SKIP() << "GNU binutils not installed";
  int rc = 1;
  Shell("i686-w64-mingw32-gcc-posix --version", &rc);
  if (rc != 0)
    GTEST_SKIP() << "i686 mingw compiler not installed";
  fs::path exe = WorkDir() / "sample32.exe";
  Shell(std::string("i686-w64-mingw32-gcc-posix -O2 -static -o ") + exe.string() + " " +
          (FamilyDir() / "sample32.c").string() + " -lm",
      &rc);
  ASSERT_EQ(rc, 0);
  TTally t;
  RunRealCode(exe, 1, t);
  Report("real 32-bit code", 1, t);
  ASSERT_GT(t.Total, 5000);
  EXPECT_GE(t.LengthAgree * 1000LL, t.Total * 999LL);
}

}  // namespace
