#!/usr/bin/env python3
"""Turns the folders' *Strings.def files into a Windows string table (.rc)
and a C++ table of the built-in English texts.

Each line of a .def file is blank, a // comment, or
    KOV_STR(Identifier, 1234, L"text with C escapes")
"""
import argparse
import os
import re
import sys

LINE = re.compile(r'^\s*KOV_STR\(\s*([A-Za-z_]\w*)\s*,\s*(\d+)\s*,\s*L"((?:[^"\\]|\\.)*)"\s*\)\s*$')
ESCAPES = {'n': '\n', 't': '\t', 'r': '\r', '\\': '\\', '"': '"', "'": "'", '0': '\0'}


def decode(text, where):
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c != '\\':
            out.append(c)
            i += 1
            continue
        e = text[i + 1]
        if e in ESCAPES:
            out.append(ESCAPES[e])
            i += 2
        elif e in 'xu':
            m = re.match(r'[0-9A-Fa-f]{1,4}', text[i + 2:])
            if not m:
                sys.exit(f'{where}: bad escape')
            out.append(chr(int(m.group(0), 16)))
            i += 2 + len(m.group(0))
        else:
            sys.exit(f'{where}: unknown escape \\{e}')
    return ''.join(out)


def def_lines(path):
    """(place, stripped line) of each line of a .def file that is neither
    blank nor a // comment."""
    with open(path, encoding='utf-8') as f:
        for n, line in enumerate(f, 1):
            s = line.strip()
            if s and not s.startswith('//'):
                yield f'{path}:{n}', s


def rc_literal(s):
    parts = []
    for c in s:
        o = ord(c)
        if c == '"':
            parts.append('""')
        elif c == '\\':
            parts.append('\\\\')
        elif c == '\n':
            parts.append('\\n')
        elif c == '\t':
            parts.append('\\t')
        elif c == '\r':
            parts.append('\\r')
        elif 0x20 <= o < 0x7f:
            parts.append(c)
        else:
            # Octal escapes have a fixed maximum length, so a following digit
            # can never be taken into the escape.
            if o > 0o777:
                parts.append('\\x%04x' % o)
            else:
                parts.append('\\%03o' % o)
    return 'L"' + ''.join(parts) + '"'


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--rc', required=True)
    ap.add_argument('--cpp', required=True)
    ap.add_argument('--root', required=True)
    ap.add_argument('defs', nargs='*')
    a = ap.parse_args()
    entries, ids, names = [], {}, {}
    for path in a.defs:
        for where, line in def_lines(path):
            m = LINE.match(line)
            if not m:
                sys.exit(f'{where}: not a KOV_STR line')
            name, num = m.group(1), int(m.group(2))
            if not 1 <= num <= 65535:
                sys.exit(f'{where}: id {num} out of range')
            if num in ids:
                sys.exit(f'{where}: id {num} already used at {ids[num]}')
            if name in names:
                sys.exit(f'{where}: name {name} already used at {names[name]}')
            ids[num] = where
            names[name] = where
            entries.append((num, decode(m.group(3), where), m.group(3)))
    entries.sort()
    os.makedirs(os.path.dirname(a.rc), exist_ok=True)
    rc = ['// Generated from the *Strings.def files; do not edit.', 'STRINGTABLE', 'BEGIN']
    rc += [f'  {num}, {rc_literal(text)}' for num, text, _ in entries]
    rc += ['END', '']
    # Sorted by id, so that lookups search the table in place.
    cpp = ['// Generated from the *Strings.def files; do not edit.',
           '#include "rtl/ResStr.h"', '',
           'const TResStringEntry KovStringTable[] = {']
    cpp += [f'  {{{num}, L"{raw}"}},' for num, _, raw in entries]
    cpp += ['  {0, nullptr}', '};',
            'const std::size_t KovStringTableCount = sizeof(KovStringTable) / sizeof(KovStringTable[0]) - 1;', '']
    for path, text in ((a.rc, '\n'.join(rc)), (a.cpp, '\n'.join(cpp))):
        old = None
        if os.path.exists(path):
            with open(path, encoding='utf-8') as f:
                old = f.read()
        if old != text:
            with open(path, 'w', encoding='utf-8') as f:
                f.write(text)


if __name__ == '__main__':
    main()
