#!/usr/bin/env python3
"""Has LibreOffice (headless, a private profile) print a report (RTF, flat ODS) to PDF and reads
the printed pages back with pdfinfo and pdftotext: what a user sees on paper, so a number or a
date too wide for its spreadsheet column reads "###" there, and a table wider than its page
loses what stands beyond the edge.

usage: office_printed.py PROFILE_DIR OUT_DIR FILE

Prints "pages: N", "page: W x H" (the first page's size in whole points), then "line: a b c"
per non-empty printed line, its words joined by single blanks. Exit 1 when a flat ODS file is
not well-formed XML or the suite wrote no PDF; exit 2 on bad usage.
"""
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

from officerun import convert


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    profile, out_dir, name = sys.argv[1:]
    if name.lower().endswith(".fods"):
        try:
            ET.parse(name)
        except ET.ParseError as error:
            print("error: not well-formed: %s" % error)
            return 1
    convert(profile, out_dir, "pdf", [name])
    pdf = os.path.join(out_dir, os.path.splitext(os.path.basename(name))[0] + ".pdf")
    if not os.path.exists(pdf):
        print("error: no conversion of " + name)
        return 1
    info = subprocess.run(["pdfinfo", pdf], stdout=subprocess.PIPE,
                          check=True).stdout.decode("utf-8")
    for line in info.splitlines():
        if line.startswith("Pages:"):
            print("pages: " + line.split()[1])
        elif line.startswith("Page size:"):
            words = line.split()
            print("page: %d x %d" % (round(float(words[2])), round(float(words[4]))))
    text = subprocess.run(["pdftotext", "-layout", pdf, "-"], stdout=subprocess.PIPE,
                          check=True).stdout.decode("utf-8")
    for line in text.splitlines():
        words = line.split()
        if words:
            print("line: " + " ".join(words))
    return 0


if __name__ == "__main__":
    sys.exit(main())
