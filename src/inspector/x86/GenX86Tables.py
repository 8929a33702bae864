#!/usr/bin/env python3
"""Turns the instruction template source (X86Templates.txt) into the C++
tables of the disassembler: templates with operand-type words, byte-code
programs and flag words, the opcode tables, and the name tables.

Usage: GenX86Tables.py <template source> <output .inc>
The format of the source is described at the top of X86Templates.txt.
"""
import re
import sys

# --- operand-type words ------------------------------------------------------
REG, IMM, RM, MEM = 0x1, 0x2, 0x4, 0x8
TO, COLON = 0x10, 0x20
GPR, MMX, FPU, SREG, XMMC, YMMC = 0x100, 0x200, 0x400, 0x800, 0x1000, 0x2000
CREG, DREG, TREG = 0x4000, 0x8000, 0x10000
FIXED = 0x40000          # register 0 as a fixed operand; with IMM the constant 1; with RM|MEM a moffs
# Any other fixed register: FIX_SUB with its number in bits 19 to 21 (cl 1, dl 2,
# segment registers 1-5).
FIX_C, FIX_D, FIX_SUB = 0x80000, 0x100000, 0x400000
FIX_SHIFT = 19
SHOWSIZE = 0x4000000     # the size word is printed for a memory operand
S8, S16, S32, S64 = 0x100000000, 0x200000000, 0x400000000, 0x800000000
S80, S128, S256 = 0x1000000000, 0x2000000000, 0x4000000000
FAR, NEAR, SHORT = 0x10000000000, 0x20000000000, 0x40000000000
SIZES = {8: S8, 16: S16, 32: S32, 64: S64, 80: S80, 128: S128, 256: S256}
SIZE_MASK = S8 | S16 | S32 | S64 | S80 | S128 | S256

# Operand vocabulary: name -> (type word, role). Roles: 'reg' (ModRM reg field
# or an opcode register), 'rm' (ModRM r/m, register or memory), 'mem', 'rmreg'
# (ModRM r/m, register only), 'imm', 'rel', 'fixed', 'moffs', 'vvvv', 'is4'.
def _gpr(size):
    return GPR | RM | REG | SIZES[size]

OPERANDS = {}
for s in (8, 16, 32, 64):
    OPERANDS['r%d' % s] = (_gpr(s), 'reg')
    OPERANDS['rm%d' % s] = (GPR | RM | SIZES[s], 'rm')
    OPERANDS['rr%d' % s] = (_gpr(s), 'rmreg')
    OPERANDS['h%d' % s] = (_gpr(s), 'vvvv')
    OPERANDS['moffs%d' % s] = (RM | MEM | FIXED | SIZES[s], 'moffs')
for s in (8, 16, 32, 64, 80, 128, 256):
    OPERANDS['m%d' % s] = (RM | MEM | SIZES[s], 'mem')
OPERANDS['m'] = (RM | MEM, 'mem')
# register form 32-bit, memory form smaller (pextrb, pinsrw, ...)
R32ALT = 0x8000000
OPERANDS['r32/m8'] = (GPR | RM | S8 | R32ALT, 'rm')
OPERANDS['r32/m16'] = (GPR | RM | S16 | R32ALT, 'rm')
OPERANDS['mfar'] = (RM | MEM | FAR, 'mem')
OPERANDS['mfar80'] = (RM | MEM | FAR | S80, 'mem')   # the 64-bit far pointer of REX.W
OPERANDS['rmnear16'] = (GPR | RM | S16 | NEAR, 'rm')
OPERANDS['rmnear32'] = (GPR | RM | S32 | NEAR, 'rm')
OPERANDS['rmnear64'] = (GPR | RM | S64 | NEAR, 'rm')
FIXREGS = {
    'al': GPR | REG | RM | S8 | FIXED, 'ax': GPR | REG | RM | S16 | FIXED,
    'eax': GPR | REG | RM | S32 | FIXED, 'rax': GPR | REG | RM | S64 | FIXED,
    'cl': GPR | REG | RM | S8 | FIX_C | FIX_SUB, 'cx': GPR | REG | RM | S16 | FIX_C | FIX_SUB,
    'ecx': GPR | REG | RM | S32 | FIX_C | FIX_SUB, 'rcx': GPR | REG | RM | S64 | FIX_C | FIX_SUB,
    'dl': GPR | REG | RM | S8 | FIX_D | FIX_SUB, 'dx': GPR | REG | RM | S16 | FIX_D | FIX_SUB,
    'edx': GPR | REG | RM | S32 | FIX_D | FIX_SUB, 'rdx': GPR | REG | RM | S64 | FIX_D | FIX_SUB,
    'st0': FPU | REG | FIXED, 'xmm0': XMMC | REG | RM | FIXED, 'ymm0': YMMC | REG | RM | FIXED,
}
for n, r in enumerate(['es', 'cs', 'ss', 'ds', 'fs', 'gs']):
    FIXREGS[r] = SREG | REG | ((n << FIX_SHIFT) | FIX_SUB if n else FIXED)
