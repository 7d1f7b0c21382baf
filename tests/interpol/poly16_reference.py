#!/usr/bin/env python3
"""The reference bits of the degree-16 fit test (eph_poly16_test.cpp).

An independent transcription of the fit in plain IEEE doubles (Python floats:
each operation rounded once, in the order written here, no fused
multiply-add), from the description of the method rather than from the
library's code; the Newton-to-power factors are computed here from their
definition, not copied.

    poly16_reference.py                 prints the reference arrays as C++
    poly16_reference.py --check FILE    compares them with the literals in
                                        FILE, bit for bit; exit status 1 on
                                        any difference

Standard library only.
"""
import math
import re
import sys

N = 17
HALVES = 8
# The point of the evaluation test, in sample steps from the first sample.
X = 8.4375


def samples():
    """A GPS coordinate sampled every 900 s: 26560 km radius, 43082 s period.

    These come from the C library's cosine; the fit below uses only + - * /.
    """
    return [26560000.0 * math.cos(2 * math.pi * (i - 8) * 900.0 / 43082.0 + 0.3) for i in range(N)]


def r(m):
    """1/m as the nearest double, used as a factor."""
    return 1.0 / m


def complete_homogeneous(degree, nodes):
    """The sum of all products of `degree` nodes, repetition allowed (exact)."""
    h = [1] + [0] * degree  # h[d] over the nodes taken so far
    for x in nodes:
        for d in range(1, degree + 1):
            h[d] += x * h[d - 1]
    return h[degree]


def eliminate(V):
    """From V[1..8], a degree-7 polynomial in v at v = 1, 4, ..., 64, to its
    coefficients w[1..8] (w[j] of v^(j-1))."""
    E = [0.0] * HALVES
    E[0] = V[1]
    for n in range(2, HALVES + 1):  # divided differences on the nodes 1, 4, ..., n^2
        t = V[n]
        for j in range(1, n):
            t = (t - E[j - 1]) * r(n * n - j * j)
        E[n - 1] = t
    w = [0.0] * (HALVES + 1)
    w[8] = E[7]
    for m in range(6, 0, -1):  # Newton form to powers of v, highest first
        nodes = [k * k for k in range(1, m + 2)]
        t = E[m]
        for n in range(7, m, -1):
            t = t - float(complete_homogeneous(n - m, nodes)) * w[n + 1]
        w[m + 1] = t
    t = V[1]
    for j in range(8, 1, -1):
        t = t - w[j]
    w[1] = t
    return w


def fit(y):
    """Coefficients c[0..16] of powers of u = x - 8 through y[i] at u = i - 8."""
    even = [0.0] * (HALVES + 1)
    odd = [0.0] * (HALVES + 1)
    for k in range(1, HALVES + 1):
        kd = float(k)
        even[k] = ((y[8 - k] + y[8 + k]) - (y[8] + y[8])) / (kd * kd + kd * kd)
        odd[k] = (y[8 + k] - y[8 - k]) / (kd + kd)
    we = eliminate(even)
    wo = eliminate(odd)
    c = [0.0] * N
    c[0] = y[8]
    for j in range(1, HALVES + 1):
        c[2 * j] = we[j]
        c[2 * j - 1] = wo[j]
    return c


def value_and_derivative(c, x):
    """Horner in u = x - 8 for the value and for the derivative per step."""
    u = x - 8
    a = c[16] * u + c[15]
    for j in range(14, 0, -1):
        a = a * u + c[j]
    value = a * u + c[0]
    dc = [0.0] + [float(i) * c[i] for i in range(1, N)]
    a = dc[16] * u + dc[15]
    for i in range(14, 1, -1):
        a = a * u + dc[i]
    return value, a * u + dc[1]


def reference():
    y = samples()
    c = fit(y)
    value, derivative = value_and_derivative(c, X)
    return {"samples": y, "coefficients": c, "value": [value], "derivative": [derivative]}


HEX = r"-?0x[0-9a-fA-F.]+p[-+]?\d+"


def committed(text):
    """The same quantities as the test file writes them."""
    def array(name):
        m = re.search(name + r"\[n\]\s*=\s*\{(.*?)\};", text, re.S)
        return [float.fromhex(h) for h in re.findall(HEX, m.group(1))] if m else None

    def single(pattern):
        m = re.search(pattern, text)
        return [float.fromhex(m.group(1))] if m else None

    return {
        "samples": array("referenceSamples"),
        "coefficients": array("referenceCoefficients"),
        "value": single(r"valueDeriv\(" + re.escape(repr(X)) + r", &d\), (" + HEX + r")\)"),
        "derivative": single(r"EXPECT_EQ\(d, (" + HEX + r")\)"),
    }


def check(path):
    with open(path, encoding="utf-8") as f:
        found = committed(f.read())
    want = reference()
    faults = 0
    for key, values in want.items():
        got = found[key]
        if got is None or len(got) != len(values):
            print(f"{path}: no {len(values)} {key} found")
            faults += 1
            continue
        for i, (g, w) in enumerate(zip(got, values)):
            if g.hex() != w.hex():
                print(f"{key}[{i}]: the file has {g.hex()}, regenerated {w.hex()}")
                faults += 1
    if faults == 0:
        print(f"{path}: all {sum(len(v) for v in want.values())} reference values regenerated bit for bit")
    return 1 if faults else 0


def cpp_array(name, values):
    lines = [f"const double {name}[n] = {{"]
    for i in range(0, len(values), 4):
        lines.append("    " + ", ".join(v.hex() for v in values[i:i + 4]) + ",")
    lines[-1] = lines[-1].rstrip(",") + "};"
    return "\n".join(lines)


def main(argv):
    if len(argv) == 3 and argv[1] == "--check":
        return check(argv[2])
    if len(argv) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    ref = reference()
    print(cpp_array("referenceSamples", ref["samples"]))
    print(cpp_array("referenceCoefficients", ref["coefficients"]))
    print(f"// value and derivative at x = {X!r}")
    print(f"EXPECT_EQ(p.valueDeriv({X!r}, &d), {ref['value'][0].hex()});")
    print(f"EXPECT_EQ(d, {ref['derivative'][0].hex()});")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
