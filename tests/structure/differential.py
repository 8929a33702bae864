#!/usr/bin/env python3
"""The structure view's differential test: every shipped description parses
every sample made for it, valid and damaged, with the interpreter (ksy_dump)
and with the reference compiler and runtime (reference.js under Node, debug
mode); every field's path, start, end and value must agree wherever both
read it. Where the reference abandons a part at an error and the
interpreter keeps more of it, the difference is a note, not a failure.

differential.py --dump ksy_dump --node node --modules node_modules
                --formats res/Formats --work DIR [--pe FILE...]
"""
import argparse
import json
import math
import os
import re
import concurrent.futures
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def load(lines):
    fields, error = {}, None
    # Only newlines end a line: a decoded string may hold U+0085 or U+2028.
    for line in lines.split('\n'):
        if not line.strip():
            continue
        o = json.loads(line)
        if 'error' in o:
            error = o['error']
            continue
        # The reference's names are its generated members' (camel case back
        # to snake case), which lose the underscore before a digit.
        fields[re.sub(r'_(\d)', r'\1', o['p'])] = o
    return fields, error


def same_value(a, b):
    if a is None or b is None:
        return a is None and b is None
    if isinstance(a, bool) or isinstance(b, bool):
        return a == b
    if isinstance(a, (int, float)) and isinstance(b, (int, float)):
        if a == b:
            return True
        # The reference keeps integers in doubles: above 2^53 they round.
        return math.isclose(float(a), float(b), rel_tol=1e-15)
    if isinstance(a, str) and isinstance(b, str) and a.lstrip('-').isdigit() and not isinstance(b, (int, float)):
        return a == b
    if isinstance(a, str) and isinstance(b, (int, float)) or isinstance(b, str) and isinstance(a, (int, float)):
        try:
            return math.isclose(float(a), float(b), rel_tol=1e-15)
        except ValueError:
            return False
    return a == b


def under(p, q):
    """Whether field q is p or lies inside it ("a" holds "a.b" and "a[3]")."""
    return q == p or q.startswith(p + '.') or q.startswith(p + '[')


