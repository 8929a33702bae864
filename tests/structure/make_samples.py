#!/usr/bin/env python3
"""Writes the sample files of the structure view's tests into a folder.

Every sample is made here (Python's zlib, zipfile, gzip and struct) or is a
program the build has; none is downloaded. Each but the large PE files also
comes damaged three ways (cut short, random bytes after its magic, bits
flipped), the same bytes on every run. make_samples.py FOLDER [PE...]
writes FOLDER/<name> and prints "description sample" pairs, one a line.
"""
import gzip
import io
import os
import random
import shutil
import struct
import sys
import zipfile
import zlib


def png_chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)


def make_png(width=320, height=200):
    ihdr = struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)
    raw = b''.join(b'\x00' + bytes([(x * 7 + y) % 256 for x in range(width) for _ in range(3)])
                   for y in range(height))
    return (b'\x89PNG\r\n\x1a\n' + png_chunk(b'IHDR', ihdr) +
            png_chunk(b'gAMA', struct.pack('>I', 45455)) +
            png_chunk(b'sRGB', b'\x00') +
            png_chunk(b'pHYs', struct.pack('>IIB', 2835, 2835, 1)) +
            png_chunk(b'tIME', struct.pack('>HBBBBB', 2026, 12, 14, 4, 5, 6)) +
            png_chunk(b'bKGD', struct.pack('>HHH', 1, 2, 3)) +
            png_chunk(b'tEXt', b'Comment\x00made by the tests') +
            png_chunk(b'zTXt', b'Title\x00\x00' + zlib.compress(b'zlib-compressed text of a zTXt chunk')) +
            png_chunk(b'iTXt', b'Author\x00\x01\x00en\x00Autor\x00' + zlib.compress('K\u00f6v'.encode())) +
            png_chunk(b'IDAT', zlib.compress(raw)) + png_chunk(b'IEND', b''))


def make_gif():
    out = b'GIF89a' + struct.pack('<HHBBB', 4, 3, 0x81, 0, 0)
    out += bytes([0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 255, 0])  # 4 colours
    out += b'\x21\xf9\x04\x01\x0a\x00\x02\x00'  # graphic control
    out += b'\x21\xfe\x05hello\x00'  # comment
    out += b'\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00'  # application
    out += b'\x2c' + struct.pack('<HHHHB', 0, 0, 4, 3, 0)
    out += b'\x02\x05\x84\x1d\x81\x7a\x50\x00'  # LZW data in sub-blocks
    out += b'\x3b'
    return out


def make_bmp():
    width, height = 5, 3
    row = (width * 3 + 3) & ~3
    pixels = b''.join(bytes([(x * 40) & 255, (y * 80) & 255, 128] * 1)[:3] * 1 for y in range(height)
                      for x in range(width))
    body = b''
    for y in range(height):
        line = pixels[y * width * 3:(y + 1) * width * 3]
        body += line + b'\x00' * (row - len(line))
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    header = b'BM' + struct.pack('<IHHI', 14 + len(info) + len(body), 0, 0, 14 + len(info))
    return header + info + body


def make_ico():
    png = make_png(16, 16)
    # A 16x16 32-bit DIB icon: header, pixels, AND mask.
    dib = struct.pack('<IiiHHIIiiII', 40, 16, 32, 1, 32, 0, 0, 0, 0, 0, 0)
    dib += bytes(16 * 16 * 4) + bytes(16 * 4)
    entries = 2
    offset = 6 + 16 * entries
    out = struct.pack('<HHH', 0, 1, entries)
    out += struct.pack('<BBBBHHII', 16, 16, 0, 0, 1, 32, len(png), offset)
    out += struct.pack('<BBBBHHII', 16, 16, 0, 0, 1, 32, len(dib), offset + len(png))
    return out + png + dib


def make_zip():
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, 'w') as z:
        z.writestr(zipfile.ZipInfo('readme.txt', (2026, 12, 14, 4, 5, 6)), b'stored bytes\n' * 3,
                   compress_type=zipfile.ZIP_STORED)
        z.writestr(zipfile.ZipInfo('data/deflated.bin', (2025, 1, 2, 3, 4, 6)), bytes(range(256)) * 40,
                   compress_type=zipfile.ZIP_DEFLATED)
        z.writestr(zipfile.ZipInfo('empty/', (2024, 6, 30, 23, 59, 58)), b'')
        z.comment = b'archive comment'
    return buf.getvalue()


def make_gzip():
    buf = io.BytesIO()
    with gzip.GzipFile(filename='sample.txt', mode='wb', fileobj=buf, mtime=1765684800) as g:
        g.write(b'gzip sample text\n' * 50)
    return buf.getvalue()


