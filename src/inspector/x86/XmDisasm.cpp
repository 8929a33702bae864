/*
 * Turns the bytes of one x86 instruction into a line of text and a length by trying templates,
 * each with a small byte-code program that describes an encoding. The prefixes are scanned first,
 * which settles operand and address size; the opcode bytes then select a list of templates.
 * Templates that can still win are run against the bytes and have their operands checked, and the
 * candidate that leaves the fewest prefixes over is printed. This work stays in a context local to
 * the call. The one mutable thing shared between calls is the heap of branch targets, behind a
 * mutex.
 */
#include "inspector/x86/XmDisasm.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "X86Tables.inc"

namespace {

using namespace x86tables;

// Operand-type bits (see GenX86Tables.py).
constexpr uint64_t otReg = 0x1, otImm = 0x2, otRM = 0x4, otMem = 0x8, otTo = 0x10, otColon = 0x20;
constexpr uint64_t otGPR = 0x100, otMMX = 0x200, otFPU = 0x400, otSReg = 0x800, otXMM = 0x1000,
                   otYMM = 0x2000, otCReg = 0x4000, otDReg = 0x8000, otTReg = 0x10000;
// A fixed register: register 0 (0x40000), or another one whose number sits
// in bits 19 to 21 (0x400000). 0x40000 with an immediate is the constant 1,
// with a memory operand a moffs.
constexpr uint64_t otFixed = 0x40000, otFixedOther = 0x400000;
constexpr uint64_t otFixedAny = otFixed | otFixedOther;
constexpr int otFixedShift = 19;
constexpr uint64_t otShowSize = 0x4000000;
constexpr uint64_t otReg32Alt = 0x8000000;  // register form 32-bit, memory form smaller
constexpr uint64_t otS8 = 0x100000000ULL, otS16 = 0x200000000ULL, otS32 = 0x400000000ULL,
                   otS64 = 0x800000000ULL, otS80 = 0x1000000000ULL, otS128 = 0x2000000000ULL,
                   otS256 = 0x4000000000ULL;
constexpr uint64_t otFar = 0x10000000000ULL, otNear = 0x20000000000ULL, otShort = 0x40000000000ULL;

// A template's flags under tfGoodnessMask, exclusive-ored with the caller's preference, are its
// score in DisassembleCore; lower is better.
constexpr uint32_t tfNoLong = 0x800, tfLongOnly = 0x1000, tfGoodnessMask = 0xF01FF800;

// The window is longer than the longest instruction, so a template may read past byte 15 and stay
// inside the buffer; DisassembleCore then refuses the result by its length.
constexpr int kWindow = 32;
constexpr int kMaxLength = 15;

// Indexed by the distance of an opcode from its base: 0x74 against base 0x70 picks entry 4, "z".
const char* const kConditions[16] = {"o", "no", "c", "nc", "z", "nz", "na", "a",
                                     "s", "ns", "pe", "po", "l", "nl", "ng", "g"};
const char* const kPrefixNames[] = {"a16", "a32", "a64", "asp", "lock", "o16", "o32", "o64", "osp",
                                    "rep", "repe", "repne", "repnz", "repz", "times", "wait",
                                    "xacquire", "xrelease"};
// Runs parallel to kPrefixNames. PrefixName subtracts pnA16, so pnLock, 169, gives entry 4,
// "lock"; a name added to one list needs the same place in the other.
enum { pnA16 = 165, pnA32, pnA64, pnAsp, pnLock, pnO16, pnO32, pnO64, pnOsp, pnRep, pnRepe, pnRepne,
       pnRepnz, pnRepz, pnTimes, pnWait, pnXacquire, pnXrelease };
// The order is that of the numbers ScanPrefixes stores in Seg.
const char* const kSegNames[6] = {"es", "cs", "ss", "ds", "fs", "gs"};

// What the scan found, before any template is chosen. The inverted VEX and XOP fields are stored
// with the inversion undone, so later code reads RexR, RexX and RexB the same way whichever prefix
// they came from.
struct TPrefixes {
  int Seg = -1;
  bool OpSize = false, AddrSize = false, Lock = false, Wait = false;
  int Rep = 0;  // 0xF2, 0xF3 or 0
  bool Rex = false;
  bool RexW = false, RexR = false, RexX = false, RexB = false;
  bool Vex = false, Xop = false;
  int Map = 0, L = 0, PP = 0, VVVV = 0;
  int Count = 0;  // prefix bytes, VEX/XOP bytes included
};

enum TOperandKind : uint8_t { okNone, okReg, okMem, okImm, okRel, okMoffs };
enum TDisp : uint8_t { dsNone, ds8, ds16, ds32 };

// Register numbers include the REX extension, and -1 means absent; the class a number belongs to
// comes from the template's operand type. A memory displacement is kept as read and extended only
// when printed, while branch displacements and signed bytes are extended on reading.
struct TOperand {
  TOperandKind Kind = okNone;
  bool SignedByte = false;
  bool Rip = false;
  TDisp Disp = dsNone;
  int Reg = -1;      // register number (okReg)
  int Base = -1, Index = -1, Scale = 1, AddrSize = 0;
  uint64_t Value = 0;  // immediate, displacement or branch displacement
};

// One template's attempt at the instruction. The Taken flags mark prefixes the template uses as
// part of its encoding; Settle puts the ones left over into Slots and counts them in Filled, the
// first measure by which candidates are compared.
struct TCandidate {
  const TX86Template* Tpl = nullptr;
  TOperand Ops[5];
  int Cond = -1;
  int Slots[6] = {0, 0, 0, 0, 0, 0};  // wait, repeat family, lock, segment, operand size, address size
  int Filled = 0;
  // Counts from behind the prefixes; DisassembleCore adds P.Count.
  int Length = 0;
  bool OpTaken = false, Took66 = false, AdTaken = false, RepTaken = false, WaitTaken = false, LockTaken = false;
  bool Repe = false, LockAsRexR = false;
  int Hle = 0;  // 185, 186, 187
  bool Vsib = false, VsibY = false;
  bool SegUsed = false;
};

struct TContext {
  uint8_t Buf[kWindow];
  int Mode = 0;        // 0, 1, 2
  int Bits = 16;       // 16, 32, 64
  int OpSize = 16, AddrSize = 16;
  TPrefixes P;
};

class TReader {
 public:
  TReader(const uint8_t* buf, int pos) : buf_(buf), pos_(pos) {}
  bool Ok() const { return ok_; }
  int Pos() const { return pos_; }
  // Past the window this gives 0 and clears ok_ for good, so a step may read several bytes and
  // have Ok asked once afterwards.
  uint8_t Peek() {
    if (pos_ >= kWindow) {
      ok_ = false;
      return 0;
    }
    return buf_[pos_];
  }
  uint8_t Byte() {
    uint8_t b = Peek();
    if (ok_)
      ++pos_;
    return b;
  }
  // Little-endian: the bytes 34 12 give 0x1234.
  uint64_t Le(int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i)
      v |= static_cast<uint64_t>(Byte()) << (8 * i);
    return v;
  }

 private:
  const uint8_t* buf_;
  int pos_;
  bool ok_ = true;
};

