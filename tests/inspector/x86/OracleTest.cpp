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
  size_t pos = 0;
  while (pos < listing.size()) {
    size_t end = listing.find('\n', pos);
    if (end == std::string::npos)
      end = listing.size();
    std::string_view line(listing.data() + pos, end - pos);
    pos = end + 1;
    // "  offset:<tab>bytes<tab>text" or "  offset:<tab>bytes" (continuation)
    size_t colon = line.find(":\t");
    if (colon == std::string_view::npos)
      continue;
    std::string_view off = line.substr(0, colon);
    while (!off.empty() && off.front() == ' ')
      off.remove_prefix(1);
    if (off.empty() || off.find_first_not_of("0123456789abcdef") != std::string_view::npos)
      continue;
    std::string_view rest = line.substr(colon + 2);
    size_t tab = rest.find('\t');
    std::string_view bytes = rest.substr(0, tab);
    int count = 0;
    for (size_t k = 0; k + 1 < bytes.size(); k += 3) {
      if (!std::isxdigit(static_cast<unsigned char>(bytes[k])) || !std::isxdigit(static_cast<unsigned char>(bytes[k + 1])))
        break;
      ++count;
    }
    if (count == 0)
      continue;
    if (tab == std::string_view::npos) {
      if (!res.empty())
        res.back().Length += count;
      continue;
    }
    TOracleInsn i;
    i.Offset = std::stoull(std::string(off), nullptr, 16);
    i.Length = count;
    i.Text = std::string(rest.substr(tab + 1));
    res.push_back(i);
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
      {"lgdtq", "lgdt"}, {"lidtq", "lidt"}, {"calld", "call"}, {"callw", "call"}, {"retd", "ret"},
      {"retw", "ret"}, {"leaved", "leave"}, {"leavew", "leave"}, {"pushd", "push"}, {"pushw", "push"},
      {"popd", "pop"}, {"popw", "pop"}, {"jmpd", "jmp"}, {"jmpw", "jmp"}, {"enterd", "enter"}, {"enterw", "enter"},
      {"lretd", "retf"}, {"lretw", "retf"}, {"retfw", "retf"}, {"retfd", "retf"}, {"pushfw", "pushf"},
      {"popfw", "popf"}, {"pushaw", "pusha"}, {"popaw", "popa"}, {"iretw", "iret"}, {"fnstenvw", "fnstenv"},
      {"fnsavew", "fnsave"}, {"frstorw", "frstor"}, {"fldenvw", "fldenv"}, {"xbeginw", "xbegin"}, {"jmpf", "jmp"}, {"callf", "call"}, {"ljmp", "jmp"}, {"lcall", "call"}};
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
  // the named selectors of vpermil2ps/pd
  static const std::regex permil2(R"(^vpermil(td|mo|mz)?2(ps|pd)$)");
  if (std::regex_match(m, mm, permil2))
    return "vpermil2" + mm[2].str();
  // objdump names the numbered hint nops nop
  static const std::regex hint(R"(^hint_nop[0-9]+$)");
  if (std::regex_match(m, hint))
    return "nop";
  return m;
}

// In 64-bit code 62 after the legacy prefixes starts an EVEX prefix.
bool IsEvex(const std::vector<uint8_t>& code, uint64_t at) {
  static const std::set<uint8_t> legacy = {0x26, 0x2E, 0x36, 0x3E, 0x64, 0x65, 0x66, 0x67, 0xF0, 0xF2, 0xF3};
  while (at < code.size() && legacy.count(code[at]))
    ++at;
  return at < code.size() && code[at] == 0x62;
}

// The opmask registers k0 to k7 belong to AVX-512.
bool UsesOpmask(const std::string& text) {
  for (size_t k = 0; k + 1 < text.size(); ++k) {
    if (text[k] != 'k' || text[k + 1] < '0' || text[k + 1] > '7')
      continue;
    bool before = k == 0 || text[k - 1] == ' ' || text[k - 1] == ',' || text[k - 1] == '{' || text[k - 1] == '\t';
    bool after = k + 2 >= text.size() || text[k + 2] == ',' || text[k + 2] == '}' || text[k + 2] == ' ';
    if (before && after)
      return true;
  }
  return false;
}

