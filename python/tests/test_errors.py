"""Every way a call can fail: files (OSError), damaged data (DamagedFile,
with the words of brindle dump), loads that do not go through (LoadError,
with the module's messages), modules, and bad arguments (ValueError,
TypeError, KeyError). A failed call leaves nothing half made."""
import types

import pytest

import brindle
from brindle import ItemType
from conftest import cut, plain, run_tool

GUID = "{3C5D2A1E-7B4F-4E8A-9C61-0D2E5F8A7B14}"


def dump_reason(path):
    """The reason brindle dump gives for a damaged file."""
    stderr = run_tool("dump", path, check=False).stderr.strip()
    prefix = f"brindle dump: {path}: "
    assert stderr.startswith(prefix)
    return stderr[len(prefix):]


@pytest.mark.parametrize("make, error", [
    (lambda demo, tmp: tmp / "missing.grp", FileNotFoundError),
    (lambda demo, tmp: tmp, IsADirectoryError),
])
def test_a_file_that_cannot_be_read_is_an_os_error(engine, demo, tmp_path,
                                                   make, error):
    path = make(demo, tmp_path)
    with pytest.raises(error) as raised:
        engine.load(demo / "materials.grp", path)
    assert raised.value.filename == str(path)
    assert engine.groups == []


def test_a_damaged_file_is_named_with_the_reason_dump_gives(
        engine, demo, tmp_path):
    damaged = cut(demo / "shapes.grp", tmp_path)
    with pytest.raises(brindle.DamagedFile) as raised:
        engine.load(demo / "materials.grp", damaged)
    assert raised.value.filename == str(damaged)
    assert raised.value.reason == dump_reason(damaged)
    assert str(raised.value) == f"{damaged}: {raised.value.reason}"
    assert any(line.startswith("error: ") for line in raised.value.messages)
    assert engine.groups == []


@pytest.mark.parametrize("content, reason", [
    (b"hello world", 'not a channel-group file; it starts with 68 65 6C 6C '
                     '6F 20 77 6F ("hello wo")'),
    (b"", "not a channel-group file; it is empty"),
    (None, "not a channel-group file: it holds saved class instances"),
])
def test_a_file_of_another_format_is_damaged(engine, demo, tmp_path, content,
                                            reason):
    path = demo / "instances.bin"
    if content is not None:
        path = tmp_path / "other"
        path.write_bytes(content)
    with pytest.raises(brindle.DamagedFile) as raised:
        engine.load(path)
    assert raised.value.reason.startswith(reason)


def test_a_group_loaded_before_the_group_it_needs_names_that_group(
        engine, demo):
    shapes, materials = demo / "shapes.grp", demo / "materials.grp"
    with pytest.raises(brindle.LoadError) as raised:
        engine.load(shapes, materials)
    failure = raised.value
    assert failure.filename == str(shapes)
    assert (f"load {materials} (which defines it) before {shapes}"
            in failure.reason)
    assert "trace: Error interface not found! Box" in failure.messages
    assert engine.groups == []
    assert len(engine.load(materials, shapes)) == 2


def test_groups_of_earlier_loads_stay_when_a_load_fails(engine, demo):
    materials = engine.load(demo / "materials.grp")
    with pytest.raises(FileNotFoundError):
        engine.load(demo / "missing.grp")
    assert engine.groups == [materials]


@pytest.mark.parametrize("module, error, text", [
    ("missing.so", FileNotFoundError, "missing.so"),
    ("not-a-library.so", brindle.Error, "cannot load module"),
])
def test_a_module_that_cannot_be_loaded(tmp_path, module, error, text):
    (tmp_path / "not-a-library.so").write_text("text")
    with pytest.raises(error, match=text):
        brindle.Engine(tmp_path / module)


@pytest.fixture
def parts(demo_project, tmp_path):
    """The demo project with a second combination of Material only, one
    class instance of each, and a group made new."""
    materials, shapes = demo_project
    box = shapes.combination("Box")
    plates = shapes.channels[0].new_combination("Plates")
    plates.add_interface(materials.interface("Material"))
    engine = shapes.channels[0].group
    return types.SimpleNamespace(
        materials=materials, shapes=shapes, box=box, plates=plates,
        shape=shapes.interface("Shape"),
        material=materials.interface("Material"),
        instance=box.new_instance(), plate=plates.new_instance(),
        tmp=tmp_path, group=engine)


