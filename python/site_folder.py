"""Prints the folder where the Python running this finds packages that are
installed under the prefix given: the site folder on its path that lies in
the prefix (Debian: PREFIX/lib/python3/dist-packages for /usr,
PREFIX/lib/python3.X/dist-packages for /usr/local), else the prefix's
standard one (PREFIX/lib/python3.X/site-packages, which PYTHONPATH names).
"""
import os
import site
import sys
import sysconfig


def site_folder(prefix):
    prefix = os.path.abspath(prefix)
    versioned = "python%d.%d" % sys.version_info[:2]
    inside = [
        folder for folder in site.getsitepackages()
        if os.path.relpath(folder, prefix).split(os.sep)[0] == "lib"
    ]
    inside.sort(key=lambda folder: versioned not in folder)
    if inside:
        return inside[0]
    return sysconfig.get_path("platlib", "posix_prefix",
                              {"base": prefix, "platbase": prefix})


if __name__ == "__main__":
    print(site_folder(sys.argv[1]))