// The register names in an instruction text, in order, in one spelling:
// objdump's "st" and "st(1)" become st0 and st1; implicit string operands
// and the segment registers of overrides are not operands.
std::vector<std::string> RegistersOf(const std::string& text) {
  static const std::set<std::string> names = [] {
    std::set<std::string> s;
    const char* gpr[] = {"al", "cl", "dl", "bl", "ah", "ch", "dh", "bh", "spl", "bpl", "sil", "dil", "ax", "cx", "dx",
                         "bx", "sp", "bp", "si", "di", "eax", "ecx", "edx", "ebx", "esp", "ebp", "esi", "edi", "rax",
                         "rcx", "rdx", "rbx", "rsp", "rbp", "rsi", "rdi"};
    for (const char* g : gpr)
      s.insert(g);
    for (int i = 8; i < 16; ++i)
      for (const char* suf : {"", "d", "w", "b"})
        s.insert(std::string("r").append(std::to_string(i)).append(suf));
    for (int i = 0; i < 16; ++i) {
      s.insert("xmm" + std::to_string(i));
      s.insert("ymm" + std::to_string(i));
      s.insert("cr" + std::to_string(i));
      s.insert("dr" + std::to_string(i));
    }
    for (int i = 0; i < 8; ++i) {
      s.insert("mm" + std::to_string(i));
      s.insert("st" + std::to_string(i));
      s.insert("tr" + std::to_string(i));
    }
    return s;
  }();
  std::vector<std::string> res;
  std::string t = Lower(text);
  // operands start after the mnemonic and its prefixes
  size_t pos = 0;
  std::string mn = MnemonicOf(text);
  size_t at = t.find(mn);
  if (at != std::string::npos)
    pos = at + mn.size();
  std::string word;
  for (size_t i = pos; i <= t.size(); ++i) {
    char ch = i < t.size() ? t[i] : ' ';
    if (std::isalnum(static_cast<unsigned char>(ch))) {
      word += ch;
      continue;
    }
    if (ch == '(' && word == "st" && i + 2 < t.size() && t[i + 2] == ')') {
      res.push_back(std::string("st") + t[i + 1]);
      i += 2;
      word.clear();
      continue;
    }
    if (word == "st")
      res.push_back("st0");
    else if (names.count(word))
      res.push_back(word);
    word.clear();
  }
  return res;
}

struct TTally {
  int RegisterAgree = 0, RegisterCompared = 0;
  std::vector<std::string> RegisterDisagreements;
  int Excluded = 0;
  int Total = 0, LengthAgree = 0, MnemonicAgree = 0;
  std::vector<std::string> Disagreements;
};

// Bytes after the legacy and REX prefixes.
const uint8_t* AfterPrefixes(const uint8_t* bytes, int mode) {
  static const std::set<uint8_t> legacy = {0x26, 0x2E, 0x36, 0x3E, 0x64, 0x65, 0x66, 0x67, 0xF0, 0xF2, 0xF3};
  while (legacy.count(*bytes) || (mode == 2 && *bytes >= 0x40 && *bytes <= 0x4F))
    ++bytes;
  return bytes;
}

