#!/usr/bin/env python3
"""Converts an RTF report with LibreOffice (headless, a private profile) to HTML and prints the
colour the suite shows each coloured text in.

usage: office_colours.py PROFILE_DIR OUT_DIR FILE

Prints "TEXT: #rrggbb" per text inside an element with a colour (font color or a CSS color),
blanks collapsed. Exit 1 when the suite wrote no file; exit 2 on bad usage.
"""
import re
import sys
from html.parser import HTMLParser

from officerun import run_html_reader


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
    return run_html_reader(__doc__, Colours, lambda reader: reader.found)


if __name__ == "__main__":
    sys.exit(main())
