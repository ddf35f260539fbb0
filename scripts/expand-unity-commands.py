#!/usr/bin/env python3
"""Writes OUT_DIR/compile_commands.json from BUILD_DIR's, with each batch of sources (a unity
file) replaced by one entry per source it includes, for tools that read one source at a time.

Usage: expand-unity-commands.py BUILD_DIR OUT_DIR
"""
import json
import os
import re
import sys

build, out = sys.argv[1], sys.argv[2]
entries = []
with open(os.path.join(build, 'compile_commands.json')) as text:
    for entry in json.load(text):
        if '/Unity/unity_' not in entry['file']:
            entries.append(entry)
            continue
        with open(entry['file']) as batch:
            sources = re.findall(r'#include "([^"]+\.cpp)"', batch.read())
        for source in sources:
            single = dict(entry)
            single['file'] = source
            single['command'] = entry['command'].replace(entry['file'], source)
            entries.append(single)
os.makedirs(out, exist_ok=True)
with open(os.path.join(out, 'compile_commands.json'), 'w') as text:
    json.dump(entries, text, indent=1)