// Instructions of extensions that came after the tables' instruction set
// (8086 to AVX2, FMA3/FMA4, XOP, BMI, ADX, TSX and some vendor instructions).
// Their encodings are either free in the tables or belong to an older
// instruction there (the hint nops, a repeat prefix the instruction does not
// take), so they are compared by length only, where the decoder decodes them.
bool LaterExtension(const std::string& objdumpText, const uint8_t* bytes, int mode) {
  static const std::set<std::string> later = {
      "sha1rnds4", "sha1nexte", "sha1msg1", "sha1msg2", "sha256rnds2", "sha256msg1", "sha256msg2",
      "endbr32", "endbr64", "rdsspd", "rdsspq", "incsspd", "incsspq", "saveprevssp", "rstorssp", "wrssd", "wrssq",
      "wrussd", "wrussq", "setssbsy", "clrssbsy", "serialize", "wbnoinvd", "pconfig", "umonitor", "umwait", "tpause",
      "ptwrite", "cldemote", "movdiri", "movdir64b", "enqcmd", "enqcmds", "hreset", "xsusldtrk", "xresldtrk", "uiret",
      "testui", "clui", "stui", "senduipi", "aadd", "aand", "aor", "axor", "loadiwkey", "aesenc128kl", "aesdec128kl",
      "aesenc256kl", "aesdec256kl", "aesencwide128kl", "aesdecwide128kl", "aesencwide256kl", "aesdecwide256kl",
      "encodekey128", "encodekey256", "gf2p8mulb", "gf2p8affineqb", "gf2p8affineinvqb", "vgf2p8mulb",
      "vgf2p8affineqb", "vgf2p8affineinvqb", "vpdpbusd", "vpdpbusds", "vpdpwssd", "vpdpwssds", "vpdpbssd",
      "vpdpbssds", "vpdpbsud", "vpdpbsuds", "vpdpbuud", "vpdpbuuds", "vbcstnebf162ps", "vbcstnesh2ps",
      "vcvtneebf162ps", "vcvtneeph2ps", "vcvtneobf162ps", "vcvtneoph2ps", "xsavec", "xsavec64", "xsaves", "xsaves64",
      "xrstors", "xrstors64", "clflushopt", "clwb", "rdpid", "rdpkru", "wrpkru", "prefetchwt1", "clac", "stac", "encls",
      "enclu", "enclv", "vmfunc", "monitorx", "mwaitx", "clzero", "rdpru", "invlpgb", "tlbsync", "xsaveopt64",
      // memory protection extensions, in the hint space
      "bndmk", "bndcl", "bndcu", "bndcn", "bndmov", "bndldx", "bndstx",
      // AMD's trailing bit manipulation
      "blcfill", "blci", "blcic", "blcmsk", "blcs", "blsfill", "blsic", "t1mskc", "tzmsk"};
  std::string m = MnemonicOf(objdumpText);
  if (later.count(m))
    return true;
  const uint8_t* op = AfterPrefixes(bytes, mode);
  if (m == "bextr" && op[0] == 0x8F)
    return true;  // the XOP form with an immediate is trailing bit manipulation too
  // 256-bit AES and carry-less multiplication came long after AVX
  return (m.rfind("vaes", 0) == 0 || m.rfind("vpclmul", 0) == 0) && objdumpText.find("ymm") != std::string::npos;
}

// What is not compared at all, besides AVX-512: families that no encoding of
// the tables shares (AMX tiles, CMPccXADD) and encodings objdump shows
// although the processors refuse them (VEX forms whose pp or W is fixed by the
// manual, 64-bit-only system instructions outside 64-bit code).
bool OutsideTheTables(const std::string& objdumpText, const uint8_t* bytes, int mode) {
  std::string m = MnemonicOf(objdumpText);
  if (m.find("tile") != std::string::npos || m.rfind("tdp", 0) == 0)
    return true;
  if (m.size() > 7 && m.rfind("cmp", 0) == 0 && m.compare(m.size() - 4, 4, "xadd") == 0)
    return true;
  if (mode != 2 && (m == "swapgs" || m == "rdfsbase" || m == "rdgsbase" || m == "wrfsbase" || m == "wrgsbase"))
    return true;
  if ((m == "vzeroupper" || m == "vzeroall" || m == "vldmxcsr" || m == "vstmxcsr") && bytes[0] == 0xC4 && (bytes[2] & 3) != 0)
    return true;
  return false;
}