for k, v in FIXREGS.items():
    OPERANDS[k] = (v, 'fixed')
OPERANDS['tost'] = (FPU | REG | TO, 'reg')   # "to st(i)" of the x87 forms
OPERANDS['st'] = (FPU | REG, 'reg')
OPERANDS['sreg'] = (SREG | REG, 'reg')
OPERANDS['cr'] = (CREG | REG, 'reg')
OPERANDS['dr'] = (DREG | REG, 'reg')
OPERANDS['tr'] = (TREG | REG, 'reg')
OPERANDS['mm'] = (MMX | REG | RM | S64, 'reg')
OPERANDS['mmr'] = (MMX | REG | RM | S64, 'rmreg')
for s in (8, 16, 32, 64):
    OPERANDS['mm/m%d' % s] = (MMX | RM | SIZES[s], 'rm')
    OPERANDS['x/m%d' % s] = (XMMC | RM | SIZES[s], 'rm')
OPERANDS['x'] = (XMMC | REG | RM | S128, 'reg')
OPERANDS['xr'] = (XMMC | REG | RM | S128, 'rmreg')
OPERANDS['x/m128'] = (XMMC | RM | S128, 'rm')
OPERANDS['hx'] = (XMMC | REG | RM | S128, 'vvvv')
OPERANDS['lx'] = (XMMC | REG | RM | S128, 'is4')
OPERANDS['y'] = (YMMC | REG | RM | S256, 'reg')
OPERANDS['yr'] = (YMMC | REG | RM | S256, 'rmreg')
OPERANDS['y/m256'] = (YMMC | RM | S256, 'rm')
OPERANDS['hy'] = (YMMC | REG | RM | S256, 'vvvv')
OPERANDS['ly'] = (YMMC | REG | RM | S256, 'is4')
OPERANDS['imm8'] = (IMM | S8, 'imm')
OPERANDS['imm16'] = (IMM | S16, 'imm')
OPERANDS['imm32'] = (IMM | S32, 'imm')
OPERANDS['imm64'] = (IMM | S64, 'imm')
OPERANDS['imm'] = (IMM, 'imm')
OPERANDS['sb'] = (IMM | S8, 'imm')           # sign-extended byte: "byte -$..."
OPERANDS['imm16:'] = (IMM | COLON, 'imm')    # segment part of a far pointer
OPERANDS['one'] = (IMM | FIXED, 'one')
OPERANDS['short'] = (IMM | SHORT, 'rel')
OPERANDS['near'] = (IMM | NEAR, 'rel')
OPERANDS['rel'] = (IMM, 'rel')
OPERANDS['rel16'] = (IMM | S16, 'rel')
OPERANDS['rel32'] = (IMM | S32, 'rel')
OPERANDS['rel64'] = (IMM | S64, 'rel')

# Vector forms expanded by length: "v" is x or y by L.
VEC = {
    'v': ('x', 'y'), 'vr': ('xr', 'yr'), 'hv': ('hx', 'hy'), 'lv': ('lx', 'ly'),
    'v/m': ('x/m128', 'y/m256'), 'vm': ('m128', 'm256'),
    'vh/m': ('x/m64', 'x/m128'),     # half width source (conversions, unpacks)
    'vq/m': ('x/m32', 'x/m64'),      # quarter width source
    'vhr': ('x', 'x'), 'vx': ('x', 'x'), 'vx/m': ('x/m128', 'x/m128'), 'hvx': ('hx', 'hx'),
}