def compare(mine, ref, ref_error):
    """The differences of one sample: (problems, notes). Values and positions
    must agree wherever both read a field. Where the reference abandoned a
    part of the structure at an error (an instance at its first error, the
    whole parse at an error of a seq field) and the interpreter kept more
    of it, the fields the interpreter kept and the errors it names on their
    holders are notes: that is how it reads damaged data. So are fields the
    reference still read out of a part the interpreter stopped at with an
    error (an instance reading the members a failed struct read before its
    error), when the reference met an error too."""
    problems, notes = [], []
    ref_failed = [p for p, r in ref.items() if 'err' in r]
    mine_failed = [p for p, m in mine.items() if 'err' in m]
    walk_stopped = [p for p, m in mine.items() if 'note' in m]
    # The walk ends after a number of fields, wherever it is then.
    walk_ended = next((p for p in walk_stopped if mine[p]['note'].startswith('the walk ends')), None)
    for p in sorted(set(mine) | set(ref)):
        m, r = mine.get(p), ref.get(p)
        if m is None:
            stop = next((q for q in walk_stopped if under(q, p)), walk_ended)
            # Only when the walk did not stop there: a large file's walk ends
            # before most of its fields, and many of them may have failed.
            failed_at = None if stop else next((q for q in mine_failed if under(q, p)), None)
            if stop:
                notes.append(f'{p}: not walked ({mine[stop]["note"]})')
            elif failed_at and (ref_error is not None or ref_failed):
                notes.append(f'{p}: only the reference read it; the interpreter stopped at {failed_at}')
            else:
                problems.append(f'{p}: only the reference has it {r}')
            continue
        if r is None:
            # The reference's JavaScript reads before or past an array's ends
            # as undefined and shows nothing; the interpreter says so.
            if 'index out of range' in m.get('err', '') or 'negative index' in m.get('err', ''):
                continue
            if ref_error is not None or any(under(q, p) for q in ref_failed):
                notes.append(f'{p}: only the interpreter kept it {m}')
            else:
                problems.append(f'{p}: only the interpreter has it {m}')
            continue
        one_failed = ('err' in m) != ('err' in r)
        if one_failed:
            if 'err' in r and any(under(p, q) for q in mine_failed):
                notes.append(f'{p}: the reference abandoned it ({r["err"]!r}); the interpreter kept it up to its '
                             f'error inside')
            elif 'err' in m and (ref_error is not None or any(under(p, q) for q in ref_failed)):
                notes.append(f'{p}: the interpreter names the error on it ({m["err"]!r})')
            else:
                problems.append(f'{p}: error differs: {m.get("err")!r} / {r.get("err")!r}')
                continue
        # Where an empty instance without a position starts depends on when it
        # is first read (the stream's position then); only its size compares.
        # A field that failed was not read: where the reference says it starts
        # is where its seek stopped (it clamps a position to the stream's end).
        empty = r.get('s') is not None and r.get('s') == r.get('e') and m.get('s') == m.get('e')
        for key in ('s', 'e'):
            if key in r and m.get(key) != r[key] and not empty and 'err' not in m and 'err' not in r:
                problems.append(f'{p}: {key} {m.get(key)} / reference {r[key]}')
        if (not one_failed or 'v' in m and 'v' in r) and not same_value(m.get('v'), r.get('v')):
            problems.append(f'{p}: value {m.get("v")!r} / reference {r.get("v")!r}')
    return problems, notes


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--dump', required=True)
    ap.add_argument('--node', required=True)
    ap.add_argument('--modules', required=True)
    ap.add_argument('--formats', required=True)
    ap.add_argument('--work', required=True)
    ap.add_argument('--pe', nargs='*', default=[])
    args = ap.parse_args()
    for name in ('kaitai-struct', 'kaitai-struct-compiler'):
        if not os.path.isdir(os.path.join(args.modules, name)):
            print(f'the reference packages are missing from {args.modules}: '
                  'scripts/test installs them (kov_ensure_node_packages in scripts/env.sh)')
            return 1
    missing_pe = [pe for pe in args.pe if not os.path.exists(pe)]
    if missing_pe:
        print('missing PE samples (build the win64 preset first):', ' '.join(missing_pe))
        return 1
    samples = os.path.join(args.work, 'samples')
    pairs = subprocess.run([sys.executable, os.path.join(HERE, 'make_samples.py'), samples] + args.pe,
                           check=True, capture_output=True, text=True).stdout.split('\n')
    passed = failed = 0

    def run(pair):
        # The interpreter and the reference on one sample at the same time,
        # and the samples side by side: most of the stage's time is one
        # large sample (Kov.exe) in both.
        description, name = pair.split()
        sample = os.path.join(samples, name)
        mine = subprocess.Popen([args.dump, args.formats, description, sample],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        ref = subprocess.Popen([args.node, os.path.join(HERE, 'reference', 'reference.js'), args.modules,
                                args.formats, description, sample, os.path.join(args.work, 'compiled'),
                                args.dump], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        with concurrent.futures.ThreadPoolExecutor(2) as readers:
            mine_out = readers.submit(mine.communicate)
            ref_out, ref_err = ref.communicate()
            mine_out.result()
        return description, name, mine_out.result()[0], ref_out, ref_err, ref.returncode

    with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 2) as pool:
        results = list(pool.map(run, filter(None, pairs)))
    noted = 0
    for description, name, mine_out, ref_out, ref_err, ref_rc in results:
        m_fields, m_error = load(mine_out)
        r_fields, r_error = load(ref_out)
        problems, notes = compare(m_fields, r_fields, r_error)
        if m_error is not None and r_error is None:
            # The interpreter marks the root failed when any part of the file
            # failed, an instance too; the reference names an instance's error
            # on that instance alone.
            m_failed = [p for p, m in m_fields.items() if 'err' in m]
            r_failed = [p for p, r in r_fields.items() if 'err' in r]
            if any(under(q, p) or under(p, q) for p in m_failed for q in r_failed):
                notes.append(f'the interpreter marks the root failed ({m_error!r}); the reference names the error '
                             'on an instance')
            else:
                problems.append(f'parse error: {m_error!r} / reference {r_error!r}')
        elif r_error is not None and m_error is None:
            # The reference abandons the whole parse at an error anywhere in
            # the seq; the interpreter names it on the field that failed.
            if any('err' in m for m in m_fields.values()):
                notes.append(f'the reference stopped the whole parse ({r_error!r}); the interpreter names the field')
            else:
                problems.append(f'parse error: {m_error!r} / reference {r_error!r}')
        if ref_rc != 0 and r_error is None:
            problems.append('reference failed: ' + ref_err[-2000:])
        if not r_fields and r_error is None:
            problems.append('the reference shows no fields')
        label = f'{description} on {name}: {len(m_fields)} fields'
        if notes:
            noted += 1
            label += f', {len(notes)} notes'
        if problems:
            failed += 1
            print(f'FAIL {label}')
            for p in problems[:40]:
                print('   ', p)
            if len(problems) > 40:
                print(f'    ... and {len(problems) - 40} more')
        else:
            passed += 1
            print(f'ok   {label}')
        for n in notes[:5]:
            print('    note:', n)
        if len(notes) > 5:
            print(f'    note: ... and {len(notes) - 5} more')
    print(f'{passed} passed, {failed} failed; {noted} with notes')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