// For 0xFE and 8 bits, 0xFE ^ 0x80 is 0x7E, and taking 0x80 away leaves -2 in 64 bits. The early
// return also keeps the shifts below 64.
uint64_t SignExtend(uint64_t v, int bits) {
  if (bits >= 64)
    return v;
  uint64_t m = 1ULL << (bits - 1);
  v &= (1ULL << bits) - 1;
  return (v ^ m) - m;
}

int SizeBitsOf(uint64_t type) {
  if (type & otS8) return 8;
  if (type & otS16) return 16;
  if (type & otS32) return 32;
  if (type & otS64) return 64;
  if (type & otS80) return 80;
  if (type & otS128) return 128;
  if (type & otS256) return 256;
  return 0;
}

// Register name of a template operand; 0 when the class has no such number.
int WhichRegister(uint64_t type, int number, bool anyRex, int mode) {
  // A fixed register ignores the number passed in. With 0x680000, otFixedOther is set and bits 19
  // to 21 hold 5, so register 5 is meant.
  if (type & otFixedAny)
    number = (type & otFixedOther) ? static_cast<int>((type >> otFixedShift) & 7) : 0;
  auto pick = [&](const unsigned char* table, int count) -> int {
    return number >= 0 && number < count ? table[number] : 0;
  };
  if (type & otGPR) {
    if (mode != 2 && number > 7)
      return 0;
    switch ((type & otReg32Alt) ? 32 : SizeBitsOf(type)) {
      // A REX prefix, even with none of its four bits set, makes byte registers 4 to 7 mean spl,
      // bpl, sil and dil in place of ah, ch, dh and bh, hence two tables.
      case 8: return anyRex ? pick(kRegs_r8x, 16) : pick(kRegs_r8, 8);
      case 16: return pick(kRegs_r16, 16);
      case 32: return pick(kRegs_r32, 16);
      case 64: return pick(kRegs_r64, 16);
      default: return 0;
    }
  }
  if (type & otSReg) return number >= 0 ? kRegs_sreg[number & 7] : 0;  // REX.R ignored
  if (type & otCReg) return pick(kRegs_creg, 16);
  if (type & otDReg) return pick(kRegs_dreg, 16);
  if (type & otTReg) return pick(kRegs_treg, 8);
  // REX extends neither the x87 stack nor the MMX registers.
  if (type & otFPU) return number >= 0 ? kRegs_fpu[number & 7] : 0;
  if (type & otMMX) return number >= 0 ? kRegs_mmx[number & 7] : 0;
  if (type & otXMM) return pick(kRegs_xmm, mode == 2 ? 16 : 8);
  if (type & otYMM) return pick(kRegs_ymm, mode == 2 ? 16 : 8);
  return 0;
}

// ModRM (and SIB and displacement) for operand rm; returns the reg field.
int DecodeEffectiveAddress(TContext& c, TCandidate& cand, TReader& r, int rm) {
  // The reg field goes back without REX.R, because some callers compare it as part of the opcode.
  // Those that take it as a register add the 8 themselves.
  const TPrefixes& p = c.P;
  uint8_t modrm = r.Byte();
  int mod = modrm >> 6, reg = (modrm >> 3) & 7, low = modrm & 7;
  TOperand& o = cand.Ops[rm];
  if (mod == 3) {
    o.Kind = okReg;
    o.Reg = low + (p.RexB ? 8 : 0);
    return reg;
  }
  o.Kind = okMem;
  o.AddrSize = c.AddrSize;
  if (c.AddrSize == 16) {
    static const int bases[8] = {3, 3, 5, 5, 6, 7, 5, 3};  // bx bx bp bp si di bp bx
    static const int idx[8] = {6, 7, 6, 7, -1, -1, -1, -1};
    // With 16-bit addressing, mod 0 and rm 6 mean a bare 16-bit address, in the place where bp
    // alone would be.
    if (mod == 0 && low == 6) {
      o.Disp = ds16;
      o.Value = r.Le(2);
      return reg;
    }
    o.Base = bases[low];
    o.Index = idx[low];
  } else {
    if (low == 4) {
      uint8_t sib = r.Byte();
      int scale = sib >> 6, index = ((sib >> 3) & 7) + (p.RexX ? 8 : 0), base = (sib & 7);
      o.Scale = 1 << scale;
      // Index 4 means no index, but only after REX.X is added: 4 + 8 is 12, a real register. For a
      // vector index, number 4 is a register like the others.
      if (cand.Vsib)
        o.Index = index;
      else
        o.Index = index == 4 ? -1 : index;
      // Base 5 with mod 0 means no base and a 32-bit displacement. The test uses the three bits of
      // the SIB byte, before REX.B is added, so it covers register 13 as well.
      if (base == 5 && mod == 0) {
        o.Disp = ds32;
        o.Value = r.Le(4);
        return reg;
      }
      o.Base = base + (p.RexB ? 8 : 0);
    } else if (low == 5 && mod == 0) {
      // The same displacement is relative to the next instruction in 64-bit code and an absolute
      // address elsewhere. Through a SIB byte it stays absolute in 64-bit code too.
      o.Disp = ds32;
      o.Value = r.Le(4);
      o.Rip = c.Mode == 2;
      return reg;
    } else {
      o.Base = low + (p.RexB ? 8 : 0);
    }
  }
  if (mod == 1) {
    o.Disp = ds8;
    o.Value = r.Byte();
  } else if (mod == 2) {
    o.Disp = c.AddrSize == 16 ? ds16 : ds32;
    o.Value = r.Le(c.AddrSize == 16 ? 2 : 4);
  } else {
    o.Disp = dsNone;
  }
  return reg;
}

// The conditions a byte code states before it reads operands: the sizes in
// effect, prefixes that must be there or not, the opcode bytes and a ModRM
// reg field it requires. True when one of them fails, so that a template is
// refused before a candidate is prepared; MatchTemplate checks them again.
bool QuickRefuse(const TContext& c, const uint8_t* code) {
  const TPrefixes& p = c.P;
  // Moves over fixed opcode bytes only. The ModRM test at the end relies on no other code having
  // consumed instruction bytes before it, so the loop gives up at the first code that would.
  int pos = p.Count;
  for (;; ++code) {
    int k = *code;
    if (k >= 1 && k <= 4) {
      if (pos + k > kWindow || std::memcmp(c.Buf + pos, code + 1, static_cast<size_t>(k)) != 0)
        return true;
      pos += k;
      code += k;
      continue;
    }
    switch (k) {
      case 200: case 201: case 202: case 203:
        if (c.AddrSize != (k == 200 ? 16 : k == 201 ? 32 : k == 203 ? 64 : c.Bits))
          return true;
        continue;
      case 204: if (p.RexB) return true; continue;
      case 205: if (p.RexX) return true; continue;
      case 206: if (p.RexR) return true; continue;
      case 207: if (p.RexW) return true; continue;
      case 208: case 209:
        if (c.OpSize != (k == 208 ? 16 : 32))
          return true;
        continue;
      case 211:
        if (c.Mode != 2 || c.OpSize == 16)
          return true;
        continue;
      case 212:
        if (c.OpSize != 64)
          return true;
        continue;
      case 217: if (p.Rep) return true; continue;
      case 218: case 219:
        if (p.Rep != (k == 218 ? 0xF2 : 0xF3))
          return true;
        continue;
      case 240: if (p.OpSize || p.Rep) return true; continue;
      case 241: if (!p.OpSize || p.Rep) return true; continue;
      case 242: case 243:
        if (p.OpSize || p.Rep != (k == 242 ? 0xF2 : 0xF3))
          return true;
        continue;
      case 244: if (p.OpSize) return true; continue;
      case 245: if (p.AddrSize) return true; continue;
      case 246: if (!p.OpSize) return true; continue;
      case 247: if (!p.AddrSize) return true; continue;
      // These codes read no instruction bytes and have no argument byte in the program, so they
      // can be stepped over. A code with an argument must not join them, or its argument would be
      // taken for a code.
      case 185: case 186: case 187: case 213: case 221: case 222: case 223: case 248: case 249: case 252: case 253:
        continue;
      // Two argument bytes follow, so the loop ends here; CheckConditionCode compares the fields.
      case 176: case 177: case 178: case 179: case 184:
        return !p.Vex;
      default:
        // a ModRM byte with a fixed reg field; anything else needs decoding
        if (k >= 128 && k <= 159)
          return pos >= kWindow || ((c.Buf[pos] >> 3) & 7) != (k & 7);
        return false;
    }
  }
}