# --- flag words ---------------------------------------------------------------
# Processor levels (bits 24 to 27). Extensions that no processor generation
# introduced as a whole (SSSE3, SSE4.1, SSE4.2 apart from popcnt) carry none;
# VMX came with the Pentium 4 and carries its level.
LEVELS = {'8086': 0, 'ssse3': 0, 'sse41': 0, 'sse42': 0, '186': 1, '286': 2, '386': 3,
          '486': 4, '586': 5, '686': 6, 'sse': 7, 'sse2': 8, 'sse3': 9, 'x64': 10,
          'vmx': 8, 'nhm': 11, 'aes': 12, 'avx': 13, 'avx2': 14, 'ia64': 15}
FLAGS = {'lock': 0x400, 'nolong': 0x800, 'long': 0x1000, 'hle': 0x2000,
         'cyrix': 0x10000000, 'amd': 0x20000000}

# --- byte codes ---------------------------------------------------------------
SIMPLE = {
    'a16': 200, 'a32': 201, 'adf': 202, 'a64': 203,
    'nrb': 204, 'nrx': 205, 'nrr': 206, 'nrw': 207,
    'o16': 208, 'o32': 209, 'o64d': 211, 'o64': 212, 'rex8': 213,
    'norep': 217, 'f2': 218, 'f3': 219, 'lockrexr': 220, 'repe': 221,
    'wait': 225, 'np': 240, 'p66': 241, 'pf2': 242, 'pf3': 243,
    'no66': 244, 'n67': 245, 't66': 246, 't67': 247,
    'vsibx': 252, 'vsiby': 253, 'xrel': 185, 'hle': 186, 'hlel': 187,
}
IMMS = {'ibs': 12, 'ib': 16, 'iw': 24, 'iwd': 28, 'id': 32, 'moffs': 36,
        'iq': 44, 'ids': 172}
RELS = {'rb': 40, 'rw': 48, 'rwd': 52, 'rd': 56}
MAPS = {'0F': 1, '0F38': 2, '0F3A': 3, 'M8': 8, 'M9': 9, 'MA': 10}
PPS = {'np': 0, '66': 1, 'F3': 2, 'F2': 3}

SUBTABLE_PATHS = {(0x0F,), (0x0F, 0x38), (0x0F, 0x3A), (0x0F, 0xA6), (0x0F, 0xA7)}


class Error(Exception):
    pass


class Template:
    def __init__(self, mnem, operands, code, flags, line):
        self.mnem, self.operands, self.code, self.flags, self.line = mnem, operands, code, flags, line
        self.keys = []     # (table kind, map/pp, path bytes tuple, first byte range)


def parse_operands(text):
    if text == '-':
        return []
    return [o.strip() for o in text.split(',')]


def operand_words(names):
    words, roles = [], []
    for n in names:
        if n not in OPERANDS:
            raise Error('unknown operand "%s"' % n)
        w, role = OPERANDS[n]
        words.append(w)
        roles.append(role)
    # A memory operand shows its size word unless a register operand of the
    # same width already tells it (the reader's rule of the template source).
    reg_sizes = set()
    for w, r in zip(words, roles):
        if r in ('reg', 'fixed', 'rmreg', 'vvvv', 'is4') and (w & (GPR | MMX | XMMC | YMMC)):
            reg_sizes.add(w & SIZE_MASK)
        if r in ('reg', 'fixed') and (w & SREG):
            reg_sizes.add(S16)  # segment registers are 16 bits wide
    for i, (w, r) in enumerate(zip(words, roles)):
        if r in ('rm', 'mem') and (w & SIZE_MASK) and (w & SIZE_MASK) not in reg_sizes:
            words[i] = w | SHOWSIZE
        if r in ('rm', 'mem') and (w & (FAR | NEAR)):
            words[i] = w | SHOWSIZE
    return words, roles


