#!/usr/bin/python3
"""Writes a small four-channel tracker module (ProTracker "M.K.") of our own: two synthesised
instruments (a soft square lead and a noise drum) and a short tune.

    make_module.py OUT.mod [--short]   (--short: one pattern, for the tests)
"""
import math
import random
import struct
import sys

PERIODS = {  # ProTracker periods, octaves 1 to 3
    'C1': 856, 'D1': 762, 'E1': 678, 'F1': 640, 'G1': 570, 'A1': 508, 'B1': 453,
    'C2': 428, 'D2': 381, 'E2': 339, 'F2': 320, 'G2': 285, 'A2': 254, 'B2': 226,
    'C3': 214, 'D3': 190, 'E3': 170, 'F3': 160, 'G3': 143, 'A3': 127, 'B3': 113,
}


def lead_sample():
    # One period of a rounded square wave, looped.
    n = 32
    return bytes(int(90 * math.tanh(3 * math.sin(2 * math.pi * i / n))) & 0xFF for i in range(n))


def drum_sample():
    rng = random.Random(7)
    n = 2400
    return bytes(int(110 * math.exp(-i / 300) * (rng.random() * 2 - 1)) & 0xFF for i in range(n))


def cell(note, sample, effect=0, param=0):
    period = PERIODS[note] if note else 0
    return bytes([(sample & 0xF0) | (period >> 8), period & 0xFF, ((sample & 0x0F) << 4) | effect, param])


def pattern(melody, bass, beat):
    rows = []
    for r in range(64):
        m = melody[r // 4] if r % 4 == 0 else None
        b = bass[r // 8] if r % 8 == 0 else None
        d = 'C2' if r % beat == 0 else None
        rows.append(cell(m, 1 if m else 0) + cell(b, 1 if b else 0, 0xC, 28 if b else 0)
                    + cell(d, 2 if d else 0) + cell(None, 0))
    return b''.join(rows)


def main():
    out = sys.argv[1]
    short = '--short' in sys.argv
    samples = [lead_sample(), drum_sample()]
    header = b'Vantorel41 theme'.ljust(20, b'\0')
    for i in range(31):
        if i < len(samples):
            data = samples[i]
            loop = (0, len(data) // 2) if i == 0 else (0, 1)
            header += (b'lead' if i == 0 else b'drum').ljust(22, b'\0')
            header += struct.pack('>HBBHH', len(data) // 2, 0, 48 if i == 0 else 64, *loop)
        else:
            header += b'\0' * 22 + struct.pack('>HBBHH', 0, 0, 0, 0, 1)
    patterns = [
        pattern(['C3', 'E3', 'G3', 'E3', 'F3', 'A3', 'G3', 'E3', 'D3', 'F3', 'E3', 'C3', 'D3', 'B2', 'C3', None],
                ['C1', 'C1', 'F1', 'G1', 'D1', 'G1', 'G1', 'C1'], 8),
        pattern(['E3', 'G3', 'A3', 'G3', 'F3', 'E3', 'D3', 'E3', 'C3', 'D3', 'E3', 'F3', 'G3', 'F3', 'E3', 'C3'],
                ['A1', 'A1', 'F1', 'F1', 'D1', 'D1', 'G1', 'C1'], 4),
    ]
    order = [0] if short else [0, 1, 0, 1]
    header += bytes([len(order), 127]) + bytes(order).ljust(128, b'\0') + b'M.K.'
    body = b''.join(patterns[:max(order) + 1])
    with open(out, 'wb') as f:
        f.write(header + body + b''.join(samples))


main()