// What the steps of a template's byte code carry from one code to the next.
struct TMatchState {
  // C and Cand are references, so what a step writes lands directly in the caller's candidate,
  // even if the template is refused later.
  TContext& C;
  TCandidate& Cand;
  TReader R;
  const uint8_t* Code;  // the next byte of the program
  bool HadVex = false;
  bool SBit = false;  // the sign-extension bit of the opcode read last
  int OpBase = 0;     // codes 5 to 7 move the next operand's number by 4
};
// ReadOperandCode answers tcNotMine for codes it does not know, which sends them on to
// CheckConditionCode.
enum TCodeStep { tcFits, tcRefused, tcNotMine };

// The codes that read the instruction's bytes: opcodes, immediates, ModRM
// and register bytes, displacements.
TCodeStep ReadOperandCode(TMatchState& s, int k, int n) {
  if (k >= 1 && k <= 4) {
    for (int i = 0; i < k; ++i)
      if (s.R.Byte() != *s.Code++ || !s.R.Ok())
        return tcRefused;
  } else if (k >= 5 && k <= 7) {
    // The two low bits of a code reach operands 0 to 3 only; this lets the next code reach operand
    // 4.
    s.OpBase = 4;
  } else if (k >= 8 && k <= 11) {
    int base = *s.Code++;
    // The register sits in the low three bits of the opcode: against base 0x50 the byte 0x53 gives
    // register 3, or 11 with REX.B.
    int b = s.R.Byte();
    if (b < base || b > base + 7)
      return tcRefused;
    s.Cand.Ops[n].Kind = okReg;
    s.Cand.Ops[n].Reg = b - base + (s.C.P.RexB ? 8 : 0);
  } else if (k >= 12 && k <= 15) {
    s.Cand.Ops[n].Kind = okImm;
    s.Cand.Ops[n].SignedByte = true;
    s.Cand.Ops[n].Value = SignExtend(s.R.Byte(), 8);
  } else if (k >= 16 && k <= 23) {
    s.Cand.Ops[n].Kind = okImm;
    s.Cand.Ops[n].Value = s.R.Byte();
  } else if (k >= 24 && k <= 27) {
    s.Cand.Ops[n].Kind = okImm;
    s.Cand.Ops[n].Value = s.R.Le(2);
  } else if (k >= 28 && k <= 31) {
    s.Cand.Ops[n].Kind = okImm;
    // Four bytes also for a 64-bit operand size; codes 44 to 47 are the ones that read eight.
    s.Cand.Ops[n].Value = s.R.Le(s.C.OpSize == 16 ? 2 : 4);
  } else if (k >= 32 && k <= 35) {
    s.Cand.Ops[n].Kind = okImm;
    s.Cand.Ops[n].Value = s.R.Le(4);
  } else if (k >= 36 && k <= 39) {
    s.Cand.Ops[n].Kind = okMoffs;
    s.Cand.Ops[n].AddrSize = s.C.AddrSize;
    // As wide as an address, so eight bytes in 64-bit code without an address-size prefix.
    s.Cand.Ops[n].Value = s.R.Le(s.C.AddrSize / 8);
  } else if (k >= 40 && k <= 43) {
    s.Cand.Ops[n].Kind = okRel;
    s.Cand.Ops[n].Value = SignExtend(s.R.Byte(), 8);
  } else if (k >= 44 && k <= 47) {
    s.Cand.Ops[n].Kind = okImm;
    s.Cand.Ops[n].Value = s.R.Le(8);
  } else if (k >= 48 && k <= 51) {
    s.Cand.Ops[n].Kind = okRel;
    s.Cand.Ops[n].Value = SignExtend(s.R.Le(2), 16);
  } else if (k >= 52 && k <= 55) {
    s.Cand.Ops[n].Kind = okRel;
    // The width follows the operand size here, while codes 48 to 51 and 56 to 59 read a fixed one.
    s.Cand.Ops[n].Value = s.C.OpSize == 16 ? SignExtend(s.R.Le(2), 16) : SignExtend(s.R.Le(4), 32);
  } else if (k >= 56 && k <= 59) {
    s.Cand.Ops[n].Kind = okRel;
    s.Cand.Ops[n].Value = SignExtend(s.R.Le(4), 32);
  } else if (k >= 64 && k <= 91 && (k & 4) == 0) {
    // One code names two operands: 72 puts the register in operand 0 and the ModRM operand in 1,
    // and 65 does the reverse.
    int regOp = k & 3, rmOp = (k >> 3) & 3;
    int reg = DecodeEffectiveAddress(s.C, s.Cand, s.R, rmOp);
    s.Cand.Ops[regOp].Kind = okReg;
    s.Cand.Ops[regOp].Reg = reg + (s.C.P.RexR ? 8 : 0);
  } else if (k >= 96 && k <= 99) {
    s.Cand.Ops[n].Kind = okImm;
    // SBit comes from the opcode byte read earlier, so the program has to place that code before
    // this one.
    if (s.SBit) {
      s.Cand.Ops[n].SignedByte = true;
      s.Cand.Ops[n].Value = SignExtend(s.R.Byte(), 8);
    } else {
      s.Cand.Ops[n].Value = s.R.Le(2);
    }
  } else if ((k >= 100 && k <= 103) || (k >= 108 && k <= 111)) {
    int b = s.R.Byte();
    int want = *s.Code++;
    // Bit 1 is left out of the comparison. Where 0x81 is wanted, 0x83 fits too and sets SBit,
    // which makes the immediate a single sign-extended byte.
    if ((b & ~2) != (want & ~2))
      return tcRefused;
    s.SBit = (b & 2) != 0;
  } else if ((k >= 104 && k <= 107) || (k >= 168 && k <= 171)) {
    s.Cand.Ops[n].Kind = okImm;
    if (s.SBit) {
      s.Cand.Ops[n].SignedByte = true;
      s.Cand.Ops[n].Value = SignExtend(s.R.Byte(), 8);
    } else {
      s.Cand.Ops[n].Value = s.R.Le(4);
      // Extended to 64 bits, so 0x80000000 becomes 0xFFFFFFFF80000000 and is printed in that form.
      if (k >= 168)
        s.Cand.Ops[n].Value = SignExtend(s.Cand.Ops[n].Value, 32);
    }
  } else if (k == 122 || k == 123) {
    // The register goes to the source the ModRM byte left: operand 3, or
    // operand 2 in the forms whose memory source comes last.
    uint8_t b = s.R.Byte();
    if (k == 123 && (b & 15) != *s.Code++)
      return tcRefused;
    int op = s.Cand.Ops[3].Kind == okNone ? 3 : 2;
    s.Cand.Ops[op].Kind = okReg;
    // The high four bits name the register: 0x35 gives register 3 and, for code 122, the immediate
    // 5. Outside 64-bit code the top bit is ignored.
    s.Cand.Ops[op].Reg = (b >> 4) & (s.C.Mode == 2 ? 15 : 7);
    if (k == 122) {
      s.Cand.Ops[4].Kind = okImm;
      s.Cand.Ops[4].Value = b & 15;
    }
  } else if (k >= 124 && k <= 127) {
    s.Cand.Ops[n].Kind = okReg;
    s.Cand.Ops[n].Reg = (s.R.Byte() >> 4) & (s.C.Mode == 2 ? 15 : 7);
  } else if (k >= 128 && k <= 159) {
    int rmOp = (k >> 3) & 3;
    // Here the reg field belongs to the opcode, so it is compared as it stands and REX.R plays no
    // part.
    int reg = DecodeEffectiveAddress(s.C, s.Cand, s.R, rmOp);
    if (reg != (k & 7))
      return tcRefused;
  } else if (k >= 192 && k <= 195) {
    // Codes 192 to 196 are this decoder's own: processors ignore the reg
    // field of setcc and extrq and the mod field of the control, debug
    // and test register moves and run every such encoding, which a code
    // that matches one reg value or mod 3 would refuse.
    DecodeEffectiveAddress(s.C, s.Cand, s.R, k & 3);
  } else if (k == 196) {
    // Moves to and from control, debug and test registers: the mod field
    // is ignored, both fields name registers.
    int ops = *s.Code++;
    uint8_t modrm = s.R.Byte();
    // The program byte holds both operand numbers: 0x10 sends the reg field to operand 1 and the
    // rm field to operand 0.
    s.Cand.Ops[ops >> 4].Kind = okReg;
    s.Cand.Ops[ops >> 4].Reg = ((modrm >> 3) & 7) + (s.C.P.RexR ? 8 : 0);
    s.Cand.Ops[ops & 3].Kind = okReg;
    s.Cand.Ops[ops & 3].Reg = (modrm & 7) + (s.C.P.RexB ? 8 : 0);
  } else if (k >= 172 && k <= 175) {
    s.Cand.Ops[n].Kind = okImm;
    s.Cand.Ops[n].Value = SignExtend(s.R.Le(4), 32);
  } else if (k == 216) {
    int base = *s.Code++;
    int b = s.R.Byte();
    // Sixteen opcodes in a row share the template, one for each entry of kConditions.
    if (b < base || b > base + 15)
      return tcRefused;
    s.Cand.Cond = b - base;
  } else if (k >= 228 && k <= 231) {
    s.Cand.Ops[n].Kind = okReg;
    s.Cand.Ops[n].Reg = (s.R.Byte() >> 3) & 7;
  } else {
    return tcNotMine;
  }
  return tcFits;
}