def encode(tpl_text, names, roles, line):
    """Encoding tokens -> byte-code list, plus lookup keys."""
    tokens = tpl_text.split()
    code = []
    literal = []
    path = []          # literal opcode bytes in order, used for table placement
    first_range = None  # (base, count) when the first opcode byte is a range
    vex = None
    used = set()
    code_markers = set()

    def flush():
        while literal:
            chunk = literal[:4]
            del literal[:4]
            code.append(len(chunk))
            code.extend(chunk)

    def find(role_set, explicit=None):
        if explicit is not None:
            used.add(explicit)
            return explicit
        for i, r in enumerate(roles):
            if i not in used and r in role_set:
                used.add(i)
                return i
        raise Error('no operand for token in line %d' % line)

    def opnd(c, n):
        if n >= 4:
            code.append(5)
            return c + (n - 4)
        return c + n

    for tok in tokens:
        m = re.fullmatch(r'([0-9A-F]{2})\+(r|cc)', tok)
        if re.fullmatch(r'[0-9A-F]{2}', tok):
            b = int(tok, 16)
            if first_range is None:
                path.append(b)
            literal.append(b)
            continue
        flush()
        if m:
            b = int(m.group(1), 16)
            if m.group(2) == 'r':
                n = find({'reg'})
                code.append(opnd(8, n))
                code.append(b)
                if first_range is None:
                    first_range = (b, 8)
            else:
                code.extend([216, b])
                if first_range is None:
                    first_range = (b, 16)
        elif tok in ('vsibx', 'vsiby'):
            code_markers.add(SIMPLE[tok])
        elif tok in SIMPLE:
            code.append(SIMPLE[tok])
        elif tok.split(':')[0] in IMMS:
            t, _, ex = tok.partition(':')
            n = find({'imm'}, int(ex) if ex else None) if t != 'moffs' else find({'moffs'})
            code.append(opnd(IMMS[t], n))
        elif tok in RELS:
            code.append(opnd(RELS[tok], find({'rel'})))
        elif tok.startswith('/r') and tok != '/rx':
            m2 = re.fullmatch(r'/r(?:(\d)\.(\d))?', tok)
            if m2.group(1):
                reg, rm = int(m2.group(1)), int(m2.group(2))
                used.update((reg, rm))
            else:
                reg = find({'reg'})
                try:
                    rm = find({'rm', 'mem'})
                except Error:
                    rm = find({'rmreg', 'reg'})
            if reg > 3 or rm > 3:
                raise Error('ModRM operand beyond the fourth in line %d' % line)
            code.append(64 + (rm << 3) + reg)
        elif tok == '/x':
            # ModRM whose reg field the processor ignores
            try:
                rm = find({'rm', 'mem'})
            except Error:
                rm = find({'rmreg', 'reg'})
            code.append(192 + rm)
        elif tok == '/rx':
            # ModRM whose mod field the processor ignores: both fields are registers
            reg = find({'reg'})
            rm = find({'rmreg'})
            code.extend([196, (reg << 4) | rm])
        elif re.fullmatch(r'/[0-7](?:\.\d)?', tok):
            digit = int(tok[1])
            if len(tok) > 2:
                rm = find(set(), int(tok[3]))
            else:
                try:
                    rm = find({'rm', 'mem'})
                except Error:
                    rm = find({'rmreg', 'reg'})
            code.append(128 + (rm << 3) + digit)
        elif tok == 'is4':
            code.append(opnd(124, find({'is4'})))
        elif tok == 'is4i':
            # register in bits 7-4 and a 4-bit immediate in bits 3-0
            find({'is4'})
            find({'imm'})
            code.append(122)
        elif tok.startswith('is4='):
            # register in bits 7-4, bits 3-0 fixed
            find({'is4'})
            code.extend([123, int(tok[4:], 16)])
        elif tok.startswith('vex.') or tok.startswith('xop.'):
            parts = tok.split('.')
            if len(parts) != 6:
                raise Error('bad VEX token "%s" in line %d' % (tok, line))
            kind, nds, L, pp, mp, W = parts
            b1 = MAPS[mp] | (0x80 if kind == 'xop' else 0)
            # L: 0, 1 or 2 for either; W: 0 for either, 1 for W0, 2 for W1
            lv = {'L0': 0, 'L1': 1, 'LIG': 2}[L]
            wv = {'WIG': 0, 'W0': 1, 'W1': 2}[W]
            b2 = (wv << 4) | (lv << 2) | PPS[pp]
            if nds == 'nds':
                n = find({'vvvv'})
                code.append(opnd(176, n))
            elif nds == 'sh':
                # the shorthand: the destination is also the vvvv source
                code.append(176)
            else:
                code.append(184)
            code.extend([b1, b2])
            vex = (kind, MAPS[mp], PPS[pp])
        else:
            raise Error('unknown token "%s" in line %d' % (tok, line))
    flush()
    for i, r in enumerate(roles):
        if i not in used and r not in ('fixed', 'one'):
            raise Error('operand %d not encoded in line %d' % (i, line))
    # The vector-index marker leads the program: the decoder must know it
    # before the ModRM byte is read.
    for v in (252, 253):
        if v in code_markers:
            code.insert(0, v)
    code.append(0)
    return code, path, first_range, vex


