#!/usr/bin/env python3
"""The floor check catches each fault it is there for, on small made-up trees."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_floors import check  # noqa: E402


def tree(layers, files):
    root = tempfile.mkdtemp(prefix="floors.")
    with open(os.path.join(root, "CMakeLists.txt"), "w", encoding="utf-8") as cmake:
        cmake.write("\n".join(layers) + "\n")
    for path, text in files.items():
        os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
        with open(os.path.join(root, path), "w", encoding="utf-8") as out:
            out.write(text)
    return root


LOW_HIGH = ["nevrath_layer(low)", "nevrath_layer(high USES low)"]
CASES = [
    # (what, layers, files, a word every fault line of the case holds, or None for no fault)
    ("a sound tree", LOW_HIGH,
     {"src/low/a.h": "", "src/high/b.cpp": '#include "low/a.h"\n'}, None),
    ("a lower folder includes a higher one's header", LOW_HIGH,
     {"src/low/a.cpp": '#include "high/b.h"\n', "src/high/b.cpp": '#include "low/a.h"\n'},
     "does not use"),
    ("a link that no include asks for", LOW_HIGH,
     {"src/low/a.h": "", "src/high/b.cpp": "\n"}, "includes none"),
    ("a circle of uses", ["nevrath_layer(low USES high)", "nevrath_layer(high USES low)"],
     {"src/low/a.cpp": '#include "high/b.h"\n', "src/high/b.cpp": '#include "low/a.h"\n'},
     "not below"),
    ("a host header above the platform floors", ["nevrath_layer(low PLATFORM)", "nevrath_layer(high USES low)"],
     {"src/low/a.cpp": "#include <unistd.h>\n", "src/high/b.cpp": '#include "low/a.h"\n#include <sys/stat.h>\n'},
     "no platform floor"),
    ("a folder that is no library", LOW_HIGH,
     {"src/low/a.h": "", "src/high/b.cpp": '#include "low/a.h"\n', "src/stray/c.cpp": ""},
     "no library"),
]


def main():
    failed = 0
    for what, layers, files, word in CASES:
        faults = check(tree(layers, files))
        ok = not faults if word is None else bool(faults) and all(word in f for f in faults)
        if not ok:
            failed += 1
            print(f"FAIL {what}: {faults}")
    print("every case answered as expected" if not failed else f"{failed} cases failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
