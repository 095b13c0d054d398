#!/usr/bin/env bash
# Fails, naming the files, when headers of src/ include each other in a circle. A header and its
# .cpp count as one unit, so a header whose .cpp includes a header that includes it back is a
# circle too: such units can only be built, read and tested together. Prints nothing when there
# is none.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
exec python3 - "$here/src" <<'PYTHON'
import os
import re
import sys

root = sys.argv[1]
include = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)

# unit (path below src/ without its extension) -> {included unit: the file that includes it}
edges = {}
for folder, _, names in os.walk(root):
    for name in names:
        if not name.endswith((".h", ".cpp")):
            continue
        path = os.path.join(folder, name)
        unit = os.path.splitext(os.path.relpath(path, root))[0]
        with open(path, encoding="utf-8", errors="replace") as source:
            text = source.read()
        targets = edges.setdefault(unit, {})
        for header in include.findall(text):
            # Includes are written from the include root, src/; others are not the project's.
            if not os.path.isfile(os.path.join(root, header)):
                continue
            target = os.path.splitext(header)[0]
            if target != unit:
                targets.setdefault(target, os.path.relpath(path, root))

# Tarjan's strongly connected components, without recursion.
index, low, on_stack, stack, circles = {}, {}, set(), [], []
counter = 0
for start in sorted(edges):
    if start in index:
        continue
    work = [(start, iter(sorted(edges.get(start, {}))))]
    index[start] = low[start] = counter
    counter += 1
    stack.append(start)
    on_stack.add(start)
    while work:
        unit, children = work[-1]
        child = next(children, None)
        if child is not None:
            if child not in index:
                index[child] = low[child] = counter
                counter += 1
                stack.append(child)
                on_stack.add(child)
                work.append((child, iter(sorted(edges.get(child, {})))))
            elif child in on_stack:
                low[unit] = min(low[unit], index[child])
            continue
        work.pop()
        if work:
            parent = work[-1][0]
            low[parent] = min(low[parent], low[unit])
        if low[unit] == index[unit]:
            members = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                members.append(member)
                if member == unit:
                    break
            if len(members) > 1:
                circles.append(sorted(members))

for members in sorted(circles):
    print("Include cycle: " + ", ".join(members))
    inside = set(members)
    for unit in members:
        for target, by in sorted(edges.get(unit, {}).items()):
            if target in inside:
                print(f"  {by} includes {target}.h")
sys.exit(1 if circles else 0)
PYTHON