def expand_each(lines):
    """"@each a/1 b/2" applies the following block (up to "@end") to each
    item: $0, $1 ... are the item's "/" fields and {expr} is evaluated with
    them as integers (hexadecimal two digits)."""
    out = []
    i = 0
    while i < len(lines):
        no, text = lines[i]
        if text.startswith('@each'):
            items = [it.split('/') for it in text.split()[1:]]
            j = i + 1
            block = []
            while not lines[j][1].startswith('@end'):
                block.append(lines[j])
                j += 1
            for it in items:
                for bno, btext in block:
                    t = btext
                    for k, v in enumerate(it):
                        t = t.replace('$%d' % k, v)
                    t = re.sub(r'\{([^}]*)\}', lambda m: '%02X' % (eval(m.group(1), {}) & 0xFF), t)
                    out.append((bno, t))
            i = j + 1
        else:
            out.append((no, text))
            i += 1
    return out


def widen(name):
    """The 256-bit counterpart of an operand of a 128-bit form."""
    fixed = {'x': 'y', 'xr': 'yr', 'x/m128': 'y/m256', 'm128': 'm256', 'hx': 'hy', 'lx': 'ly'}
    if name in fixed:
        return fixed[name]
    m = re.fullmatch(r'x/m(\d+)', name)
    if m:
        return 'x/m%d' % (int(m.group(1)) * 2)
    return name


def vex_from_legacy(mnem, ops, enc, flags):
    """A legacy SSE line whose flags hold "V=<nds|->/<L*|L0|LIG>[/W0|W1]" also
    gives its VEX form: the mnemonic with a "v" in front, the vvvv register
    after the first operand for nds, the mandatory prefix and escape bytes
    turned into the VEX pp and map, and both lengths for L*."""
    spec = [f.strip() for f in flags.split(',') if f.strip().startswith('V=')]
    if not spec:
        return []
    parts = spec[0][2:].split('/')
    nds, length = parts[0], parts[1]
    w = parts[2] if len(parts) > 2 else 'WIG'
    # W0i: W0, but outside 64-bit code the processor ignores W
    w_ignored_outside_long = w == 'W0i'
    if w_ignored_outside_long:
        w = 'W0'
    toks = enc.split()
    pp = 'np'
    out = []
    i = 0
    while i < len(toks):
        t = toks[i]
        if t in ('np', 'p66', 'pf3', 'pf2'):
            pp = {'np': 'np', 'p66': '66', 'pf3': 'F3', 'pf2': 'F2'}[t]
        elif t == 'o64':
            w = 'W1'
        elif t == 'o32':
            pass
        else:
            out.append(t)
        i += 1
    if out[0] != '0F':
        raise Error('VEX form of a line without 0F escape: %s' % mnem)
    mp = '0F'
    out = out[1:]
    if out[0] in ('38', '3A'):
        mp = '0F' + out[0]
        out = out[1:]
    names = parse_operands(ops)
    res = []
    lengths = ['L0', 'L1'] if length == 'L*' else [length]
    for L in lengths:
        nn = list(names)
        if nds == 'nds':
            nn.insert(1, 'hx')
        if L == 'L1':
            nn = [widen(n) for n in nn]
        vtok = 'vex.%s.%s.%s.%s.%s' % ('nds' if nds == 'nds' else 'nvvvv', L, pp, mp, w)
        # the 256-bit integer forms came with AVX2
        lvl = 'avx2' if L == 'L1' and (mnem.startswith('p') or mnem in ('mpsadbw', 'movntdqa')) and mnem != 'ptest' else 'avx'
        rest = [f.strip() for f in flags.split(',') if f.strip() in ('long', 'nolong')]
        res.append(('v' + mnem, ','.join(nn) if nn else '-', ' '.join([vtok] + out), ','.join([lvl] + rest)))
        if w_ignored_outside_long:
            res.append(('v' + mnem, ','.join(nn) if nn else '-', ' '.join([vtok.replace('.W0', '.W1')] + out),
                        ','.join([lvl, 'nolong'])))
    return res


