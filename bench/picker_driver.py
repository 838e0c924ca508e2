#!/usr/bin/env python3
"""Times the art file picker on the plain console: from the key that opens it
(the conversion menu's "1") until its first page is on standard output, as
the program flushes it before it waits for the next key.

Usage: picker_driver.py NEVRATH DIR FIRST-NAME RUNS
Prints "median-seconds peak-KiB" (peak resident memory of the program over
all runs)."""
import os
import resource
import select
import statistics
import subprocess
import sys
import time


def read_until(process, output, marker, limit=30.0):
    deadline = time.monotonic() + limit
    while marker not in output:
        left = deadline - time.monotonic()
        if left <= 0:
            raise SystemExit("timed out waiting for %r" % marker)
        ready, _, _ = select.select([process.stdout], [], [], left)
        if ready:
            chunk = os.read(process.stdout.fileno(), 1 << 16)
            if not chunk:
                raise SystemExit("the program ended before %r" % marker)
            output += chunk
    return output


def one_run(binary, directory, first_name):
    process = subprocess.Popen([binary], cwd=directory, stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, bufsize=0)
    output = read_until(process, b"", b"Number:")
    process.stdin.write(b"1")
    output = read_until(process, output, b"Which method")
    output = read_until(process, output, b"Number:", )
    seen = len(output)
    start = time.perf_counter()
    process.stdin.write(b"1")
    # The selection line, drawn after the page's cells: the chosen name at
    # column 16 of row 23 (the cells stand at columns 2, 18, 34, ...).
    marker = b"\n" + b" " * 16 + first_name.encode()
    page = read_until(process, output[seen:], marker)
    elapsed = time.perf_counter() - start
    process.stdin.write(b"\x1b")
    read_until(process, page, b"Select a number")
    process.stdin.write(b"3")
    process.stdin.close()
    _, status, usage = os.wait4(process.pid, 0)
    if status != 0:
        raise SystemExit("the program ended with status %d" % status)
    return elapsed, usage.ru_maxrss


def main():
    binary, directory, first_name, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    times, peak = [], 0
    for _ in range(runs):
        elapsed, kib = one_run(binary, directory, first_name)
        times.append(elapsed)
        peak = max(peak, kib)
    print("%.4f %d" % (statistics.median(times), peak))


main()