// The codes that state conditions: VEX fields, sizes, prefixes that must be
// there or not, and the prefixes a template takes.
TCodeStep CheckConditionCode(TMatchState& s, int k, int n) {
  if ((k >= 176 && k <= 179) || k == 184) {
    // The first byte holds the XOP mark and the map, the second pp, L and W from the low bits up.
    // A second byte of 0x25 asks for pp 1, L 1 and W set.
    int mapByte = *s.Code++, wlpp = *s.Code++;
    bool xop = (mapByte & 0x80) != 0;
    if (!s.C.P.Vex || s.C.P.Xop != xop || s.C.P.Map != (mapByte & 0x1F) || s.C.P.PP != (wlpp & 3))
      return tcRefused;
    // L: 0, 1 or 2 for either; W: 0 for either, 1 for W0, 2 for W1
    int l = (wlpp >> 2) & 3, w = (wlpp >> 4) & 3;
    if (l != 2 && l != s.C.P.L)
      return tcRefused;
    if (w != 0 && w - 1 != (s.C.P.RexW ? 1 : 0))
      return tcRefused;
    if (k == 184) {
      // This form has no register in vvvv, so the field must be 0 once its inversion is undone.
      if (s.C.P.VVVV != 0)
        return tcRefused;
    } else {
      s.Cand.Ops[n].Kind = okReg;
      s.Cand.Ops[n].Reg = s.C.Mode == 2 ? s.C.P.VVVV : (s.C.P.VVVV & 7);
    }
    s.HadVex = true;
    s.Cand.OpTaken = true;  // VEX.W selects, it is no operand-size prefix
  } else if (k == 185 || k == 186 || k == 187) {
    s.Cand.Hle = k;
  } else if (k >= 200 && k <= 203) {
    // Code 202 stands for the mode's own address size, which means no prefix changed it.
    int want = k == 200 ? 16 : k == 201 ? 32 : k == 203 ? 64 : s.C.Bits;
    if (s.C.AddrSize != want)
      return tcRefused;
    s.Cand.AdTaken = true;
  } else if (k >= 204 && k <= 207) {
    bool bit = k == 204 ? s.C.P.RexB : k == 205 ? s.C.P.RexX : k == 206 ? s.C.P.RexR : s.C.P.RexW;
    if (bit)
      return tcRefused;
  } else if (k == 208 || k == 209) {
    if (s.C.OpSize != (k == 208 ? 16 : 32))
      return tcRefused;
    // Marks the size as part of the encoding, so Settle does not write an o16, o32 or o64 for it.
    s.Cand.OpTaken = true;
  } else if (k == 211) {
    if (s.C.Mode != 2 || s.C.OpSize == 16)
      return tcRefused;
    s.Cand.OpTaken = true;
  } else if (k == 212) {
    if (s.C.OpSize != 64)
      return tcRefused;
    s.Cand.OpTaken = true;
  } else if (k == 213) {
    // 8-bit registers already use the REX names whenever a REX prefix is there
  } else if (k == 217) {
    if (s.C.P.Rep)
      return tcRefused;
  } else if (k == 218 || k == 219) {
    if (s.C.P.Rep != (k == 218 ? 0xF2 : 0xF3))
      return tcRefused;
    s.Cand.RepTaken = true;
  } else if (k == 220) {
    // Without a lock prefix the template still fits; FinishMatch changes the register number only
    // when the prefix was there.
    if (s.C.P.Lock) {
      s.Cand.LockTaken = true;
      s.Cand.LockAsRexR = true;
    }
  } else if (k == 221) {
    s.Cand.Repe = true;
  } else if (k == 222 || k == 223 || k == 248 || k == 249) {
  } else if (k == 225) {
    if (!s.C.P.Wait)
      return tcRefused;
    s.Cand.WaitTaken = true;
  } else if (k == 240) {
    // Codes 240 to 243 treat 66, F2 and F3 as part of the opcode: none of them, 66 alone, F2
    // alone, F3 alone. Took66 and RepTaken record the use, so that the prefix is not printed as
    // well.
    if (s.C.P.OpSize || s.C.P.Rep)
      return tcRefused;
  } else if (k == 241) {
    if (!s.C.P.OpSize || s.C.P.Rep)
      return tcRefused;
    s.Cand.Took66 = true;
  } else if (k == 242 || k == 243) {
    if (s.C.P.OpSize || s.C.P.Rep != (k == 242 ? 0xF2 : 0xF3))
      return tcRefused;
    s.Cand.RepTaken = true;
  } else if (k == 244) {
    if (s.C.P.OpSize)
      return tcRefused;
  } else if (k == 245) {
    if (s.C.P.AddrSize)
      return tcRefused;
  } else if (k == 246) {
    if (!s.C.P.OpSize)
      return tcRefused;
    s.Cand.Took66 = true;
  } else if (k == 247) {
    if (!s.C.P.AddrSize)
      return tcRefused;
    s.Cand.AdTaken = true;
  } else if (k == 252 || k == 253) {
    // handled before the loop
  } else {
    // A code neither function knows refuses the template, since its number of argument bytes is
    // unknown and the program could not be followed further.
    return tcRefused;
  }
  return tcFits;
}