def expand_vector(mnem, ops, enc, flags):
    """Lines whose VEX token says L* are written once for both lengths."""
    if '.L*.' not in enc:
        return [(mnem, ops, enc, flags)]
    res = []
    for L in (0, 1):
        names = []
        for o in parse_operands(ops):
            names.append(VEC[o][L] if o in VEC else o)
        e = enc.replace('.L*.', '.L%d.' % L)
        e = e.replace('vsib*', 'vsibx' if L == 0 else 'vsiby')
        res.append((mnem, ','.join(names) if names else '-', e, flags))
    return res


def shorthand(mnem, ops, enc, flags):
    """The assembler's shorthand of a vector form whose destination is also
    its first source: "vaddps xmm1,xmm2" for "vaddps xmm1,xmm1,xmm2", and
    "vpsllw xmm1,3" for "vpsllw xmm1,xmm1,3". Every three-operand VEX form has
    one; a four-register or XOP form only where its line asks ("sh").
    It decodes the same bytes as its full form, which the generator lists
    first, so a listing always shows the full form."""
    fl = [f.strip() for f in flags.split(',')]
    kind = enc.split('.', 2)[:2]
    if kind not in (['vex', 'nds'], ['xop', 'nds']) or 'nosh' in fl:
        return []
    names = parse_operands(ops)
    four = any(t.startswith('is4') for t in enc.split())
    if (kind[0] == 'xop' or four) and 'sh' not in fl:
        return []
    if len(names) >= 3 and (names[0], names[1]) in (('x', 'hx'), ('y', 'hy')):
        short = [names[0]] + names[2:]
    elif len(names) == 3 and (names[0], names[1]) in (('hx', 'xr'), ('hy', 'yr')):
        short = names[1:]
    else:
        return []
    return [(mnem, ','.join(short), enc.replace(kind[0] + '.nds.', kind[0] + '.sh.', 1), flags)]


def split_rm(mnem, ops, enc, flags):
    """A line flagged "mr" stands for two templates, as an assembler tells
    them apart: the memory form and the register form of its first r/m
    operand (general-purpose or XMM)."""
    if 'mr' not in [f.strip() for f in flags.split(',')]:
        return [(mnem, ops, enc, flags)]
    names = parse_operands(ops)
    for i, n in enumerate(names):
        m = re.fullmatch(r'(rm|x/m)(8|16|32|64|128)', n)
        if m:
            mem = names[:i] + ['m' + m.group(2)] + names[i + 1:]
            reg = names[:i] + ['rr' + m.group(2) if m.group(1) == 'rm' else 'xr'] + names[i + 1:]
            return [(mnem, ','.join(mem), enc, flags), (mnem, ','.join(reg), enc, flags)]
    raise Error('"mr" on a line without an r/m operand: %s %s' % (mnem, ops))


def load(path):
    raw = []
    with open(path, encoding='utf-8') as f:
        for no, text in enumerate(f, 1):
            text = text.split('#', 1)[0].strip()
            if text:
                raw.append((no, text))
    templates = []
    for no, text in expand_each(raw):
        m = re.fullmatch(r'(\S+)\s+(\S+)\s*\|\s*(.*?)\s*\|\s*(.*)', text)
        if not m:
            raise Error('line %d: expected "mnemonic operands | encoding | flags"' % no)
        mnem, ops, enc, flags = m.groups()
        forms = []
        for form in expand_vector(mnem, ops, enc, flags) + vex_from_legacy(mnem, ops, enc, flags):
            for f in split_rm(*form):
                forms.append(f)
                forms.extend(shorthand(*f))
        for mn, op, en, fl in forms:
            names = parse_operands(op)
            words, roles = operand_words(names)
            pseudo = en == '-'
            if pseudo:
                # assembler directives: in the template array, in no opcode table
                code, path_b, rng, vex = [0], [], None, None
            else:
                code, path_b, rng, vex = encode(en, names, roles, no)
            fw = 0
            # Operand-size hint: an immediate without a size of its own takes
            # the size of the general register it goes with.
            if 'imm' in names and words and (words[0] & GPR) and (words[0] & SIZE_MASK):
                fw |= 0x1
            for fl_tok in fl.split(','):
                fl_tok = fl_tok.strip()
                if not fl_tok:
                    continue
                if fl_tok.startswith('V=') or fl_tok in ('nosh', 'sh', 'mr'):
                    continue
                if fl_tok in LEVELS:
                    fw |= LEVELS[fl_tok] << 24
                elif fl_tok in FLAGS:
                    fw |= FLAGS[fl_tok]
                else:
                    raise Error('line %d: unknown flag "%s"' % (no, fl_tok))
            t = Template(mn, words, code, fw, no)
            t.path, t.range, t.vex, t.pseudo = path_b, rng, vex, pseudo
            templates.append(t)
    return templates


