#!/usr/bin/env python3
"""Checks that every relative link and anchor in the given Markdown files resolves.

Anchors are made as GitHub makes them from headings: lower case, punctuation other than
hyphens and underscores dropped, blanks turned into hyphens, repeats numbered -1, -2, ...
Links inside fenced code blocks and inline code are not links and are skipped."""
import re
import sys
import unicodedata
from pathlib import Path

def slug(heading):
    text = re.sub(r"!\[([^\]]*)\]\([^)]*\)", r"\1", heading)
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text)
    text = text.strip().lower()
    out = []
    for ch in text:
        cat = unicodedata.category(ch)
        if ch in "-_" or ch == " " or cat[0] in "LN" or cat == "Mn":
            out.append("-" if ch == " " else ch)
    return "".join(out)

def strip_code(text):
    lines, fenced = [], False
    for line in text.split("\n"):
        if re.match(r"^\s*(```|~~~)", line):
            fenced = not fenced
            lines.append("")
            continue
        lines.append("" if fenced else line)
    return lines

def anchors(path, cache={}):
    if path not in cache:
        seen, found = {}, set()
        for line in strip_code(path.read_text(encoding="utf-8")):
            m = re.match(r"^(#{1,6})\s+(.*?)\s*#*\s*$", line)
            if not m:
                continue
            base = slug(m.group(2))
            n = seen.get(base, 0)
            seen[base] = n + 1
            found.add(base if n == 0 else f"{base}-{n}")
        cache[path] = found
    return cache[path]

LINK = re.compile(r"!?\[(?:[^\[\]]|\[[^\]]*\])*\]\(([^)\s]+)(?:\s+\"[^\"]*\")?\)")

def main(files):
    faults = checked = 0
    for name in files:
        path = Path(name).resolve()
        for number, line in enumerate(strip_code(path.read_text(encoding="utf-8")), 1):
            line = re.sub(r"`[^`]*`", lambda m: " " * len(m.group(0)), line)
            for m in LINK.finditer(line):
                target = m.group(1)
                if re.match(r"^[a-z]+:", target):
                    continue
                checked += 1
                file_part, _, anchor = target.partition("#")
                dest = (path.parent / file_part).resolve() if file_part else path
                if not dest.exists():
                    print(f"{name}:{number}: {target}: no such file")
                    faults += 1
                    continue
                if anchor and dest.suffix == ".md" and anchor not in anchors(dest):
                    print(f"{name}:{number}: {target}: no heading makes the anchor #{anchor}")
                    faults += 1
    print(f"{checked} links checked, {faults} faults")
    return 1 if faults else 0

if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
