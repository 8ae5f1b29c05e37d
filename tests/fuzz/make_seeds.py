#!/usr/bin/env python3
"""Writes the small valid seed files of the fuzz corpora (tests/fuzz/corpus/TARGET).

   make_seeds.py [DATA-FOLDER]    (the built data set, for the font seeds; build/data by default)

The fuzz targets read two header words the loader ignores as drawing place (pictures) or bank bounds (banks),
so the seeds set them to useful values.
"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def block(w, h, colour, pad=False):
    out = struct.pack('<HH', w, h)
    stride = (w + 7) // 8
    for r in range(h):
        for plane in range(4):
            for j in range(stride):
                byte = 0
                for bit in range(8):
                    c = j * 8 + bit
                    on = ((colour(c, r) >> plane) & 1) if c < w else pad
                    if on:
                        byte |= 0x80 >> bit
                out += bytes([byte])
    return out


def image(data, word1=0xA000, word2=0, length=None):
    return bytes([0xFD]) + struct.pack('<HHH', word1, word2, len(data) if length is None else length) + data


def bank(n, blocks):
    out = b''
    for b in blocks:
        out += b.ljust(2 * (n + 1), b'\0')
    return out


def text_picture(rows, width=None, header=b'Picture for TARVO+.\x1b'):
    width = len(rows[0]) if width is None else width
    lines = [header, b' %d' % width, b' %d' % len(rows)] + rows
    return b''.join(b'\0' + line + b'\r\n' for line in lines)


def write(kind, name, data):
    folder = os.path.join(HERE, 'corpus', kind)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


# Pictures: x = word1 % 700 - 30, y = word2 % 540 - 30 (as signed 16-bit words).
write('picture', 'block_20x10', image(block(20, 10, lambda c, r: (c * 7 + r * 3) % 16), 40, 40))
write('picture', 'block_9x2_padded', image(block(9, 2, lambda c, r: 6, pad=True), 130, 90))
write('picture', 'block_68x90', image(block(68, 90, lambda c, r: (c ^ r) & 15), 630, 400))
write('picture', 'block_at_edge', image(block(16, 8, lambda c, r: c % 16), 654, 502))
write('picture', 'trailing_byte', image(block(8, 3, lambda c, r: r + 1), 30, 30) + b'\x1a')
write('picture', 'short_length', image(block(16, 4, lambda c, r: 12), 30, 30, length=4))

# Banks: n = word1 % 9000, k = word2 % 8.
slots = [block(8, 4, lambda c, r, s=s: (s * 4 + c) % 16) for s in range(4)]
write('bank', 'four_slots', image(bank(40, slots), 40, 3))
write('bank', 'partial', image(bank(9, [block(4, 1, lambda c, r: 3)]), 9, 1))
write('bank', 'wide_slots', image(bank(200, [block(17, 5, lambda c, r: (c + r) % 16)] * 3), 200, 2))

# Text pictures: one character per pixel, colour + 100.
row = lambda w, f: bytes(100 + f(c) for c in range(w))
write('text', 'picture_7x3', text_picture([row(7, lambda c: c + 1)] * 3))
write('text', 'picture_12x9', text_picture([row(12, lambda c, r=r: (c * r) % 16) for r in range(9)]))
write('text', 'short_row', text_picture([row(7, lambda c: 2), row(2, lambda c: 2), row(7, lambda c: 2)], width=7))
write('text', 'wrong_header', text_picture([row(3, lambda c: 1)], header=b'Picture for TARVO+. \x1b'))
write('text', 'off_scale', text_picture([b'tsd\x7f', b'cdds'], width=4))

# Fonts: the data set's own, cut short, and one glyph row of every bit pattern.
data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, '..', '..', 'build', 'data')
for kind, name in (('hangul_font', 'HANGUL.FNT'), ('latin_font', 'ENGLISH.FNT')):
    with open(os.path.join(data, name), 'rb') as f:
        font = f.read()
    write(kind, 'data_set', font)
    write(kind, 'cut_short', font[:len(font) // 3])
    write(kind, 'one_byte_more', font + b'\xff')
    write(kind, 'patterns', bytes(range(256)) * 2)

# FACE.DAT: what the face shape board writes, and what a hand-edited one may hold.
def face(values, end=b' \r\n'):
    return b''.join(b' %d' % v + end for v in values)
write('face', 'narrowest', face([min(20 + r // 3, 61) for r in range(61)]))
write('face', 'widest', face([61] * 61))
write('face', 'short', face(range(30)))
write('face', 'unix_lines', face(range(61), end=b'\n'))
write('face', 'odd_numbers', b' 1e9 \r\n -32769 \r\n 2.5,3.5 \r\n\0\0 +7 \r\n' + face(range(57)))

# Input scripts: the whole-run scripts, and every command once.
runs = os.path.join(HERE, '..', 'runs')
for name in sorted(os.listdir(runs)):
    with open(os.path.join(runs, name), 'rb') as f:
        write('script', name.replace('.txt', ''), f.read())
write('script', 'every_command', b'# comment\nmove 10 20\npress left\nrelease\nclick 380 315 right\n'
                                 b'wait 1.5\nshot a.png\nclick 1 1\n')

# Command lines: arguments separated by NUL.
args = lambda *a: b'\0'.join(a)
write('command_line', 'headless_run', args(b'--headless', b'--data', b'd', b'--input', b'x.txt', b'--trace'))
write('command_line', 'timed', args(b'--clock', b'23:59:59', b'--shot-at', b'1.5=a.png', b'--scale', b'3'))
write('command_line', 'window', args(b'--fullscreen', b'--adapter', b'EGA', b'--no-mouse', b'--scene-shots'))
write('command_line', 'help', args(b'--help'))
write('command_line', 'bad', args(b'--scale', b'99', b'--bogus'))