def build_tables(templates):
    """Places every template in the opcode tree; returns the tables as dicts
    from (kind, key) to {byte: [template index] or ('sub', table key)}."""
    tables = {('root',): {}}
    vex_roots = {}

    def table(key):
        return tables.setdefault(key, {})

    for idx, t in enumerate(templates):
        if t.pseudo:
            continue
        path, rng = list(t.path), t.range
        if t.vex:
            kind, mp, pp = t.vex
            key = (kind, mp, pp)
            vex_roots[key] = True
            tkey = key
            prefix = ()
        else:
            tkey = ('root',)
            prefix = ()
        # Walk down through the fixed subtables.
        while True:
            if path and (prefix + (path[0],)) in SUBTABLE_PATHS and not t.vex:
                prefix = prefix + (path[0],)
                table(tkey)[path[0]] = ('sub', ('sub',) + prefix)
                tkey = ('sub',) + prefix
                path = path[1:]
                continue
            break
        if path:
            entries = [path[0]]
        elif rng:
            entries = list(range(rng[0], rng[0] + rng[1]))
        else:
            raise Error('line %d: template without an opcode byte' % t.line)
        for e in entries:
            slot = table(tkey).setdefault(e, [])
            if isinstance(slot, tuple):
                raise Error('line %d: opcode %02X both a table and a list' % (t.line, e))
            slot.append(idx)
    return tables, vex_roots


def c_string(s):
    return '"' + s + '"'


