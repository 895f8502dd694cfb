"""Fixtures of the brindle suite: engines that close after each test, the
demo's files (from `brindle demo`) copied for each test, and running the
command-line host, the C++ reader the tests compare with."""
import json
import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

import brindle

SOURCE_DIR = Path(os.environ.get("BRINDLE_SOURCE_DIR",
                                 Path(__file__).resolve().parents[2]))


def plain(value):
    """A value as plain data: function and channel values by what they
    hold, so that values compare equal."""
    if isinstance(value, brindle.FunctionValue):
        return ("function", value.guid, value.pool_name, value.public_name,
                value.parameters)
    if isinstance(value, brindle.ChannelValue):
        return ("channel", value.type, value.type_name)
    return value


def cut(path, folder):
    """A copy of the file in the folder with its end missing, cut inside an
    entry."""
    data = path.read_bytes()
    damaged = folder / ("cut-" + path.name)
    damaged.write_bytes(data[:len(data) // 2 + 7])
    return damaged


def run_tool(*arguments, check=True):
    """Runs brindle with the arguments; answers the finished process."""
    tool = os.environ.get("BRINDLE_TOOL")
    if not tool:
        pytest.fail("BRINDLE_TOOL names no brindle program (ctest sets it)")
    finished = subprocess.run([tool, *map(str, arguments)],
                              capture_output=True, text=True)
    if check and finished.returncode != 0:
        pytest.fail(f"brindle {' '.join(map(str, arguments))} exited "
                    f"{finished.returncode}: {finished.stderr}")
    return finished


def tool_dump(path, *options):
    """What `brindle dump --json` prints for the file, parsed."""
    return json.loads(run_tool("dump", "--json", *options, path,
                               check=False).stdout)


def run_python(script, *arguments, cwd=None):
    """Runs a script with this Python and the extension on its path."""
    return subprocess.run([sys.executable, str(script), *map(str, arguments)],
                          capture_output=True, text=True, cwd=cwd,
                          env=dict(os.environ))


@pytest.fixture
def engine():
    with brindle.Engine() as opened:
        yield opened


@pytest.fixture(scope="session")
def demo_files(tmp_path_factory):
    folder = tmp_path_factory.mktemp("demo")
    run_tool("demo", "--out", folder)
    return folder


@pytest.fixture
def demo(demo_files, tmp_path):
    """A copy of the demo's materials.grp, shapes.grp and instances.bin."""
    folder = tmp_path / "demo"
    shutil.copytree(demo_files, folder)
    return folder


@pytest.fixture
def demo_project(engine, demo):
    """The demo's groups loaded: (materials, shapes)."""
    return engine.load(demo / "materials.grp", demo / "shapes.grp")
