"""Runs LibreOffice headless with a private profile, as the office readers of this folder do."""
import os
import subprocess


def convert(profile, out_dir, target, names):
    """Converts the files to the target format into out_dir; what it prints is dropped."""
    subprocess.run(["soffice", "-env:UserInstallation=file://" + os.path.abspath(profile),
                    "--headless", "--convert-to", target, "--outdir", out_dir] + list(names),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