def generate(templates, out):
    mnems = sorted({t.mnem for t in templates if t.mnem not in ('cmov', 'j', 'set')})
    mnems += ['cmov', 'j', 'set']
    mindex = {m: i for i, m in enumerate(mnems)}

    # Register names, alphabetical, index 0 without a name.
    classes = {
        'r8': ['al', 'cl', 'dl', 'bl', 'ah', 'ch', 'dh', 'bh'] + ['r%db' % i for i in range(8, 16)],
        'r8x': ['al', 'cl', 'dl', 'bl', 'spl', 'bpl', 'sil', 'dil'] + ['r%db' % i for i in range(8, 16)],
        'r16': ['ax', 'cx', 'dx', 'bx', 'sp', 'bp', 'si', 'di'] + ['r%dw' % i for i in range(8, 16)],
        'r32': ['eax', 'ecx', 'edx', 'ebx', 'esp', 'ebp', 'esi', 'edi'] + ['r%dd' % i for i in range(8, 16)],
        'r64': ['rax', 'rcx', 'rdx', 'rbx', 'rsp', 'rbp', 'rsi', 'rdi'] + ['r%d' % i for i in range(8, 16)],
        # the encodings 6 and 7 name no register a processor has
        'sreg': ['es', 'cs', 'ss', 'ds', 'fs', 'gs', 'segr6', 'segr7'],
        'creg': ['cr%d' % i for i in range(16)],
        'dreg': ['dr%d' % i for i in range(16)],
        'treg': ['tr%d' % i for i in range(8)],
        'fpu': ['st%d' % i for i in range(8)],
        'mmx': ['mm%d' % i for i in range(8)],
        'xmm': ['xmm%d' % i for i in range(16)],
        'ymm': ['ymm%d' % i for i in range(16)],
    }
    names = sorted({n for v in classes.values() for n in v})
    rindex = {n: i + 1 for i, n in enumerate(names)}

    tables, vex_roots = build_tables(templates)
    w = out.write
    w('// Generated from X86Templates.txt by GenX86Tables.py; do not edit.\n')
    w('namespace x86tables {\n')
    w('const int kTemplateCount = %d;\n' % len(templates))
    w('const int kMnemonicCount = %d;\n' % len(mnems))
    w('const char* const kMnemonics[%d] = {\n' % len(mnems))
    for m in mnems:
        w('  %s,\n' % c_string(m))
    w('};\n')
    w('const char* const kRegisterNames[%d] = {\n  nullptr,\n' % (len(names) + 1))
    for n in names:
        w('  %s,\n' % c_string(n))
    w('};\n')
    for cname, regs in classes.items():
        w('const unsigned char kRegs_%s[%d] = {%s};\n' % (cname, len(regs), ', '.join(str(rindex[r]) for r in regs)))
    for i, t in enumerate(templates):
        w('static const unsigned char kCode%d[] = {%s};  // line %d\n' % (i, ', '.join(str(c) for c in t.code), t.line))
    w('const TX86Template kTemplates[%d] = {\n' % len(templates))
    for i, t in enumerate(templates):
        ops = list(t.operands) + [0] * (5 - len(t.operands))
        w('  {%d, %d, {%s}, kCode%d, 0x%X},  // %s\n' % (
            mindex[t.mnem], len(t.operands), ', '.join('0x%XULL' % o for o in ops), i, t.flags, t.mnem))
    w('};\n')

    # Template lists and tables.
    order = sorted(tables.keys(), key=lambda k: (k[0] != 'root', str(k)))
    tname = {}
    for k in order:
        if k[0] == 'root':
            tname[k] = 'kRootTable'
        elif k[0] == 'sub':
            tname[k] = 'kTable' + ''.join('_%02X' % b for b in k[1:])
        else:
            tname[k] = 'k%sTable_%d_%d' % (k[0].capitalize(), k[1], k[2])
    for k in order:
        for b, slot in sorted(tables[k].items()):
            if isinstance(slot, list):
                w('static const TX86Template* const %s_%02X[] = {%s};\n' % (
                    tname[k], b, ', '.join('&kTemplates[%d]' % i for i in slot)))
    # Declare all tables first so that entries can point at subtables.
    for k in order:
        w('extern const TX86OpcodeEntry %s[256];\n' % tname[k])
    for k in order:
        w('const TX86OpcodeEntry %s[256] = {\n' % tname[k])
        for b in range(256):
            slot = tables[k].get(b)
            if slot is None:
                w('  {nullptr, 0},\n')
            elif isinstance(slot, tuple):
                w('  {%s, -1},\n' % tname[slot[1]])
            else:
                w('  {%s_%02X, %d},\n' % (tname[k], b, len(slot)))
        w('};\n')
    for kind in ('vex', 'xop'):
        w('const TX86OpcodeEntry* const k%sTables[32][4] = {\n' % kind.capitalize())
        for mp in range(32):
            row = []
            for pp in range(4):
                key = (kind, mp, pp)
                row.append(tname[key] if key in tables else 'nullptr')
            w('  {%s},\n' % ', '.join(row))
        w('};\n')
    w('}  // namespace x86tables\n')


def report(templates):
    """Counts for the one who edits the template source: templates per
    processor level and vendor, mnemonics, tables."""
    from collections import Counter
    per = Counter()
    for t in templates:
        vendor = 'amd' if t.flags & FLAGS['amd'] else 'cyrix' if t.flags & FLAGS['cyrix'] else ''
        per[((t.flags >> 24) & 15, vendor)] += 1
    for k in sorted(per):
        print('level %2d %-5s %5d' % (k[0], k[1], per[k]))
    mnems = {t.mnem for t in templates}
    tables, _ = build_tables(templates)
    print('templates %d, reachable %d, mnemonics %d, tables %d' % (
        len(templates), sum(1 for t in templates if not t.pseudo), len(mnems), len(tables)))


def main():
    if sys.argv[1] == '--report':
        report(load(sys.argv[2]))
        return
    src, dst = sys.argv[1], sys.argv[2]
    try:
        templates = load(src)
    except Error as e:
        sys.stderr.write('%s: %s\n' % (src, e))
        sys.exit(1)
    with open(dst, 'w', encoding='utf-8') as out:
        generate(templates, out)


if __name__ == '__main__':
    main()
