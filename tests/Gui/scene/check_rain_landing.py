#!/usr/bin/python3
"""The rain's landing distribution against scipy's chi-square test: drops of many seeded rains on
a mask of two pixels must fall on them as their alphas weigh them (255 and 85: three to one), and
the same counts must be told apart from a wrong ratio.

usage: check_rain_landing.py <rain_landing_driver>
"""
import subprocess
import sys

from scipy import stats


def counts(driver, a, b, seeds, per_seed):
    out = subprocess.run([driver, str(a), str(b), str(seeds), str(per_seed)], check=True,
                         capture_output=True, text=True).stdout.split()
    return int(out[0]), int(out[1])


def main():
    driver = sys.argv[1]
    failures = []
    for a, b in ((255, 85), (200, 200), (10, 250)):
        on_a, on_b = counts(driver, a, b, 400, 50)
        n = on_a + on_b
        if n != 400 * 50:
            failures.append(f"{a}:{b}: {n} drops, not {400 * 50}")
            continue
        expected = [n * a / (a + b), n * b / (a + b)]
        p = stats.chisquare([on_a, on_b], expected).pvalue
        print(f"alphas {a}:{b}: {on_a} and {on_b} drops, chi-square p = {p:.4f}")
        if p < 0.001:
            failures.append(f"{a}:{b}: p = {p} for counts {on_a}, {on_b}")
        if a != b:
            wrong = stats.chisquare([on_a, on_b], [n / 2, n / 2]).pvalue
            if wrong >= 0.001:
                failures.append(f"{a}:{b}: an even split was not rejected (p = {wrong})")
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
