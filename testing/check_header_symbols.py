#!/usr/bin/env python3
"""Checks that the libraries define everything the public headers declare.

A function or variable declared in an installed header (contract/include/
interfacecreation/, include/interfacecreation/, host/include/brindle/)
without a definition in the headers themselves must be exported by one of
the shared libraries given: otherwise a module author's call compiles and
then fails to link. Pure virtual, deleted, defaulted and inline functions,
templates and anything defined in a header need no symbol.

clang++ lists the declarations with their mangled names (its JSON syntax
tree of one translation unit including every public header); `nm -D` lists
what the libraries export.

  check_header_symbols.py ROOT CLANGXX LIBRARY...
"""

import json
import os
import subprocess
import sys
import tempfile

PUBLIC_ROOTS = ("contract/include/interfacecreation/",
                "include/interfacecreation/", "platform/include/brindle/",
                "host/include/brindle/")
FUNCTION_KINDS = {"FunctionDecl", "CXXMethodDecl", "CXXConstructorDecl",
                  "CXXDestructorDecl", "CXXConversionDecl"}
# Kinds whose children are declarations of the same scope.
SCOPE_KINDS = {"NamespaceDecl", "CXXRecordDecl", "LinkageSpecDecl"}


def public_headers(root):
    headers = []
    for folder in PUBLIC_ROOTS:
        for name in sorted(os.listdir(os.path.join(root, folder))):
            if name.endswith(".h"):
                headers.append(os.path.join(folder, name))
    return headers


def syntax_tree_chunks(dump):
    """The top-level declarations of the dump, each as (text, file).

    clang prints one key per line with two spaces per level, so a top-level
    declaration is the text from a line "    {" to the next "    }" or
    "    },". A location names its file only when it differs from the one
    printed before, so the file of a declaration without one is the last
    file named before it.
    """
    last_file = None
    chunk = None
    previous = ""
    for line in dump:
        stripped = line.lstrip()
        # "includedFrom" names the including file, not a location's.
        if (stripped.startswith('"file": ') and
                not previous.startswith('"includedFrom": ')):
            last_file = json.loads(stripped[len('"file": '):].rstrip(",\n"))
        previous = stripped
        if chunk is None:
            if line == "    {\n":
                chunk = [line]
                chunk_file = last_file
            continue
        chunk.append(line)
        if line in ("    }\n", "    },\n"):
            yield "".join(chunk).rstrip(",\n"), chunk_file
            chunk = None


def own_location(node, file_before):
    """The file of a node's own location, or file_before when not named."""
    loc = node.get("loc", {})
    for where in (loc.get("expansionLoc"), loc):
        if where and "file" in where:
            return where["file"]
    return file_before


def is_public(path):
    return path is not None and any(root in path for root in PUBLIC_ROOTS)


def visit(node, file_before, declared, defined):
    """Collects the node's declarations (mangled names of those that need a
    symbol, and of those defined in the headers); answers the last file the
    node's text names, which is where its next sibling's locations are."""
    head = {key: value for key, value in node.items() if key != "inner"}
    here = own_location(node, file_before)
    current = last_file_in(head, file_before)
    kind = node.get("kind")
    if kind in SCOPE_KINDS and not node.get("isImplicit"):
        for child in node.get("inner", []):
            current = visit(child, current, declared, defined)
        return current
    if is_public(here) and not node.get("isImplicit"):
        note_declaration(node, here, declared, defined)
    return last_file_in(node, file_before)


def note_declaration(node, path, declared, defined):
    kind = node.get("kind")
    name = node.get("mangledName")
    if name is None:
        return
    if kind in FUNCTION_KINDS:
        has_body = any(c.get("kind") == "CompoundStmt"
                       for c in node.get("inner", []))
        needs_no_symbol = (node.get("pure") or node.get("inline") or
                           node.get("constexpr") or
                           node.get("explicitlyDeleted") or
                           "explicitlyDefaulted" in node)
        if has_body or needs_no_symbol:
            defined.add(name)
        else:
            declared[name] = describe(node, path)
    elif kind == "VarDecl":
        if node.get("constexpr") or node.get("inline"):
            return
        if "init" in node:
            defined.add(name)
        elif node.get("storageClass") in ("extern", "static"):
            declared[name] = describe(node, path)


def last_file_in(node, file_before):
    found = file_before
    stack = [node]
    while stack:
        current = stack.pop()
        if isinstance(current, dict):
            # Keys in printing order; push reversed so they pop in order.
            for key in reversed(list(current.keys())):
                value = current[key]
                if key == "file" and isinstance(value, str):
                    found = value
                elif key != "includedFrom" and isinstance(value, (dict, list)):
                    stack.append(value)
        elif isinstance(current, list):
            stack.extend(reversed(current))
    return found


def describe(node, path):
    line = node.get("loc", {}).get("line", "?")
    return "%s (%s, line %s)" % (node.get("name", "?"), path, line)


def exported_symbols(libraries):
    symbols = set()
    for library in libraries:
        out = subprocess.run(["nm", "-D", "--defined-only", library],
                             check=True, capture_output=True, text=True).stdout
        for line in out.splitlines():
            fields = line.split()
            if len(fields) >= 3:
                symbols.add(fields[2].split("@")[0])
    return symbols


def main():
    if len(sys.argv) < 4:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    root, clangxx, libraries = sys.argv[1], sys.argv[2], sys.argv[3:]
    root = os.path.abspath(root)
    headers = public_headers(root)
    with tempfile.TemporaryDirectory() as work:
        unit = os.path.join(work, "all_headers.cpp")
        with open(unit, "w") as out:
            for header in headers:
                out.write('#include "%s"\n' % header.split("include/", 1)[1])
        dump_path = os.path.join(work, "ast.json")
        with open(dump_path, "w") as dump:
            subprocess.run([clangxx, "-std=c++17", "-fsyntax-only",
                            "-I" + os.path.join(root, "contract/include"),
                            "-I" + os.path.join(root, "include"),
                            "-I" + os.path.join(root, "platform/include"),
                            "-I" + os.path.join(root, "host/include"),
                            "-Xclang", "-ast-dump=json", unit],
                           check=True, stdout=dump)
        declared = {}
        defined = set()
        with open(dump_path) as dump:
            for text, file_before in syntax_tree_chunks(dump):
                # Only declarations that name or continue a public header
                # are decoded; the standard library's are passed over.
                if not (is_public(file_before) or
                        any(root in text for root in PUBLIC_ROOTS)):
                    continue
                visit(json.loads(text), file_before, declared, defined)
    exported = exported_symbols(libraries)
    missing = sorted(what for name, what in declared.items()
                     if name not in defined and name not in exported)
    for what in missing:
        print("declared in a public header, not exported by the libraries: " +
              what)
    if missing:
        return 1
    print("%d declarations of %d public headers: all exported" %
          (len(declared), len(headers)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
