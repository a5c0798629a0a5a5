#!/usr/bin/env python3
"""Converts an RTF report with LibreOffice (headless, a private profile) to HTML and prints the
colour the suite shows each coloured text in.

usage: office_colours.py PROFILE_DIR OUT_DIR FILE

Prints "TEXT: #rrggbb" per text inside an element with a colour (font color or a CSS color),
blanks collapsed. Exit 1 when the suite wrote no file; exit 2 on bad usage.
"""
import os
import re
import sys
from html.parser import HTMLParser

from officerun import convert


class Colours(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack = []
        self.found = []

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        colour = attrs.get("color")
        match = re.search(r"(?:^|;)\s*color:\s*(#[0-9a-fA-F]{6})", attrs.get("style") or "")
        if match:
            colour = match.group(1)
        self.stack.append((tag, colour.lower() if colour else None))

    def handle_endtag(self, tag):
        for i in range(len(self.stack) - 1, -1, -1):
            if self.stack[i][0] == tag:
                del self.stack[i:]
                break

    def handle_data(self, data):
        text = " ".join(data.split())
        colours = [colour for _, colour in self.stack if colour]
        if text and colours:
            self.found.append("%s: %s" % (text, colours[-1]))


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    profile, out_dir, name = sys.argv[1:]
    convert(profile, out_dir, "html", [name])
    converted = os.path.join(out_dir, os.path.splitext(os.path.basename(name))[0] + ".html")
    if not os.path.exists(converted):
        print("error: no conversion of " + name)
        return 1
    reader = Colours()
    with open(converted, encoding="utf-8") as source:
        reader.feed(source.read())
    for line in reader.found:
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
