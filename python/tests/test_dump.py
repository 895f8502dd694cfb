"""brindle.dump gives what `brindle dump --json` prints: the same decoder
and the same writer, in the same options."""
import pytest

import brindle
from conftest import cut, tool_dump

OPTIONS = {
    "as it prints": ({}, []),
    "without offsets": ({"offsets": False}, ["--no-offsets"]),
    "in full hex": ({"full_hex": True}, ["--hex"]),
}


@pytest.mark.parametrize("file", ["materials.grp", "shapes.grp",
                                  "instances.bin", "cut shapes.grp",
                                  "cut instances.bin"])
@pytest.mark.parametrize("options, flags", OPTIONS.values(),
                         ids=OPTIONS.keys())
def test_dump_is_what_brindle_dump_json_prints(demo, tmp_path, file, options,
                                               flags):
    path = demo / file.split()[-1]
    if file.startswith("cut"):
        path = cut(path, tmp_path)
    dumped = brindle.dump(path, **options)
    assert dumped == tool_dump(path, *flags)
    assert dumped["damaged"] == file.startswith("cut")
    assert dumped["kind"] == ("class-instances" if file.endswith(".bin")
                              else "channel-group")
