#!/usr/bin/env python3
"""Generates the reference rows of tst_e_invoice_totals.cpp ("generated" table).

An independent model of the e-invoice totals: every real number is taken at its exact
binary value (Decimal(float)), written with fixed decimals by Decimal's ROUND_HALF_UP
(halves away from zero), and all sums are Python integers. Run it once and paste its output
into the test; it is not run by the build.

    python3 tests/core/e_invoice_totals_vectors.py > /tmp/rows.txt
"""
import random
from decimal import Decimal, ROUND_HALF_UP, getcontext

# Exact: no product of a binary value and a power of ten is rounded before quantize.
getcontext().prec = 400

def scaled(n, x):
    return int((Decimal(x) * (Decimal(10) ** n)).quantize(Decimal(1), rounding=ROUND_HALF_UP))

def div_exact_half_up(a, b):
    from fractions import Fraction
    f = Fraction(abs(a), b)
    q = f.numerator // f.denominator
    if f - q >= Fraction(1, 2):
        q += 1
    return q if a >= 0 else -q

def round_half_even(a, b):
    from fractions import Fraction
    f = Fraction(abs(a), b)
    q = f.numerator // f.denominator
    r = f - q
    if r > Fraction(1, 2) or (r == Fraction(1, 2) and q % 2 == 1):
        q += 1
    return q if a >= 0 else -q

def rate4(p):
    return div_exact_half_up(scaled(4, p), 100)

def totals(lines):
    groups = {}
    order = []
    grand = 0
    for cat, pct, price, qty, disc, total in lines:
        r = rate4(pct)
        d = 10000 + r
        u = div_exact_half_up(scaled(4, price) * 10000, d)
        n = u * scaled(3, qty)
        if disc is not None:
            n -= div_exact_half_up(scaled(4, disc) * 10000, d) * 1000
        t = n * r
        key = "%s-%s" % (cat, Decimal(pct).quantize(Decimal("0.01"), rounding=ROUND_HALF_UP))
        if key not in groups:
            order.append(key)
            groups[key] = [0, 0, 0]
        g = groups[key]
        g[0] += n
        g[1] += t
        g[2] += scaled(2, total)
        grand += n * 10000 + t
    out = []
    for key in order:
        g = groups[key]
        out.append((key, round_half_even(g[0], 10**5), round_half_even(g[1], 10**9), g[2]))
    return out, round_half_even(grand, 10**9)

def cpp_double(x):
    return repr(float(x))

def main():
    rng = random.Random(20261226)
    cases = []
    for i in range(24):
        lines = []
        big = i >= 20  # bills whose exact sums go far beyond 64 bits
        for _ in range(rng.randint(1, 6)):
            cat, pct = rng.choice([("S", 20.0), ("S", 10.0), ("S", 8.5), ("AE", 0.0), ("Z", 0.0), ("S", 19.99)])
            if big:
                price = round(rng.uniform(1e6, 9e8), 2)
                qty = round(rng.uniform(1e4, 9e5), 3)
            else:
                price = round(rng.uniform(0.01, 5000), 2)
                qty = round(rng.uniform(0.001, 50), rng.choice([0, 3]))
                if qty == 0:
                    qty = 1.0
            disc = round(rng.uniform(0, price * qty / 4), 2) if rng.random() < 0.3 else None
            total = round(price * qty - (disc or 0), 2)
            if rng.random() < 0.15:
                price, total = -price, -total
                disc = -disc if disc is not None else None
            lines.append((cat, pct, price, qty, disc, total))
        cases.append(lines)
    for idx, lines in enumerate(cases):
        groups, grand = totals(lines)
        line_txt = ", ".join("L{%s, %s, %s, %s, %s, %s}" % (
            '"%s"' % c, cpp_double(p), cpp_double(pr), cpp_double(q),
            "std::nullopt" if d is None else cpp_double(d), cpp_double(t))
            for c, p, pr, q, d, t in lines)
        group_txt = ", ".join('G{"%s", %dLL, %dLL, %dLL}' % g for g in groups)
        print('    QTest::newRow("generated %02d") << Lines{%s}\n        << Groups{%s} << qint64(%dLL);' % (
            idx, line_txt, group_txt, grand))

if __name__ == "__main__":
    main()
