#!/usr/bin/env python3
"""Converts report files with LibreOffice (headless, a private profile) to HTML in one call and
prints every table row of each as the office suite read it, cell texts with blanks collapsed.

usage: office_tables.py PROFILE_DIR OUT_DIR FILE...

Prints "file NAME" before the rows of each file and "row: a | b" per row. Exit 1 when the
suite wrote no file for one of them; exit 2 on bad usage.
"""
import os
import subprocess
import sys
from html.parser import HTMLParser


class Rows(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows = []
        self.cell = None

    def handle_starttag(self, tag, attrs):
        if tag == "tr":
            self.rows.append([])
        elif tag in ("td", "th") and self.rows:
            self.cell = []

    def handle_endtag(self, tag):
        if tag in ("td", "th") and self.cell is not None:
            self.rows[-1].append(" ".join("".join(self.cell).split()))
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell.append(data)


def main():
    if len(sys.argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    profile, out_dir, files = sys.argv[1], sys.argv[2], sys.argv[3:]
    subprocess.run(["soffice", "-env:UserInstallation=file://" + os.path.abspath(profile),
                    "--headless", "--convert-to", "html", "--outdir", out_dir] + files,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    status = 0
    for name in files:
        converted = os.path.join(out_dir, os.path.splitext(os.path.basename(name))[0] + ".html")
        print("file " + os.path.basename(name))
        if not os.path.exists(converted):
            print("error: no conversion of " + name)
            status = 1
            continue
        reader = Rows()
        with open(converted, encoding="utf-8") as source:
            reader.feed(source.read())
        for row in reader.rows:
            print("row: " + " | ".join(row))
    return status


if __name__ == "__main__":
    sys.exit(main())