// The checks after the program: a VEX prefix only where the template had
// one, a vector index only with a SIB byte, LOCK standing for REX.R.
bool FinishMatch(const TContext& c, const TX86Template& t, TCandidate& cand, bool hadVex) {
  const TPrefixes& p = c.P;
  if (p.Vex != hadVex)
    return false;
  if (cand.Vsib) {
    // A vector index needs a SIB byte, which 16-bit addressing does not have.
    for (int i = 0; i < t.OperandCount; ++i)
      if (cand.Ops[i].Kind == okMem && (cand.Ops[i].AddrSize == 16 || cand.Ops[i].Index < 0))
        return false;
  }
  if (cand.LockAsRexR) {
    // The lock prefix stands for REX.R (control registers 8 to 15 in 32-bit code).
    for (int i = 0; i < t.OperandCount; ++i)
      if ((t.Operands[i] & otCReg) && cand.Ops[i].Kind == okReg)
        cand.Ops[i].Reg |= 8;
  }
  return true;
}

// Runs the template's byte code against the instruction bytes; returns the
// bytes consumed or 0 when the template does not fit.
int MatchTemplate(TContext& c, const TX86Template& t, TCandidate& cand) {
  if (c.Mode == 2 && (t.Flags & tfNoLong))
    return 0;
  if (c.Mode != 2 && (t.Flags & tfLongOnly))
    return 0;
  if (QuickRefuse(c, t.Code))
    return 0;
  // The caller passes the same candidate for one template after another, so it starts afresh here.
  // Settle relies on this to notice operands the program never filled.
  cand = TCandidate();
  cand.Tpl = &t;
  const int start = c.P.Count;
  TMatchState s{c, cand, TReader(c.Buf, start), t.Code};
  // A vector index must be known before the ModRM byte is decoded, so its
  // code leads the program.
  if (s.Code[0] == 252 || s.Code[0] == 253) {
    cand.Vsib = true;
    cand.VsibY = s.Code[0] == 253;
  }
  for (;;) {
    const int k = *s.Code++;
    if (k == 0)
      break;
    // The number is worked out before OpBase is cleared, and cleared before the step runs, because
    // the step may set it for the code that follows.
    const int n = (k & 3) + s.OpBase;
    s.OpBase = 0;
    TCodeStep step = ReadOperandCode(s, k, n);
    if (step == tcNotMine)
      step = CheckConditionCode(s, k, n);
    // Bytes past the window read as zero and could seem to fit, so the reader is asked after every
    // step.
    if (step == tcRefused || !s.R.Ok())
      return 0;
  }
  if (!FinishMatch(c, t, cand, s.HadVex))
    return 0;
  return s.R.Pos() - start;
}

// Fills the prefix slots the template left and checks the operands against
// the template's operand types; false refuses the candidate.
bool Settle(TContext& c, TCandidate& cand) {
  const TPrefixes& p = c.P;
  const TX86Template& t = *cand.Tpl;
  bool allRegs = true;
  for (int i = 0; i < t.OperandCount; ++i) {
    uint64_t type = t.Operands[i];
    TOperand& o = cand.Ops[i];
    // The constant 1 takes no bytes, so the program leaves its operand unfilled and
    // PrintInstruction writes it from the type alone.
    if ((type & otImm) && (type & otFixed)) {
      continue;  // the implicit 1
    }
    // A fixed register takes no bytes either. WhichRegister finds it from the type, so the 0
    // passed here has no effect.
    if ((type & otFixedAny) && (type & otReg)) {
      o.Kind = okReg;
      if (!WhichRegister(type, 0, p.Rex, c.Mode))
        return false;
      continue;
    }
    if (o.Kind == okReg) {
      if ((type & otMem) || !(type & (otReg | otRM)))
        return false;
      // Refuses register numbers the class does not have, such as control register 9 where its
      // table has no entry for it.
      if (!WhichRegister(type, o.Reg, p.Rex, c.Mode))
        return false;
    } else if (o.Kind == okMem) {
      if ((type & otReg) || !(type & otRM))
        return false;
      allRegs = false;
      // The segment is then printed inside the brackets; otherwise DisassembleCore writes it in
      // front of the instruction.
      if (o.Base >= 0 || o.Index >= 0 || o.Disp != dsNone)
        cand.SegUsed = true;
    } else if (o.Kind == okMoffs) {
      allRegs = false;
      cand.SegUsed = true;
    } else if (o.Kind == okImm || o.Kind == okRel) {
      allRegs = false;
    } else {
      return false;  // the byte code never filled this operand
    }
  }
  int slots = 0;
  // The count matters as much as the code: fewer filled slots means the template accounts for more
  // of the prefixes.
  auto fill = [&](int slot, int code) {
    cand.Slots[slot] = code;
    ++slots;
  };
  if (p.Wait && !cand.WaitTaken)
    fill(0, pnWait);
  if (p.Rep && !cand.RepTaken) {
    int name;
    // Code 185 gives xrelease for F3 alone. Code 186 accepts both prefixes, and code 187 does so
    // only together with lock. Otherwise the plain repeat names apply, with Repe choosing repe
    // over rep for F3.
    if (cand.Hle == 185 && p.Rep == 0xF3)
      name = pnXrelease;
    else if ((cand.Hle == 186 || (cand.Hle == 187 && p.Lock)))
      name = p.Rep == 0xF2 ? pnXacquire : pnXrelease;
    else if (p.Rep == 0xF3)
      name = cand.Repe ? pnRepe : pnRep;
    else
      name = pnRepne;
    fill(1, name);
  }
  if (p.Lock && !cand.LockTaken)
    fill(2, pnLock);
  // Slot 3 only counts: 1 is no prefix code, and PrintInstruction passes over it. As it counts for
  // every candidate it does not change their order, but Filled is then never 0 and the shortcuts
  // in DisassembleCore do not apply.
  if (p.Seg >= 0)
    fill(3, 1);
  // In 64-bit code the default operand size is 32. With a mandatory 66 and no REX.W, OpSize is 16
  // but opSize comes out as 32, so no o16 is written.
  int defOp = c.Bits == 16 ? 16 : 32;
  // A 66 taken as a mandatory prefix leaves only REX.W to change the size.
  int opSize = cand.Took66 ? (c.OpSize == 64 ? 64 : defOp) : c.OpSize;
  if (opSize != defOp && !cand.OpTaken)
    fill(4, opSize == 16 ? pnO16 : opSize == 32 ? pnO32 : pnO64);
  // A memory operand shows a changed address size inside its brackets, so the prefix is named only
  // where no such operand exists.
  if (c.AddrSize != c.Bits && !cand.AdTaken && allRegs)
    fill(5, c.AddrSize == 16 ? pnA16 : c.AddrSize == 32 ? pnA32 : pnA64);
  cand.Filled = slots;
  return true;
}

