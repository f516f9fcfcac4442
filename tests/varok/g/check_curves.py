#!/usr/bin/python3
"""Rotations, the matrix inverse and the cubic curves against numpy and scipy: slerp against
scipy's rotation slerp, the quaternion's matrix against scipy's (transposed, as ours acts on row
vectors), the LU inverse against numpy.linalg.inv, and the cubic curve with the tension and bias
tangents (continuity 0) against CubicHermiteSpline segment by segment, the tangents divided by
the segment lengths (ours are in value per segment).

usage: check_curves.py <curves_driver>
Exits 0 when everything agrees, 1 with the differences listed otherwise.
"""
import subprocess
import sys

import numpy as np
from scipy.interpolate import CubicHermiteSpline
from scipy.spatial.transform import Rotation, Slerp

rng = np.random.default_rng(46)
requests = []
expected = []
tolerances = []
names = []


def ask(name, request, answer, tolerance):
    names.append(name)
    requests.append(request)
    expected.append(np.asarray(answer, dtype=float).ravel())
    tolerances.append(tolerance)


def numbers(values):
    return " ".join("%.9g" % v for v in values)


def unit_quaternion():
    q = rng.normal(size=4)
    return (q / np.linalg.norm(q)).astype(np.float32).astype(float)


for i in range(200):
    a = unit_quaternion()
    b = unit_quaternion()
    if np.dot(a, b) < 0:
        b = -b  # scipy takes the shorter arc by the rotation, not by the sign
    if 1 - np.dot(a, b) <= 0.02:
        continue  # close keys blend linearly in ours
    s = rng.uniform(0, 1)
    slerp = Slerp([0, 1], Rotation.from_quat([a, b]))
    q = slerp([s]).as_quat()[0]
    if np.dot(q, a + b) < 0:
        q = -q
    ask("slerp %d" % i, "slerp %s %.9g" % (numbers(np.concatenate([a, b])), s), q, 2e-5)

for i in range(200):
    q = unit_quaternion()
    ask("matrix %d" % i, "matrix " + numbers(q), Rotation.from_quat(q).as_matrix().T, 2e-6)

for i in range(200):
    m = rng.uniform(-10, 10, size=(4, 4)).astype(np.float32).astype(float)
    if np.linalg.cond(m) > 1e3:
        continue
    if i % 4 == 0:
        m[3, :3] = 0  # the affine matrices of the animations
        m[:, 3] = [0, 0, 0, 1]
    expected_inverse = np.linalg.inv(m)
    ask("inverse %d" % i, "inverse " + numbers(m.ravel()), expected_inverse,
        2e-4 * max(1.0, np.abs(expected_inverse).max()))


def tcb_tangents(times, values, tension, bias):
    n = len(times)
    outgoing = np.zeros(n)
    incoming = np.zeros(n)
    for i in range(1, n - 1):
        d0 = values[i] - values[i - 1]
        d1 = values[i + 1] - values[i]
        t = (1 - tension) * ((1 + bias) / 2 * d0 + (1 - bias) / 2 * d1)
        outgoing[i] = incoming[i] = t
    return outgoing, incoming


for i in range(100):
    n = int(rng.integers(2, 8))
    times = np.cumsum(rng.uniform(0.1, 3, size=n)).astype(np.float32).astype(float)
    values = rng.uniform(-50, 50, size=n).astype(np.float32).astype(float)
    tension = float(np.float32(rng.uniform(-1, 1)))
    bias = float(np.float32(rng.uniform(-1, 1)))
    outgoing, incoming = tcb_tangents(times, values, tension, bias)
    samples = rng.uniform(times[0] - 1, times[-1] + 1, size=20).astype(np.float32).astype(float)
    answer = []
    for t in samples:
        if t < times[0]:
            answer.append(values[0])
            continue
        k = int(np.searchsorted(times, t, side="right"))
        if k >= n:
            answer.append(values[-1])
            continue
        h = times[k] - times[k - 1]
        spline = CubicHermiteSpline([times[k - 1], times[k]], [values[k - 1], values[k]],
                                    [outgoing[k - 1] / h, incoming[k] / h])
        answer.append(float(spline(t)))
    pairs = numbers(np.column_stack([times, values]).ravel())
    ask("cubic %d" % i, "cubic %.9g %.9g %d %s %d %s" % (tension, bias, n, pairs, len(samples), numbers(samples)),
        answer, 2e-3)

result = subprocess.run([sys.argv[1]], input="\n".join(requests) + "\n", capture_output=True, text=True, check=True)
lines = result.stdout.splitlines()
failures = []
if len(lines) != len(requests):
    failures.append("%d answers to %d requests" % (len(lines), len(requests)))
for name, line, want, tolerance in zip(names, lines, expected, tolerances):
    got = np.array([float(v) for v in line.split()])
    if got.shape != want.shape or not np.allclose(got, want, rtol=0, atol=tolerance):
        failures.append("%s: got %s, expected %s" % (name, got, want))
for failure in failures[:20]:
    print(failure)
print("%d checks, %d differences" % (len(requests), len(failures)))
sys.exit(1 if failures else 0)