def make_disk():
    """A 64 KiB disk image: an MBR with a protective entry and a FAT one,
    a GPT header at sector 1 with its entries at sector 2, and the backup
    header in the last sector."""
    sector = 512
    sectors = 128
    img = bytearray(sector * sectors)
    # MBR
    img[0:3] = b'\xeb\x3c\x90'
    entries = [
        struct.pack('<B3sB3sII', 0x00, b'\x00\x02\x00', 0xee, b'\xff\xff\xff', 1, sectors - 1),
        struct.pack('<B3sB3sII', 0x80, b'\x01\x01\x00', 0x0c, b'\xfe\xff\xff', 34, 40),
    ]
    for i, e in enumerate(entries):
        img[446 + 16 * i:446 + 16 * (i + 1)] = e
    img[510:512] = b'\x55\xaa'
    # GPT entries
    names = ['EFI system', 'Kov data']
    entry_bytes = b''
    for i, name in enumerate(names):
        entry_bytes += (bytes(range(16 * i, 16 * i + 16)) + bytes(range(100 + i, 116 + i)) +
                        struct.pack('<QQQ', 34 + 20 * i, 53 + 20 * i, i) + name.encode('utf-16-le').ljust(72, b'\x00'))
    count = 4
    entry_bytes = entry_bytes.ljust(128 * count, b'\x00')

    def header(current, backup, entries_lba):
        h = struct.pack('<8sIIIIQQQQ16sQIII', b'EFI PART', 0x10000, 92, 0, 0, current, backup, 34, sectors - 34,
                        bytes(range(200, 216)), entries_lba, count, 128, zlib.crc32(entry_bytes) & 0xffffffff)
        crc = zlib.crc32(h) & 0xffffffff
        return h[:16] + struct.pack('<I', crc) + h[20:]
    img[sector:sector + 92] = header(1, sectors - 1, 2)
    img[2 * sector:2 * sector + len(entry_bytes)] = entry_bytes
    img[(sectors - 33) * sector:(sectors - 33) * sector + len(entry_bytes)] = entry_bytes
    img[(sectors - 1) * sector:(sectors - 1) * sector + 92] = header(sectors - 1, 1, sectors - 33)
    return bytes(img)


def make_dos_mz():
    """A small DOS program with two relocations."""
    code = b'\xb8\x00\x4c\xcd\x21' + bytes(27)
    relocs = struct.pack('<HHHH', 1, 0, 3, 0)
    header_paras = 4
    header = struct.pack('<2sHHHHHHHHHHHHH', b'MZ', (64 + len(code)) % 512, (64 + len(code) + 511) // 512, 2,
                         header_paras, 0, 0xffff, 0, 0xb8, 0, 0, 0, 28, 0)
    header += relocs
    header = header.ljust(header_paras * 16, b'\x00')
    return header + code


def damaged(name, data, magic, described=None):
    """Three damaged copies of a sample, the same on every run: cut short
    (within the part its description reads), random bytes in place of all
    but its magic (byte ranges that choose the description), and bits
    flipped outside the magic (one in every 64 bytes, at least three).
    Bits flip only in bytes that are not zero: a bit set in the zero top
    byte of a 64-bit number makes it larger than the reference runtime holds
    exactly (JavaScript's doubles; it reads a size as a 32-bit integer), and
    the comparison would then be of the runtime's rounding."""
    rng = random.Random(name)
    described = described or len(data)
    kept = {i for start, length in magic for i in range(start, start + length)}
    cut = data[:rng.randrange(described // 3, described * 2 // 3)]
    noise = bytes(data[i] if i in kept else rng.randrange(256) for i in range(len(data)))
    flipped = bytearray(data)
    free = [i for i in range(described) if i not in kept and data[i]]
    for _ in range(max(3, len(free) // 64)):
        flipped[rng.choice(free)] ^= 1 << rng.randrange(8)
    return [(name + '.cut', cut), (name + '.noise', noise), (name + '.flipped', bytes(flipped))]


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    # (descriptions, name, bytes, the magic's byte ranges, the part read)
    disk = make_disk()
    samples = [
        (['image/png'], 'sample.png', make_png(), [(0, 8)], None),
        (['image/gif'], 'sample.gif', make_gif(), [(0, 6)], None),
        (['image/bmp'], 'sample.bmp', make_bmp(), [(0, 2)], None),
        (['image/ico'], 'sample.ico', make_ico(), [(0, 4)], None),
        (['archive/zip'], 'sample.zip', make_zip(), [(0, 4)], None),
        (['archive/gzip'], 'sample.gz', make_gzip(), [(0, 3)], None),
        # The MBR is the first sector; the GPT header's magic is in the second.
        (['filesystem/mbr_partition_table'], 'disk.img', disk, [(510, 2)], 512),
        (['filesystem/gpt_partition_table'], 'gpt.img', disk, [(512, 8)], None),
        (['executable/dos_mz'], 'dos.exe', make_dos_mz(), [(0, 2)], None),
    ]
    # The host's own ELF program and the build's PE files; the damaged
    # copies only of the small ones (Kov.exe's would take most of the time).
    with open(os.path.realpath(shutil.which('true') or '/bin/true'), 'rb') as f:
        samples.append((['executable/elf'], 'host.elf', f.read(), [(0, 4)], None))
    for pe in sys.argv[2:]:
        with open(pe, 'rb') as f:
            data = f.read()
        samples.append((['executable/microsoft_pe', 'executable/dos_mz'], os.path.basename(pe), data,
                        [(0, 2)] if len(data) < (1 << 20) else None, None))
    for descriptions, name, data, magic, described in samples:
        copies = [(name, data)] + (damaged(name, data, magic, described) if magic else [])
        for copy, bytes_ in copies:
            with open(os.path.join(folder, copy), 'wb') as f:
                f.write(bytes_)
            for description in descriptions:
                print(description, copy)


if __name__ == '__main__':
    main()