// --- output ------------------------------------------------------------------

class TLine {
 public:
  // Text beyond 255 characters is dropped, and the buffer is terminated after each call.
  void Add(const char* s) {
    while (*s && len_ < 255)
      buf_[len_++] = *s++;
    buf_[len_] = 0;
  }
  void Add(const std::string& s) { Add(s.c_str()); }
  const char* Str() const { return buf_; }

 private:
  char buf_[256] = {0};
  int len_ = 0;
};

// Gives at least eight digits after a dollar sign, so 16 is written as $00000010.
std::string Num(uint64_t v) { return FormatDisasmNumber(v, 0, 0); }

const char* SizeWord(uint64_t type) {
  switch (SizeBitsOf(type)) {
    case 8: return "byte ";
    case 16: return "word ";
    case 32: return "dword ";
    case 64: return "qword ";
    case 80: return "tword ";
    case 128: return "oword ";
    case 256: return "yword ";
    default: return "";
  }
}

const char* AddrWord(int size) { return size == 16 ? "word " : size == 32 ? "dword " : "qword "; }

// The relative target cut to the width of the instruction pointer in effect.
uint64_t Target(const TContext& c, uint64_t offset, int length, uint64_t disp) {
  // Branches count from the end of the instruction. In 16-bit code, offset 0xFFFE, length 2 and
  // displacement 5 give 0x10005, which is cut to 5.
  uint64_t v = offset + static_cast<uint64_t>(length) + disp;
  int width = c.Mode == 2 ? 64 : c.OpSize == 16 ? 16 : 32;
  if (width < 64)
    v &= (1ULL << width) - 1;
  return v;
}

const char* RegName(const TContext& c, uint64_t type, int number) {
  return kRegisterNames[WhichRegister(type, number, c.P.Rex, c.Mode)];
}

const char* GprName(const TContext& c, int size, int number) {
  // Builds an operand type as a template would have it, so that base and index registers go
  // through the same lookup as register operands.
  uint64_t t = otGPR | otReg | (size == 16 ? otS16 : size == 32 ? otS32 : otS64);
  return RegName(c, t, number);
}

void PrintMemory(const TContext& c, const TCandidate& cand, const TOperand& o, uint64_t type, TLine& out,
                 uint64_t offset, int length) {
  if (type & otShowSize) {
    if (type & otFar)
      out.Add("far ");
    else if (type & otNear)
      out.Add("near ");
    out.Add(SizeWord(type));
  }
  out.Add("[");
  // Written whenever the prefix is present, even if the registers in the brackets already show the
  // size.
  if (c.P.AddrSize)
    out.Add(AddrWord(o.AddrSize));
  if (o.Rip)
    out.Add("rel ");
  if (c.P.Seg >= 0) {
    out.Add(kSegNames[c.P.Seg]);
    out.Add(":");
  }
  if (o.Rip) {
    // Needs the length of the whole instruction, trailing immediates included: offset 0x1000,
    // length 7 and displacement 0x10 give 0x1017.
    uint64_t v = offset + static_cast<uint64_t>(length) + SignExtend(o.Value, 32);
    if (o.AddrSize == 32)
      v &= 0xFFFFFFFFULL;
    out.Add(Num(v));
    out.Add("]");
    return;
  }
  bool any = false;
  if (o.Base >= 0) {
    out.Add(GprName(c, o.AddrSize, o.Base));
    any = true;
  }
  if (o.Index >= 0) {
    if (any)
      out.Add("+");
    if (cand.Vsib)
      out.Add(RegName(c, cand.VsibY ? (otYMM | otReg) : (otXMM | otReg), o.Index));
    else
      out.Add(GprName(c, o.AddrSize, o.Index));
    if (o.Scale > 1) {
      // The scale is 2, 4 or 8 here, so one digit is enough.
      char s[4] = {'*', static_cast<char>('0' + o.Scale), 0, 0};
      out.Add(s);
    }
    any = true;
  }
  switch (o.Disp) {
    case dsNone:
      break;
    case ds8: {
      // A one-byte displacement comes only with mod 1, which always has a base register, so there
      // is something before the sign. The byte F8 prints as -$00000008.
      int8_t d = static_cast<int8_t>(o.Value);
      out.Add(d < 0 ? "-" : "+");
      out.Add(Num(d < 0 ? static_cast<uint64_t>(-d) : static_cast<uint64_t>(d)));
      break;
    }
    case ds16:
    case ds32: {
      int bits = o.Disp == ds16 ? 16 : 32;
      uint64_t v = o.Value & ((1ULL << bits) - 1);
      int64_t sv = static_cast<int64_t>(SignExtend(v, bits));
      // After a register the displacement is shown with its sign: 0xFFFFFFF8 becomes -$00000008.
      // Standing alone it is an address and is shown unsigned.
      if (any) {
        out.Add(sv < 0 ? "-" : "+");
        out.Add(Num(sv < 0 ? static_cast<uint64_t>(-sv) : v));
      } else if (bits == 32 && sv < 0 && o.AddrSize == 64) {
        // With 64-bit addressing the processor extends the sign, so the bare displacement
        // 0x80000000 is shown as the address 0xFFFFFFFF80000000.
        out.Add(Num(static_cast<uint64_t>(sv)));
      } else {
        out.Add(Num(v));
      }
      break;
    }
  }
  out.Add("]");
}

