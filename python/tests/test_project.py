"""Projects built, edited, saved and loaded from Python, checked against
what the module itself reads back and against the C++ reader (brindle)."""
import pytest

import brindle
from brindle import ItemType
from conftest import plain, run_tool, tool_dump

DATA_CHANNEL = "{3C5D2A1E-7B4F-4E8A-9C61-0D2E5F8A7B14}"
TEXT_CHANNEL = "{6E6FB247-4627-4FBE-8973-48344F23881E}"
FUNCTION_KIND = "{0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D}"
MATRIX = ((1.0, 2.0, 3.0, 4.0), (5.0, 6.0, 7.0, 8.0),
          (9.0, 10.0, 11.0, 12.0), (13.0, 14.0, 15.0, -16.5))


def snapshot(engine):
    """Everything the engine's groups define, as plain data."""
    def interface(i):
        return (i.name, i.guid, i.private,
                [(m.number, m.name, m.item_type, m.environment, m.class_type,
                  m.private, plain(m.default)) for m in i.members])

    def combination(c):
        template = c.template
        return (c.name, c.guid, c.private,
                [p.guid if p else None for p in c.positions],
                [(plain(value), template.overloaded(member))
                 for member, value in zip(c.members, template.values())])

    return [(g.pool_name, g.guid, [interface(i) for i in g.interfaces],
             [combination(c) for c in g.combinations]) for g in engine.groups]


def instance_values(combination, instances=None):
    return [[plain(v) for v in instance.values()]
            for instance in instances or combination.instances]


def set_default(member, k):
    """A default of the member's kind, told apart by k."""
    kind = member.class_type
    if kind == brindle.ClassType.FUNCTION:
        function = member.default
        function.guid = FUNCTION_KIND
        function.pool_name = f"Pool {k}"
        function.public_name = f"Draw {k}"
        function.set_parameter(2, "radius", DATA_CHANNEL)
    elif kind == brindle.ClassType.CHANNEL:
        member.default.type = DATA_CHANNEL
    else:
        member.default = {
            brindle.ClassType.VALUE: 0.5 + k,
            brindle.ClassType.VECTOR: (k, -2.0, 3.25),
            brindle.ClassType.MATRIX: MATRIX,
            brindle.ClassType.TEXT: f"text {k}: grüße",
        }[kind]


def build(engine):
    """Two groups: a library interface of every item type, and a
    combination of it and a local interface around an empty position, with
    template values and three class instances of their own."""
    library = engine.new_group("Library")
    everything = library.channels[0].new_interface("Everything")
    everything.private = True
    for item_type in ItemType:
        member = everything.add_member(item_type, item_type.name.lower())
        set_default(member, int(item_type))
    everything.member("text_shared").private = True

    user = engine.new_group("User")
    channel = user.channels[0]
    local = channel.new_interface("Local")
    local.add_member(ItemType.VALUE_PER_INSTANCE, "weight").default = 1.0
    spare = channel.new_interface("Spare")
    thing = channel.new_combination("Thing")
    for iface in (everything, spare, local):
        thing.add_interface(iface)
    thing.remove_interface(spare)
    thing.template["text_per_combination"] = "every Thing's"
    thing.template["value_per_instance"] = 9.0
    thing.template.set_overloaded("value_per_instance", True)
    for k in range(3):
        instance = thing.new_instance()
        instance["vector_per_instance"] = (k, k + 1, k + 2)
        instance["matrix_per_instance"] = [float(k)] * 16
        instance["Local.weight"] = 10 + k
        instance["text_per_instance"] = f"instance {k}"
    return library, user


def test_a_project_built_from_python_loads_back_whole(tmp_path):
    with brindle.Engine() as engine:
        library, user = build(engine)
        thing = user.combination("Thing")
        assert [p and p.name for p in thing.positions] == [
            "Everything", None, "Local"]
        library.save(tmp_path / "library.grp")
        user.save(tmp_path / "user.grp")
        with_signatures = thing.save_instances(thing.instances)
        thing.save_instances(thing.instances, tmp_path / "plain.bin",
                             signatures=False)
        saved = snapshot(engine)
        values = instance_values(thing)
        second = thing.instances[1]
        assert (second["Local.weight"], second["value_per_instance"],
                second["text_per_combination"]) == (11.0, 9.0, "every Thing's")

    with brindle.Engine() as engine:
        engine.load(tmp_path / "library.grp", tmp_path / "user.grp")
        assert snapshot(engine) == saved
        thing = engine.groups[1].combination("Thing")
        for source in (with_signatures, tmp_path / "plain.bin"):
            assert instance_values(thing, thing.load_instances(source)) == \
                values


def test_values_are_shared_as_their_environment_says(demo_project):
    materials, shapes = demo_project
    box = shapes.combination("Box")
    first, second = box.new_instance(), box.new_instance()

    first["Scale"] = 3.0  # shared: the member's own value, for all
    assert second["Scale"] == 3.0 == box.member("Scale").default
    first["Label"] = "crate"  # per combination: the template's, for its own
    assert box.template["Label"] == "crate" == second["Label"]
    first["Size"] = 8.0  # per instance: its own
    assert (second["Size"], box.template["Size"]) == (2.5, 2.5)

    # A template's per-instance value marked overloaded is what new class
    # instances copy; those made before keep theirs.
    box.template["Size"] = 6.0
    assert not box.template.overloaded("Size")
    box.template.set_overloaded("Size", True)
    assert (box.new_instance()["Size"], second["Size"]) == (6.0, 2.5)