BAD_ARGUMENTS = {
    "item type 14": (lambda p: p.shape.add_member(14, "x"), ValueError,
                     "item type is 0 to 13"),
    "item type -1": (lambda p: p.shape.add_member(-1, "x"), ValueError,
                     "item type is 0 to 13"),
    "name too long": (lambda p: p.shape.add_member(1, "x" * 79), ValueError,
                      "79 bytes long"),
    "name too long in UTF-8": (
        lambda p: setattr(p.shape, "name", "ä" * 40), ValueError,
        "80 bytes long"),
    "NUL in a name": (lambda p: setattr(p.box, "name", "a\0b"), ValueError,
                      "NUL"),
    "name not a str": (lambda p: setattr(p.shape, "name", 5), TypeError,
                       "must be a str"),
    "pool name too long": (
        lambda p: setattr(p.shapes, "pool_name", "p" * 80), ValueError,
        "80 bytes long"),
    "malformed GUID": (
        lambda p: setattr(p.box.template["OnDraw"], "guid", "{nope}"),
        ValueError, "not a GUID"),
    "vector of two": (lambda p: p.instance.__setitem__("Position", (1, 2)),
                      ValueError, "three numbers"),
    "vector of text": (lambda p: p.instance.__setitem__("Position", "abc"),
                       TypeError, "three numbers"),
    "matrix of fifteen": (
        lambda p: p.instance.__setitem__("Transform", [0.0] * 15),
        ValueError, "sixteen numbers"),
    "matrix row of three": (
        lambda p: p.instance.__setitem__("Transform", [(1, 2, 3)] * 4),
        ValueError, "four rows of four"),
    "number as text": (lambda p: p.instance.__setitem__("Size", "1"),
                       TypeError, "must be a number"),
    "number beyond a float": (lambda p: p.instance.__setitem__("Size", 1e39),
                              ValueError, "32-bit float"),
    "text as number": (lambda p: p.instance.__setitem__("Name", 3),
                       TypeError, "must be a str"),
    "function assigned": (lambda p: p.instance.__setitem__("OnDraw", "x"),
                          TypeError, "through its attributes"),
    "channel default assigned": (
        lambda p: setattr(p.shape.member("Samples"), "default", GUID),
        TypeError, "through its attributes"),
    "member not held": (lambda p: p.plate[p.shape.member("Size")], KeyError,
                        "does not hold member"),
    "no member of the name": (lambda p: p.plate["Size"], KeyError,
                              "holds no member"),
    "key not a member": (lambda p: p.instance[3], TypeError,
                         "a Member or its name"),
    "no such interface": (lambda p: p.shapes.interface("Nope"), KeyError,
                          "no interface"),
    "position taken": (lambda p: p.plates.add_interface(p.shape, 0),
                       ValueError, "holds interface"),
    "position beyond the next": (lambda p: p.plates.add_interface(p.shape, 2),
                                 ValueError, "0 to 1"),
    "position not a number": (lambda p: p.plates.add_interface(p.shape, "1"),
                              TypeError, "incompatible"),
    "saving what is no class instance": (
        lambda p: p.box.save_instances([p.box]), TypeError,
        "saves ClassInstances"),
    "parameter index 101": (
        lambda p: p.box.template["OnDraw"].set_parameter(101, "x", GUID),
        ValueError, "0 to 100"),
    "no such parameter": (
        lambda p: p.box.template["OnDraw"].remove_parameter(5), KeyError,
        "5"),
    "class instance of another combination": (
        lambda p: p.box.remove_instance(p.plate), ValueError,
        "not one of combination"),
    "saving another combination's class instance": (
        lambda p: p.box.save_instances([p.plate]), ValueError,
        "not one of combination"),
    "member of another interface": (
        lambda p: p.shape.remove_member(p.material.member("Name")),
        ValueError, "not a member of"),
    "interface of another channel": (
        lambda p: p.shapes.channels[0].remove_interface(p.material),
        ValueError, "not an interface of this channel"),
    "combination of another channel": (
        lambda p: p.materials.channels[0].remove_combination(p.box),
        ValueError, "not a combination of this channel"),
    "interface not held": (lambda p: p.plates.remove_interface(p.shape),
                           ValueError, "does not hold"),
}