void CompareListing(const std::vector<uint8_t>& code, const std::vector<TOracleInsn>& insns, int mode,
                    bool mnemonics, TTally& t, bool sweep = false) {
  for (const TOracleInsn& i : insns) {
    if (i.Text.find("(bad)") != std::string::npos || i.Text.find('?') != std::string::npos || i.Text.rfind("(", 0) == 0 || i.Text.find("evex") != std::string::npos ||
        i.Text.find("{") != std::string::npos)
      continue;  // invalid for objdump, or EVEX
    if (i.Offset >= code.size())
      continue;
    if ((mode == 2 && IsEvex(code, i.Offset)) || UsesOpmask(i.Text)) {
      ++t.Excluded;  // AVX-512 (EVEX, and the VEX-encoded opmask instructions) is not in the tables
      continue;
    }
    if (OutsideTheTables(i.Text, code.data() + i.Offset, mode)) {
      ++t.Excluded;
      continue;
    }
    const bool later = LaterExtension(i.Text, code.data() + i.Offset, mode);
    // Bytes objdump shows as a lone prefix ("rex.W", "data16", ...) are not instructions.
    std::string first = Lower(i.Text.substr(0, i.Text.find(' ')));
    if (i.Length == 1 && (first.rfind("rex", 0) == 0 || first == "data16" || first == "addr32" || first == "addr16" ||
                          first == "lock" || first == "repz" || first == "repnz" || first == "cs" || first == "ds" ||
                          first == "es" || first == "ss" || first == "fs" || first == "gs" || first == "data32"))
      continue;
    String text;
    int size = static_cast<int>(std::min<size_t>(32, code.size() - i.Offset));
    int len = DisassembleInstruction(code.data() + i.Offset, size, text, static_cast<uint8_t>(mode),
                                     static_cast<int64_t>(i.Offset), false, 0);
    std::string ours;
    for (wchar_t ch : text)
      ours.push_back(static_cast<char>(ch));
    if (later && len == 0) {
      ++t.Excluded;  // not in the tables
      continue;
    }
    ++t.Total;
    bool lenOk = len == i.Length;
    std::string a = MnemonicOf(ours);
    // Without operands movsd and cmpsd are the string instructions.
    if ((a == "movsd" || a == "cmpsd") && ours.size() >= 5 && ours.compare(ours.size() - 5, 5, a) == 0)
      a.pop_back();
    // A later instruction the tables know under an older name is compared by length.
    bool mnOk = !mnemonics || later || Canonical(a) == Canonical(MnemonicOf(i.Text));
    if (lenOk && mnOk && mnemonics && !later) {
      // Register operands in order; the x87 "to" forms and instructions with
      // implicit operands on one side only are spelt differently and left out.
      std::vector<std::string> a = RegistersOf(ours), b = RegistersOf(i.Text);
      if (ours.find(" to ") == std::string::npos && i.Text.find(":[") == std::string::npos &&
          ours.find(' ') != std::string::npos) {
        ++t.RegisterCompared;
        if (a == b)
          ++t.RegisterAgree;
        else if (t.RegisterDisagreements.size() < 100)
          t.RegisterDisagreements.push_back("ours \"" + ours + "\" | objdump \"" + i.Text + "\"");
      }
    }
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
  std::printf("%s, mode %d: %d instructions (%d left out: AVX-512, later extensions and encodings outside the tables), length agreement %.3f%%, length and mnemonic %.3f%%\n",
              what, mode, t.Total, t.Excluded, pct, mpct);
  for (const std::string& d : t.Disagreements)
    std::printf("  %s\n", d.c_str());
  if (t.RegisterCompared) {
    std::printf("  register operands agree in %d of %d instructions\n", t.RegisterAgree, t.RegisterCompared);
    for (const std::string& d : t.RegisterDisagreements)
      std::printf("    %s\n", d.c_str());
  }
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
  EXPECT_EQ(t.LengthAgree, t.Total) << "lengths differ from objdump's";
  EXPECT_GE(t.MnemonicAgree * 1000LL, t.Total * 999LL) << "mnemonic agreement below 99.9%";
  EXPECT_GE(t.RegisterAgree * 1000LL, t.RegisterCompared * 995LL) << "register operands agree below 99.5%";
}

INSTANTIATE_TEST_SUITE_P(Modes, X86Oracle, ::testing::Values(0, 1, 2));

// Opcode sweep: every opcode of the one-, two- and three-byte maps and of the
// VEX maps, under the mandatory prefixes and with ModRM bytes for each reg
// field in memory and register form, each in a record of its own padded with
// nops so that objdump falls back into step at the next record.
constexpr size_t kRecord = 16;

std::vector<uint8_t> SweepLegacy(int mode) {
  std::vector<uint8_t> out;
  // the reg field in memory and register form, then the addressing forms
  // (SIB, displacements, RIP-relative); the nop filler supplies SIB and
  // displacement bytes
  static const uint8_t modrms[] = {0x00, 0x08, 0x10, 0x18, 0x20, 0x28, 0x30, 0x38, 0xC0, 0xC8, 0xD0,
                                   0xD8, 0xE0, 0xE8, 0xF0, 0xF8, 0x04, 0x05, 0x44, 0x85, 0x4C, 0xB5};
  const std::vector<std::vector<uint8_t>> prefixes = mode == 2
      ? std::vector<std::vector<uint8_t>>{{}, {0x66}, {0xF3}, {0xF2}, {0x48}, {0x66, 0x48}, {0x41}, {0x4E}, {0x67}}
      : std::vector<std::vector<uint8_t>>{{}, {0x66}, {0xF3}, {0xF2}, {0x67}};
  static const std::set<uint8_t> prefixBytes = {0x26, 0x2E, 0x36, 0x3E, 0x64, 0x65, 0x66, 0x67, 0xF0, 0xF2, 0xF3, 0x9B,
                                                0xC4, 0xC5, 0x8F, 0x62};
  for (const auto& pre : prefixes) {
    for (int map = 0; map < 4; ++map) {
      for (int op = 0; op < 256; ++op) {
        if (map == 0 && (prefixBytes.count(static_cast<uint8_t>(op)) || (mode == 2 && op >= 0x40 && op <= 0x4F)))
          continue;
        for (uint8_t m : modrms) {
          std::vector<uint8_t> head = pre;
          if (map >= 1)
            head.push_back(0x0F);
          if (map == 2)
            head.push_back(0x38);
          if (map == 3)
            head.push_back(0x3A);
          head.push_back(static_cast<uint8_t>(op));
          size_t start = out.size();
          out.insert(out.end(), head.begin(), head.end());
          out.push_back(m);
          out.resize(start + kRecord, 0x90);
        }
      }
    }
  }
  return out;
}

std::vector<uint8_t> SweepVex(int mode) {
  std::vector<uint8_t> out;
  static const uint8_t modrms[] = {0x00, 0x08, 0x10, 0x18, 0x20, 0x28, 0x30, 0x38,
                                   0xC0, 0xC8, 0xD0, 0xD8, 0xE0, 0xE8, 0xF0, 0xF8};
  for (int map = 1; map <= 3; ++map)
    for (int w = 0; w < 2; ++w)
      for (int l = 0; l < 2; ++l)
        for (int pp = 0; pp < 4; ++pp)
          for (int op = 0; op < 256; ++op)
            for (uint8_t m : modrms) {
              // vvvv = 1111 or 1110 (a register in the vvvv field)
              for (int v : {0x78, 0x70}) {
                uint8_t b1 = static_cast<uint8_t>(0xE0 | map);
                uint8_t b2 = static_cast<uint8_t>((w << 7) | v | (l << 2) | pp);
                size_t start = out.size();
                out.insert(out.end(), {0xC4, b1, b2, static_cast<uint8_t>(op), m});
                out.resize(start + kRecord, 0x90);
              }
            }
  (void)mode;
  return out;
}

void CompareSweep(const std::vector<uint8_t>& code, int mode, const char* name, TTally& t) {
  fs::path bin = WorkDir() / (std::string(name) + std::to_string(mode) + ".bin");
  {
    std::ofstream f(bin, std::ios::binary);
    f.write(reinterpret_cast<const char*>(code.data()), static_cast<std::streamsize>(code.size()));
  }
  int rc = 1;
  std::string listing = Shell(std::string("objdump -D -b binary -M intel -m ") + kMachine[mode] + " " + bin.string(), &rc);
  ASSERT_EQ(rc, 0);
  std::vector<TOracleInsn> starts;
  for (const TOracleInsn& i : ParseListing(listing))
    if (i.Offset % kRecord == 0)
      starts.push_back(i);
  CompareListing(code, starts, mode, true, t, true);
}

TEST_P(X86Oracle, OpcodeSweepAgreesWithObjdump) {
  int mode = GetParam();
  TTally t;
  CompareSweep(SweepLegacy(mode), mode, "legacy", t);
  if (mode != 0)
    CompareSweep(SweepVex(mode), mode, "vex", t);
  Report("opcode sweep", mode, t);
  ASSERT_GT(t.Total, 10000);
  EXPECT_EQ(t.LengthAgree, t.Total) << "lengths differ from objdump's";
}

// Length-only run over the .text of real programs.
void RunRealCode(const fs::path& binary, int mode, TTally& t) {
  fs::path text = WorkDir() / (binary.filename().string() + ".text");
  int rc = 1;
  Shell("objcopy -O binary -j .text " + binary.string() + " " + text.string(), &rc);
  ASSERT_EQ(rc, 0);
  std::string listing = Shell(std::string("objdump -D -b binary -M intel -m ") + kMachine[mode] + " " + text.string(), &rc);
  ASSERT_EQ(rc, 0);
  CompareListing(ReadFile(text), ParseListing(listing), mode, true, t);
}

TEST(X86OracleReal, SixtyFourBitProgramsOfThisMachine) {
  if (!HaveTools())
    GTEST_SKIP() << "GNU binutils not installed";
  TTally t;
  for (const char* p : {"/usr/bin/objdump", "/bin/bash", "/lib/x86_64-linux-gnu/libc.so.6"}) {
    if (fs::exists(p))
      RunRealCode(p, 2, t);
  }
  Report("real 64-bit code", 2, t);
  ASSERT_GT(t.Total, 10000);
  EXPECT_EQ(t.LengthAgree, t.Total) << "lengths differ from objdump's";
  EXPECT_GE(t.RegisterAgree * 1000LL, t.RegisterCompared * 999LL);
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
  EXPECT_EQ(t.LengthAgree, t.Total) << "lengths differ from objdump's";
  EXPECT_GE(t.RegisterAgree * 1000LL, t.RegisterCompared * 999LL);
}

TEST(X86OracleReal, SixteenBitCode) {
  if (!HaveTools())
    GTEST_SKIP() << "GNU binutils not installed";
  int rc = 1;
  Shell("gcc --version", &rc);
  if (rc != 0)
    GTEST_SKIP() << "gcc not installed";
  TTally t;
  for (const char* opt : {"-O0", "-O1", "-O2", "-Os"}) {
    fs::path obj = WorkDir() / (std::string("sample16") + opt + ".o");
    std::string out = Shell(std::string("gcc -m16 -ffreestanding -fno-pic -fno-asynchronous-unwind-tables ") + opt +
                                " -c -o " + obj.string() + " " + (FamilyDir() / "sample16.c").string(),
                            &rc);
    ASSERT_EQ(rc, 0) << out;
    RunRealCode(obj, 0, t);
  }
  Report("real 16-bit code", 0, t);
  ASSERT_GT(t.Total, 1000);
  EXPECT_EQ(t.LengthAgree, t.Total) << "lengths differ from objdump's";
  EXPECT_GE(t.RegisterAgree * 1000LL, t.RegisterCompared * 999LL);
}

}  // namespace