def test_a_member_added_later_has_a_value_in_every_instance(demo_project):
    materials, shapes = demo_project
    box = shapes.combination("Box")
    made_before = box.new_instance()
    depth = shapes.interface("Shape").add_member(ItemType.VECTOR_PER_INSTANCE,
                                                 "Depth")
    assert depth.number == 7
    assert made_before["Depth"] == box.template["Depth"] == (0.0, 0.0, 0.0)
    assert len(made_before.values()) == len(box.members)
    depth.default = (1.0, 2.0, 3.0)
    assert box.new_instance()[depth] == (1.0, 2.0, 3.0)


def test_a_cache_link_reads_what_the_class_instance_holds(demo_project):
    materials, shapes = demo_project
    box = shapes.combination("Box")
    instance = box.new_instance()
    instance["Size"] = 7.0
    instance["Name"] = "steel"
    size, name = box.member("Size").cache_link(), box.member(
        "Name").cache_link()
    assert (size.read(instance), name.read(instance)) == (7.0, "steel")
    assert size.read() == 2.5
    assert size.member == box.member("Size")
    plates = shapes.channels[0].new_combination("Plates")
    plates.add_interface(materials.interface("Material"))
    assert size.read(plates.new_instance()) is None


def test_function_and_channel_values_change_where_they_are(demo_project):
    materials, shapes = demo_project
    box = shapes.combination("Box")
    on_draw = box.template["OnDraw"]  # per combination: the template's
    assert (on_draw.pool_name, on_draw.public_name) == ("Shapes", "Draw")
    assert box.member("OnDraw").default.parameters == {
        0: ("radius", DATA_CHANNEL)}
    assert on_draw.parameters == {}  # a copy of the default takes none
    on_draw.public_name = "Paint"
    on_draw.set_parameter(3, "speed", TEXT_CHANNEL)
    on_draw.set_parameter(0, "size", DATA_CHANNEL)
    on_draw.remove_parameter(0)
    assert box.new_instance()["OnDraw"].public_name == "Paint"
    assert box.template["OnDraw"].parameters == {3: ("speed", TEXT_CHANNEL)}

    # Values that many share are one wrapper, as they are one value.
    instance = box.new_instance()
    assert instance["OnDraw"] is box.template["OnDraw"]
    assert instance["Samples"] is box.member("Samples").default
    samples = box.member("Samples").default
    assert (samples.type, samples.type_name) == (DATA_CHANNEL, "Data")
    samples.type = TEXT_CHANNEL
    assert box.new_instance()["Samples"].type_name == "Text"


def walk(items):
    for item in items:
        yield item
        yield from walk(item["children"])


def test_edits_are_what_the_cpp_reader_finds_in_the_saved_files(
        demo, demo_project, tmp_path):
    materials, shapes = demo_project
    shape = shapes.interface("Shape")
    shape.name = "Form"
    shape.add_member(ItemType.VALUE_SHARED, "Depth").default = 0.75
    shape.remove_member(shape.member("Scale"))
    box = shapes.combination("Box")
    box.template["Label"] = "crate"
    instance = box.new_instance()
    instance["Size"] = 12.5
    shapes.save()
    box.save_instances([instance], tmp_path / "one.bin")

    stored = {(item["what"], item["text"])
              for item in walk(tool_dump(demo / "shapes.grp")["items"])}
    assert {("interface name", '"Form"'), ("member name", '"Depth"'),
            ("value", "0.75"), ("text", '"crate"')} <= stored
    assert ("member name", '"Scale"') not in stored
    saved_instance = {(item["what"], item["text"])
                      for item in walk(tool_dump(tmp_path / "one.bin")["items"])}
    assert ("value", "12.5") in saved_instance
    checked = run_tool("check", demo / "materials.grp", demo / "shapes.grp")
    assert "summary: 2 files, all loaded" in checked.stdout


def test_names_and_flags_are_kept(engine):
    group = engine.new_group("Pool")
    assert (group.pool_name, group.file) == ("Pool", None)
    group.pool_name = "Renamed"
    channel = group.channels[0]
    assert channel.group == group and channel in group.channels
    iface = channel.new_interface("Plain")
    member = iface.add_member(ItemType.TEXT_SHARED, "Note")
    iface.name, member.name = "Ünïcode", "Nöte"
    combination = channel.new_combination("Pair")
    combination.name, combination.private = "Couple", True
    assert (group.pool_name, iface.name, member.name, combination.name,
            combination.private) == ("Renamed", "Ünïcode", "Nöte", "Couple",
                                     True)
    assert group.interface("Ünïcode") == iface
    assert iface.member("Nöte") == member and member.interface == iface
    assert combination.channel == channel == iface.channel
    assert channel.dirty is False
    channel.dirty = True
    assert channel.dirty


def test_take_messages_gives_what_the_module_reported(engine, tmp_path):
    group = engine.new_group("Pool")
    with pytest.raises(FileNotFoundError):
        group.save(tmp_path / "missing" / "pool.grp")
    messages = engine.take_messages()
    assert any(line.startswith("error: Cannot write channel group file")
               for line in messages)
    assert engine.take_messages() == []
