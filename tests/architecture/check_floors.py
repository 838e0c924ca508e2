#!/usr/bin/env python3
"""Checks the floors of the code against what its sources include.

The root CMakeLists.txt declares every folder of src/ as a library with
nevrath_layer(NAME USES ...), bottom up. This check fails when

- a folder includes a header of a folder it does not use (above all, of a
  higher floor),
- a folder uses a folder whose headers it never includes (the links say more
  than the includes),
- the uses form a circle, or a folder uses one declared after it,
- the program's own source includes anything but the top floor,
- a folder that is no platform floor (declared PLATFORM) includes a POSIX
  or ncurses header: everything above the floors is portable C++,

and, given the built program, when its symbol table holds the scripted
console that only the tests link.

Usage: check_floors.py SOURCE_DIR [PROGRAM]
"""
import os
import re
import subprocess
import sys

LAYER = re.compile(r"^\s*nevrath_layer\((\w+)(\s+PLATFORM)?((?:\s+USES(?:\s+\w+)+)?)\s*\)", re.M)
INCLUDE = re.compile(r'^\s*#\s*include\s+"(\w+)/[^"]+"', re.M)
SYSTEM_INCLUDE = re.compile(r"^\s*#\s*include\s+<([^>]+)>", re.M)
# Headers of the host system rather than of the language: the POSIX calls,
# the terminal library, glibc's own.
HOST_HEADERS = {
    "unistd.h", "fcntl.h", "dirent.h", "poll.h", "signal.h", "termios.h", "getopt.h", "pthread.h",
    "curses.h", "ncurses.h", "ncursesw/curses.h", "term.h", "langinfo.h", "malloc.h", "dlfcn.h",
    "pwd.h", "grp.h", "glob.h", "fnmatch.h", "spawn.h", "syslog.h", "sched.h", "semaphore.h",
    "netdb.h", "wordexp.h", "libgen.h",
}


def is_host_header(name):
    return name in HOST_HEADERS or name.startswith(("sys/", "linux/", "arpa/", "netinet/"))


def declared_layers(cmake_text):
    layers = []
    for name, platform, uses in LAYER.findall(cmake_text):
        words = uses.split()
        layers.append((name, words[1:] if words else [], bool(platform)))
    return layers


def included(folder_path, pattern, wanted=lambda name: True):
    """What the sources of a folder include by pattern, with the first file that does."""
    found = {}
    for entry in sorted(os.listdir(folder_path)):
        if not entry.endswith((".h", ".cpp")):
            continue
        with open(os.path.join(folder_path, entry), encoding="utf-8") as source:
            for name in pattern.findall(source.read()):
                if wanted(name):
                    found.setdefault(name, entry)
    return found


def included_folders(folder_path):
    return included(folder_path, INCLUDE)


def host_includes(folder_path):
    return included(folder_path, SYSTEM_INCLUDE, is_host_header)


def check(source_dir):
    faults = []
    with open(os.path.join(source_dir, "CMakeLists.txt"), encoding="utf-8") as cmake:
        layers = declared_layers(cmake.read())
    order = [name for name, _, _ in layers]
    uses = {name: used for name, used, _ in layers}
    platform = {name for name, _, is_platform in layers if is_platform}
    src = os.path.join(source_dir, "src")
    folders = sorted(d for d in os.listdir(src) if os.path.isdir(os.path.join(src, d)))
    for folder in folders:
        if folder not in uses:
            faults.append(f"src/{folder} is no library: declare it with nevrath_layer")
    for name, used, _ in layers:
        position = order.index(name)
        for other in used:
            if other not in uses:
                faults.append(f"{name} uses {other}, which is no library")
            elif order.index(other) >= position:
                faults.append(f"{name} uses {other}, which is not below it (a circle or an upward link)")
        if not os.path.isdir(os.path.join(src, name)):
            faults.append(f"library {name} has no folder src/{name}")
            continue
        includes = included_folders(os.path.join(src, name))
        for folder, first_file in sorted(includes.items()):
            if folder != name and folder not in used:
                faults.append(f"src/{name}/{first_file} includes {folder}/, which {name} does not use")
        for other in used:
            if other not in includes:
                faults.append(f"{name} links {other} but includes none of its headers")
        if name not in platform:
            for header, first_file in sorted(host_includes(os.path.join(src, name)).items()):
                faults.append(f"src/{name}/{first_file} includes <{header}>, but {name} is no platform floor")
    main_cpp = os.path.join(src, "main.cpp")
    if os.path.exists(main_cpp):
        with open(main_cpp, encoding="utf-8") as source:
            for folder in INCLUDE.findall(source.read()):
                if folder != "program":
                    faults.append(f"src/main.cpp includes {folder}/, not the top floor")
    return faults


def check_program(program):
    symbols = subprocess.run(["nm", "-C", program], capture_output=True, text=True, check=True).stdout
    return [f"{program} holds {line.split()[-1]}" for line in symbols.splitlines() if "Scripted" in line]


def main():
    faults = check(sys.argv[1])
    if len(sys.argv) > 2:
        faults += check_program(sys.argv[2])
    for fault in faults:
        print(fault)
    if not faults:
        print("the floors are as declared")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