@pytest.mark.parametrize("action, error, text", BAD_ARGUMENTS.values(),
                         ids=BAD_ARGUMENTS.keys())
def test_a_bad_argument_is_refused_and_changes_nothing(parts, action, error,
                                                       text):
    def state():
        return ([plain(v) for v in parts.box.template.values()],
                [plain(v) for v in parts.instance.values()],
                [m.name for m in parts.shape.members], parts.box.positions)

    before = state()
    with pytest.raises(error, match=text):
        action(parts)
    assert state() == before


def test_a_name_two_interfaces_share_is_given_with_its_interface(parts):
    parts.shape.add_member(ItemType.TEXT_SHARED, "Name").default = "shape"
    with pytest.raises(KeyError, match='"Interface.Member"'):
        parts.instance["Name"]
    assert (parts.instance["Shape.Name"], parts.instance["Material.Name"]) == (
        "shape", "plain")


def test_a_group_without_a_file_is_saved_to_a_path(engine):
    group = engine.new_group("New")
    with pytest.raises(ValueError, match="no file yet"):
        group.save()
    with pytest.raises(ValueError, match="save it before a reload"):
        engine.reload()
    with pytest.raises(TypeError, match="at least one path"):
        engine.load()


FILE_ERRORS = {
    "group into a missing folder": (
        lambda p: p.shapes.save(p.tmp / "missing" / "shapes.grp"),
        FileNotFoundError),
    "class instances into a missing folder": (
        lambda p: p.box.save_instances([p.instance],
                                       p.tmp / "missing" / "i.bin"),
        FileNotFoundError),
    "group over a folder": (lambda p: p.shapes.save(p.tmp),
                            IsADirectoryError),
    "class instances over a folder": (
        lambda p: p.box.save_instances([p.instance], p.tmp),
        IsADirectoryError),
    "class instances from a missing file": (
        lambda p: p.box.load_instances(p.tmp / "missing.bin"),
        FileNotFoundError),
    "class instances from a folder": (
        lambda p: p.box.load_instances(p.tmp), IsADirectoryError),
    "dump of a missing file": (lambda p: brindle.dump(p.tmp / "missing.grp"),
                               FileNotFoundError),
}


@pytest.mark.parametrize("action, error", FILE_ERRORS.values(),
                         ids=FILE_ERRORS.keys())
def test_files_that_cannot_be_used_are_os_errors(parts, action, error):
    with pytest.raises(error):
        action(parts)
    assert parts.box.instances == [parts.instance]


def test_damaged_class_instances_make_none(parts, demo, tmp_path):
    damaged = cut(demo / "instances.bin", tmp_path)
    for source in (damaged, damaged.read_bytes()):
        with pytest.raises(brindle.DamagedFile) as raised:
            parts.box.load_instances(source)
        assert raised.value.reason == dump_reason(damaged)
    assert raised.value.filename is None
    assert str(raised.value).startswith("saved class instances: damaged")
    assert parts.box.instances == [parts.instance]


@pytest.mark.parametrize("source, reason", [
    (lambda p, demo: demo / "shapes.grp",
     "not saved class instances: a channel-group file"),
    (lambda p, demo: b"\x00\x01", "not saved class instances; it starts with"),
])
def test_other_data_is_not_class_instances(parts, demo, source, reason):
    with pytest.raises(brindle.DamagedFile) as raised:
        parts.box.load_instances(source(parts, demo))
    assert raised.value.reason.startswith(reason)


def test_class_instances_of_another_combination_do_not_load(parts):
    saved = parts.plates.save_instances([parts.plate, parts.plate])
    with pytest.raises(brindle.LoadError) as raised:
        parts.box.load_instances(saved)
    assert raised.value.reason == ('class instance 0 did not load into '
                                   'combination "Box"')
    assert ("trace: Error interface not found! skipping instance load Box"
            in raised.value.messages)
    assert parts.box.instances == [parts.instance]


def test_dump_of_another_format_is_damaged(tmp_path):
    other = tmp_path / "other.txt"
    other.write_text("plain text")
    with pytest.raises(brindle.DamagedFile, match="not a channel-group file"):
        brindle.dump(other)