void PrintInstruction(const TContext& c, const TCandidate& cand, TLine& out, uint64_t offset, int length) {
  const TX86Template& t = *cand.Tpl;
  for (int s = 0; s < 6; ++s) {
    // The segment has no prefix name to print; it appears in the brackets or in front of the line.
    if (s == 3 || !cand.Slots[s])
      continue;
    out.Add(PrefixName(cand.Slots[s]));
    out.Add(" ");
  }
  out.Add(kMnemonics[t.Opcode]);
  // The last three entries of the mnemonic table take the condition as a suffix; for other
  // mnemonics Cond is not shown.
  if (cand.Cond >= 0 && t.Opcode >= kMnemonicCount - 3)
    out.Add(kConditions[cand.Cond]);
  bool colon = false;
  for (int i = 0; i < t.OperandCount; ++i) {
    uint64_t type = t.Operands[i];
    const TOperand& o = cand.Ops[i];
    // The mark for a colon sits on the operand before it, so colon is set in one round and used in
    // the next.
    out.Add(i == 0 ? " " : colon ? ":" : ",");
    colon = (type & otColon) != 0;
    if ((type & otImm) && (type & otFixed)) {
      out.Add("1");
    } else if (o.Kind == okReg) {
      if (type & otTo)
        out.Add("to ");
      out.Add(RegName(c, type, o.Reg));
    } else if (o.Kind == okImm) {
      if (type & otFar) out.Add("far ");
      else if (type & otNear) out.Add("near ");
      else if (type & otShort) out.Add("short ");
      else out.Add(SizeWord(type));
      if (o.SignedByte) {
        int64_t v = static_cast<int64_t>(o.Value);
        out.Add(v < 0 ? "-" : "+");
        out.Add(Num(static_cast<uint64_t>(v < 0 ? -v : v)));
      } else {
        out.Add(Num(o.Value));
      }
    } else if (o.Kind == okRel) {
      if (type & otNear) out.Add("near ");
      else if (type & otShort) out.Add("short ");
      // Printed as the absolute target, the same value DisassembleCore hands to AddSyncPoint.
      out.Add(Num(Target(c, offset, length, o.Value)));
    } else if (o.Kind == okMoffs) {
      out.Add("[");
      if (c.P.Seg >= 0) {
        out.Add(kSegNames[c.P.Seg]);
        out.Add(":");
      }
      if (c.P.AddrSize)
        out.Add(AddrWord(o.AddrSize));
      out.Add(Num(o.Value));
      out.Add("]");
    } else if (o.Kind == okMem) {
      PrintMemory(c, cand, o, type, out, offset, length);
    } else {
      char s[] = "<operand0>";
      s[8] = static_cast<char>('0' + i);
      out.Add(s);
    }
  }
}

// Prefix scan; returns false when the bytes cannot start an instruction.
bool ScanPrefixes(TContext& c) {
  TPrefixes& p = c.P;
  int pos = 0;
  for (;;) {
    // At most 14 prefix bytes are accepted, which leaves one for the opcode and keeps the
    // look-ahead of two bytes below well inside the window.
    if (pos >= kMaxLength)
      return false;
    uint8_t b = c.Buf[pos];
    switch (b) {
      case 0x26: case 0x2E: case 0x36: case 0x3E: case 0x64: case 0x65:
        // When segment prefixes are repeated the last one stays, and the same goes for F2 and F3.
        p.Seg = b == 0x26 ? 0 : b == 0x2E ? 1 : b == 0x36 ? 2 : b == 0x3E ? 3 : b == 0x64 ? 4 : 5;
        ++pos;
        continue;
      case 0x66:
        p.OpSize = true;
        ++pos;
        continue;
      case 0x67:
        p.AddrSize = true;
        ++pos;
        continue;
      case 0xF0:
        p.Lock = true;
        ++pos;
        continue;
      case 0xF2: case 0xF3:
        p.Rep = b;
        ++pos;
        continue;
      case 0x9B:
        p.Wait = true;
        ++pos;
        continue;
      default:
        break;
    }
    // REX has to stand directly before the opcode, so the scan ends with it. Outside 64-bit code
    // these bytes are ordinary opcodes.
    if (c.Mode == 2 && b >= 0x40 && b <= 0x4F) {
      p.Rex = true;
      p.RexW = b & 8;
      p.RexR = b & 4;
      p.RexX = b & 2;
      p.RexB = b & 1;
      ++pos;
      break;
    }
    uint8_t next = c.Buf[pos + 1];
    // Outside 64-bit code C4 and C5 are also les and lds, which need a memory operand. A next byte
    // from C0 up would mean a register there, and so marks a VEX prefix.
    bool vex = (b == 0xC4 || b == 0xC5) && (c.Mode == 2 || next >= 0xC0);
    // 8F is also a pop whose reg field is 0. XOP maps start at 8, so one of the bits 0x18 is set
    // in the byte that follows.
    bool xop = b == 0x8F && (next & 0x18) != 0 && (c.Mode == 2 || next >= 0xC0);
    if (vex || xop) {
      // A REX before a VEX or XOP prefix makes the instruction invalid.
      p.Vex = true;
      p.Xop = xop;
      uint8_t b2;
      if (b == 0xC5) {
        // The two-byte form implies map 1 and carries only R of the extension bits; X, B and W
        // stay false.
        p.Map = 1;
        p.RexR = !(next & 0x80);
        b2 = next;
        pos += 2;
      } else {
        p.Map = next & 0x1F;
        p.RexR = !(next & 0x80);
        p.RexX = !(next & 0x40);
        p.RexB = !(next & 0x20);
        b2 = c.Buf[pos + 2];
        p.RexW = b2 & 0x80;
        pos += 3;
      }
      if (c.Mode != 2)
        p.RexR = p.RexX = p.RexB = false;
      // For the prefix C5 F8 the inverted field 1111 becomes 0, and L and PP are 0 as well.
      p.VVVV = (~b2 >> 3) & 15;
      p.L = (b2 >> 2) & 1;
      p.PP = b2 & 3;
    }
    break;
  }
  // The position of the first opcode byte, from which both Lookup and the template programs start.
  p.Count = pos;
  int bits = c.Bits;
  c.OpSize = bits == 64 ? 32 : bits;
  // The order settles conflicts: 66 first gives 16 in 64-bit code, then REX.W overrides it with
  // 64. VEX is left out because its W bit only selects templates.
  if (p.OpSize)
    c.OpSize = bits == 16 ? 32 : 16;
  if (p.RexW && bits == 64 && !p.Vex)
    c.OpSize = 64;
  c.AddrSize = bits;
  if (p.AddrSize)
    c.AddrSize = bits == 32 ? 16 : 32;
  return true;
}

const TX86OpcodeEntry* Lookup(const TContext& c, int& count) {
  const TPrefixes& p = c.P;
  const TX86OpcodeEntry* table;
  if (p.Vex) {
    // Not every pair of map and pp has a table, and a missing one means no such instruction.
    table = (p.Xop ? kXopTables : kVexTables)[p.Map][p.PP];
    if (!table)
      return nullptr;
  } else {
    table = kRootTable;
  }
  int pos = p.Count;
  for (;;) {
    if (pos >= kWindow)
      return nullptr;
    const TX86OpcodeEntry& e = table[c.Buf[pos]];
    // A count of -1 marks a further table indexed by the next byte, as for opcodes of several
    // bytes. The position reached is not returned, since the template programs compare the opcode
    // bytes again.
    if (e.Count == -1) {
      table = static_cast<const TX86OpcodeEntry*>(e.Ptr);
      ++pos;
      continue;
    }
    count = e.Count;
    return &e;
  }
}

