#!/usr/bin/env python3
"""Builds a language module's string table from a translation file.

The translation file holds KOV_TR(Identifier, L"text") lines keyed by the
identifiers of the *Strings.def files. Output: a .rc string table under the
given LANGUAGE statement holding the translated texts at the English texts'
ids, and an .inc table of every English text beside its translation (null
when missing) and of the translation's identifiers no table knows, which the
tests read to name what is missing or stale. A missing translation does not
stop the build: the program falls back to the English text.
"""
import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_strings import LINE, decode, def_lines, rc_literal  # noqa: E402

TR = re.compile(r'^\s*KOV_TR\(\s*([A-Za-z_]\w*)\s*,\s*L"((?:[^"\\]|\\.)*)"\s*\)\s*$')


def write_if_changed(path, text):
    old = None
    if os.path.exists(path):
        with open(path, encoding='utf-8') as f:
            old = f.read()
    if old != text:
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w', encoding='utf-8') as f:
            f.write(text)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--translation', required=True)
    ap.add_argument('--language', required=True, help='e.g. "LANG_GERMAN, SUBLANG_GERMAN"')
    ap.add_argument('--rc', required=True)
    ap.add_argument('--inc', required=True)
    ap.add_argument('defs', nargs='*')
    a = ap.parse_args()
    english = []  # (id, name, raw text)
    for path in a.defs:
        for _, line in def_lines(path):
            m = LINE.match(line)
            if m:
                english.append((int(m.group(2)), m.group(1), m.group(3)))
    english.sort()
    known = {name for _, name, _ in english}
    translated, unknown = {}, []
    for where, line in def_lines(a.translation):
        m = TR.match(line)
        if not m:
            sys.exit(f'{where}: not a KOV_TR line')
        name, raw = m.group(1), m.group(2)
        if name in translated:
            sys.exit(f'{where}: {name} is translated twice')
        decode(raw, where)
        translated[name] = raw
        if name not in known:
            unknown.append(name)
    rc = ['// Generated from a translation file and the *Strings.def files; do not edit.',
          '#include <windows.h>', f'LANGUAGE {a.language}', 'STRINGTABLE', 'BEGIN']
    rc += [f'  {num}, {rc_literal(decode(translated[name], name))}'
           for num, name, _ in english if name in translated]
    rc += ['END', '']
    inc = ['// Generated from a translation file and the *Strings.def files; do not edit.',
           '// {id, identifier, English text, translation or nullptr}',
           'static const TTranslatedString kTranslatedStrings[] = {']
    for num, name, raw in english:
        tr = f'L"{translated[name]}"' if name in translated else 'nullptr'
        inc.append(f'  {{{num}, L"{name}", L"{raw}", {tr}}},')
    inc += ['};', '// Identifiers of the translation that no *Strings.def file has.',
            'static const wchar_t* const kUnknownTranslatedNames[] = {']
    inc += [f'  L"{name}",' for name in unknown]
    inc += ['  nullptr', '};', '']
    write_if_changed(a.rc, '\n'.join(rc))
    write_if_changed(a.inc, '\n'.join(inc))


if __name__ == '__main__':
    main()
