#!/usr/bin/env python3
"""Sources compiled in one batch share one translation unit, so two of them defining a file-local
function, constant or type of the same name either fail to build or, worse, let one file call the
other's overload. Lists every such name; exit status 1 when there is one.

Usage: check-unity-names.py BUILD_DIR
"""
import collections
import glob
import re
import sys

DEFINITION = re.compile(
    r'^(?:static\s+|inline\s+|constexpr\s+|template\s*<[^>]*>\s*)*'
    r'[A-Za-z_][\w:<>,\s\*&]*?[\s\*&](\w+)\s*\(')
CONSTANT = re.compile(r'^(?:static\s+)?(?:constexpr|const)\s+[\w:<>]+\s+(\w+)\s*[={]')
TYPE = re.compile(r'^(?:struct|class|enum class|enum)\s+(\w+)|^using\s+(\w+)\s*=')
KEYWORDS = {'if', 'for', 'while', 'switch', 'return', 'operator', 'sizeof'}


def file_local_names(path):
    names = set()
    local = False
    with open(path, errors='replace') as source:
        for line in source:
            if line.startswith('namespace {'):
                local = True
                continue
            if local and line.startswith('}  // namespace'):
                local = False
                continue
            if not (local or line.startswith('static ')):
                continue
            for pattern in (DEFINITION, CONSTANT, TYPE):
                match = pattern.match(line)
                if match:
                    name = next(g for g in match.groups() if g)
                    if name not in KEYWORDS:
                        names.add(name)
    return names


def main():
    shared = 0
    for batch in sorted(glob.glob(sys.argv[1] + '/**/Unity/unity_*_cxx.cxx', recursive=True)):
        with open(batch) as text:
            sources = re.findall(r'#include "([^"]+\.cpp)"', text.read())
        owners = collections.defaultdict(list)
        for source in sources:
            for name in file_local_names(source):
                owners[name].append(source)
        for name, files in sorted(owners.items()):
            if len(files) > 1:
                shared += 1
                print(f'{name}: defined in {", ".join(files)} (one batch)')
    return 1 if shared else 0


if __name__ == '__main__':
    sys.exit(main())
