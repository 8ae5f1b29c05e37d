#!/usr/bin/env python3
"""Writes the small valid seed files of the fuzz corpora (tests/fuzz/corpus/{picture,bank,text}).

The fuzz targets read two header words the loader ignores as drawing place (pictures) or bank bounds (banks),
so the seeds set them to useful values.
"""
import os
import struct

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
