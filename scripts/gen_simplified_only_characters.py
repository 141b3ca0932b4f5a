#!/usr/bin/env python3
"""Writes the table of simplified-only Chinese characters that the catalog tests read.

A character is simplified-only when OpenCC's simplified-to-traditional character dictionary
(STCharacters) maps it only to other characters and it is not a variant form that Taiwan or Hong
Kong writes (it occurs in neither TWVariants nor HKVariants). So 说, 发 and 网 are simplified-only,
while 台 (which also maps to itself), 着, 裏 and 群 (variant forms) are not.

Needs Debian's opencc (the opencc_dict tool) and libopencc-data; the table is committed, so the
build and the tests do not. Run it again after an OpenCC update:

  scripts/gen_simplified_only_characters.py [--data /usr/share/opencc] [--out FILE]
"""

import argparse
import os
import subprocess
import sys
import tempfile


def read_dictionary(data, name):
    """The dictionary as {key: [values]}, dumped to text with opencc_dict."""
    with tempfile.TemporaryDirectory() as folder:
        text = os.path.join(folder, name + ".txt")
        subprocess.run(["opencc_dict", "-i", os.path.join(data, name + ".ocd2"), "-o", text,
                        "-f", "ocd2", "-t", "text"], check=True)
        entries = {}
        with open(text, encoding="utf-8") as handle:
            for line in handle:
                key, _, values = line.rstrip("\n").partition("\t")
                entries[key] = values.split(" ")
        return entries


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    arguments = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    arguments.add_argument("--data", default="/usr/share/opencc")
    arguments.add_argument("--out", default=os.path.join(root, "tests", "l10n", "simplified_only_characters.txt"))
    options = arguments.parse_args()

    variants = set()
    for name in ("TWVariants", "HKVariants"):
        for key, values in read_dictionary(options.data, name).items():
            variants.add(key)
            variants.update(values)
    characters = sorted(key for key, values in read_dictionary(options.data, "STCharacters").items()
                        if len(key) == 1 and key not in values and key not in variants)
    lines = ["# Simplified-only Chinese characters, made by scripts/gen_simplified_only_characters.py from",
             "# OpenCC's STCharacters, TWVariants and HKVariants; 64 characters a line."]
    lines += ["".join(characters[start:start + 64]) for start in range(0, len(characters), 64)]
    with open(options.out, "w", encoding="utf-8", newline="\n") as handle:
        handle.write("\n".join(lines) + "\n")
    print(f"{len(characters)} characters", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
