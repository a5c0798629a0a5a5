"""Runs LibreOffice headless with a private profile, as the office readers of this folder do."""
import os
import subprocess
import sys


def convert(profile, out_dir, target, names):
    """Converts the files to the target format into out_dir; what it prints is dropped."""
    subprocess.run(["soffice", "-env:UserInstallation=file://" + os.path.abspath(profile),
                    "--headless", "--convert-to", target, "--outdir", out_dir] + list(names),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)


def html_of(profile, out_dir, name):
    """Converts the file to HTML into out_dir and gives the HTML text, or None after printing
    the error when the suite wrote no conversion."""
    convert(profile, out_dir, "html", [name])
    converted = os.path.join(out_dir, os.path.splitext(os.path.basename(name))[0] + ".html")
    if not os.path.exists(converted):
        print("error: no conversion of " + name)
        return None
    with open(converted, encoding="utf-8") as source:
        return source.read()


def run_html_reader(usage, make_reader, lines_of):
    """The main of a reader over the HTML the suite converts the file of the command line
    PROFILE_DIR OUT_DIR FILE to: feeds it to a new reader and prints the reader's lines. Gives
    the exit status: 0, 1 without a conversion, 2 on bad usage."""
    if len(sys.argv) != 4:
        print(usage, file=sys.stderr)
        return 2
    profile, out_dir, name = sys.argv[1:]
    html = html_of(profile, out_dir, name)
    if html is None:
        return 1
    reader = make_reader()
    reader.feed(html)
    for line in lines_of(reader):
        print(line)
    return 0


def convert_flat_ods(profile, out_dir, name, as_shown):
    """Checks that the flat ODS file is well-formed XML, then converts it to CSV (every sheet;
    as_shown: the cells with their formats applied) and back to flat ODS. Gives the CSV files in
    sheet order and the round trip's name, or None after printing the error."""
    import glob
    import xml.etree.ElementTree as ET
    try:
        ET.parse(name)
    except ET.ParseError as error:
        print("error: not well-formed: %s" % error)
        return None
    base = os.path.splitext(os.path.basename(name))[0]
    csv_dir = os.path.join(out_dir, "csv")
    fods_dir = os.path.join(out_dir, "fods")
    # Token 9: the cells as shown; token 12 -1: every sheet into a file of its own.
    convert(profile, csv_dir, "csv:Text - txt - csv (StarCalc):59,34,76,1,,0,false,true,%s,"
            "false,false,-1" % ("true" if as_shown else "false"), [name])
    convert(profile, fods_dir, "fods", [name])
    sheets = sorted(glob.glob(os.path.join(csv_dir, base + "-*.csv")))
    round_trip = os.path.join(fods_dir, base + ".fods")
    if not sheets or not os.path.exists(round_trip):
        print("error: a conversion is missing")
        return None
    return sheets, round_trip