int32_t DisassembleCore(TContext& c, String& text, uint64_t offset, bool autoSync, uint32_t preference) {
  // Cleared first, so every return of 0 leaves an empty text.
  text.clear();
  if (!ScanPrefixes(c))
    return 0;
  int count = 0;
  const TX86OpcodeEntry* e = Lookup(c, count);
  if (!e || count <= 0)
    return 0;
  auto list = static_cast<const TX86Template* const*>(e->Ptr);
  TCandidate best, cand;
  bool found = false;
  uint32_t bestGood = 0;
  for (int i = 0; i < count; ++i) {
    // A template whose masked flags equal the preference scores 0, the best there is.
    uint32_t good = (list[i]->Flags & tfGoodnessMask) ^ preference;
    // With no prefix slot filled only a smaller goodness can win.
    if (found && best.Filled == 0 && good >= bestGood)
      continue;
    int len = MatchTemplate(c, *list[i], cand);
    if (!len || !Settle(c, cand))
      continue;
    cand.Length = len;
    // Fewer prefixes left over come first, then the lower score. Both comparisons are strict, so
    // on a tie the order of the list decides.
    if (!found || cand.Filled < best.Filled || (cand.Filled == best.Filled && good < bestGood)) {
      best = cand;
      bestGood = good;
      found = true;
      // Nothing later can be strictly better than no prefix slot and no
      // goodness, and on a tie the earlier template stays.
      if (best.Filled == 0 && bestGood == 0)
        break;
    }
  }
  if (c.Buf[0] == 0x9B && (!found || !best.WaitTaken)) {
    // A wait that the instruction does not take is an instruction of its own.
    text = L"wait";
    return 1;
  }
  if (!found)
    return 0;
  // Checked before anything is printed or recorded, so an instruction that is too long adds no
  // sync point.
  int length = c.P.Count + best.Length;
  if (length > kMaxLength)
    return 0;
  TLine line;
  if (c.P.Seg >= 0 && !best.SegUsed) {
    line.Add(kSegNames[c.P.Seg]);
    line.Add(" ");
  }
  PrintInstruction(c, best, line, offset, length);
  if (autoSync) {
    // Relative branch targets only; targets in registers, memory or immediates are not recorded.
    for (int i = 0; i < best.Tpl->OperandCount; ++i)
      if (best.Ops[i].Kind == okRel)
        AddSyncPoint(Target(c, offset, length, best.Ops[i].Value), 0);
  }
  // The text is plain ASCII; widen it unit by unit.
  for (const char* s = line.Str(); *s; ++s)
    text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*s)));
  return length;
}

// A binary heap ordered by address, smallest first. Starting at index 1 makes i / 2 the parent of
// entry i.
struct TSyncHeap {
  std::mutex Lock;
  std::vector<std::pair<uint64_t, uint32_t>> Items{1};  // index 0 unused
};

TSyncHeap& SyncHeap() {
  // Built on first use, which C++ makes safe between threads; the mutex inside guards every later
  // access.
  static TSyncHeap heap;
  return heap;
}

}  // namespace

int32_t DisassembleInstruction(const uint8_t* Data, int32_t Size, String& Text, uint8_t Mode, int64_t Offset,
                               bool AutoSync, uint8_t Vendor) {
  if (Mode > 2)
    throw EAssertionFailed(L"DisassembleInstruction: mode out of range");
  if (Vendor > 3)
    throw EAssertionFailed(L"DisassembleInstruction: vendor out of range");
  // Indexed by Vendor; the value changes only how templates are ranked, not which ones fit.
  static const uint32_t preferences[4] = {0, 0x20008000, 0x10008000, 0x8000};
  TContext c;
  // Bytes behind Size read as zero, so a cut-off instruction is decoded as if zeros followed, and
  // the length returned can be greater than Size. With Data null or Size not positive, the window
  // is all zeros and is still decoded.
  std::memset(c.Buf, 0, sizeof c.Buf);
  if (Data && Size > 0)
    std::memcpy(c.Buf, Data, Size < kWindow ? static_cast<size_t>(Size) : kWindow);
  c.Mode = Mode;
  c.Bits = Mode == 0 ? 16 : Mode == 1 ? 32 : 64;
  return DisassembleCore(c, Text, static_cast<uint64_t>(Offset), AutoSync, preferences[Vendor]);
}

std::string FormatDisasmNumber(uint64_t Value, int Digits, int Style) {
  // Digits is a minimum: style 0 raises it to 8, and more than 16 are never asked for, so the
  // value always fits the buffer.
  if (Digits < 8 && Style == 0)
    Digits = 8;
  char digits[24];
  std::snprintf(digits, sizeof digits, "%0*llX", Digits > 16 ? 16 : Digits, static_cast<unsigned long long>(Value));
  std::string d = digits;
  char field[32] = {0};
  std::string s;
  switch (Style) {
    case 1: s = "0x" + d; break;
    // A leading 0 keeps a number that starts with a letter from looking like a name: 0xA0 with
    // Digits 0 becomes 0A0h.
    case 2: s = (d[0] >= 'A' ? "0" : "") + d + "h"; break;
    default: s = "$" + d; break;
  }
  // Copies at most 31 characters into a zeroed field of 32, so the end mark is always there.
  std::strncpy(field, s.c_str(), 31);
  return field;
}

void AddSyncPoint(uint64_t Address, uint32_t Length) {
  TSyncHeap& h = SyncHeap();
  std::lock_guard<std::mutex> guard(h.Lock);
  auto& a = h.Items;
  // Equal addresses are not merged; each call adds an entry.
  a.emplace_back(Address, Length);
  // Moves the new entry up while its parent is larger: from index 5 to 2, then to 1. The test i >
  // 1 keeps the unused entry 0 out of the comparison.
  for (size_t i = a.size() - 1; i > 1 && a[i / 2].first > a[i].first; i /= 2)
    std::swap(a[i / 2], a[i]);
}

size_t SyncPointCount() {
  TSyncHeap& h = SyncHeap();
  std::lock_guard<std::mutex> guard(h.Lock);
  return h.Items.size() - 1;
}

uint64_t FirstSyncPoint() {
  TSyncHeap& h = SyncHeap();
  std::lock_guard<std::mutex> guard(h.Lock);
  // 0 stands for an empty heap but is also a possible address; SyncPointCount tells the two apart.
  return h.Items.size() > 1 ? h.Items[1].first : 0;
}

const char* PrefixName(int Code) {
  // Codes 165 to 182 have names; others give null, which TLine::Add cannot take.
  if (Code < pnA16 || Code > pnXrelease)
    return nullptr;
  return kPrefixNames[Code - pnA16];
}

int X86TemplateCount() { return kTemplateCount; }
// The index is not checked; it has to be from 0 to X86TemplateCount() - 1.
const TX86Template& X86TemplateAt(int Index) { return kTemplates[Index]; }
int X86MnemonicCount() { return kMnemonicCount; }
// Entry 0 stands for no register and is left out, so valid indexes run from 1 to this count
// inclusive.
int X86RegisterCount() { return static_cast<int>(sizeof kRegisterNames / sizeof kRegisterNames[0]) - 1; }
const TX86OpcodeEntry* X86RootTable() { return kRootTable; }
const TX86OpcodeEntry* X86VexTable(bool Xop, int Map, int PP) {
  // Keeps the indexes inside the 32 maps and 4 prefixes. A pair in range can still give null, as
  // Lookup expects.
  if (Map < 0 || Map > 31 || PP < 0 || PP > 3)
    return nullptr;
  return (Xop ? kXopTables : kVexTables)[Map][PP];
}
const char* X86MnemonicName(int Index) {
  return Index >= 0 && Index < kMnemonicCount ? kMnemonics[Index] : nullptr;
}
const char* X86RegisterName(int Index) {
  // Index 0, the answer of WhichRegister for no register, gives null here.
  return Index > 0 && Index <= X86RegisterCount() ? kRegisterNames[Index] : nullptr;
}
const char* X86ConditionName(int Code) { return Code >= 0 && Code < 16 ? kConditions[Code] : nullptr; }
