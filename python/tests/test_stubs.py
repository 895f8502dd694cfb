"""The type stubs (brindle.pyi) name what the extension has: every public
class, function and attribute of one is in the other."""
import ast
import enum
import inspect

import brindle
from conftest import SOURCE_DIR


def defined_names(node):
    if isinstance(node, ast.FunctionDef):
        return [node.name]
    if isinstance(node, ast.AnnAssign):
        return [node.target.id]
    if isinstance(node, ast.Assign):
        return [target.id for target in node.targets]
    return []


def stub_names():
    """{name: set of attribute names} for the stub's classes, and the
    stub's functions and constants under the module's own name."""
    tree = ast.parse((SOURCE_DIR / "python" / "brindle.pyi").read_text())
    names = {"brindle": set()}
    for node in tree.body:
        if isinstance(node, ast.ClassDef):
            names[node.name] = {defined for item in node.body
                                for defined in defined_names(item)}
            names["brindle"].add(node.name)
        elif isinstance(node, ast.FunctionDef):
            names["brindle"].add(node.name)
        elif isinstance(node, ast.AnnAssign):
            names["brindle"].add(node.target.id)
    return names


def public(names):
    return {name for name in names
            if not name.startswith("_") or name in ("__version__",
                                                     "__init__")}


def test_the_stubs_name_what_the_extension_has():
    stubs = stub_names()
    assert public(dir(brindle)) == stubs["brindle"]
    for name in stubs["brindle"]:
        cls = getattr(brindle, name)
        if not inspect.isclass(cls) or issubclass(cls, BaseException):
            continue
        if issubclass(cls, enum.Enum):
            assert set(cls.__members__) == stubs[name], name
            continue
        own = {attribute for attribute in vars(cls)
               if not attribute.startswith("_")}
        expected = {attribute for attribute in stubs[name]
                    if not attribute.startswith("_")}
        assert own == expected, name
