"""A wrapper of an object the module destroyed raises ObjectGone instead of
reaching freed memory: after a removal, after its engine is closed,
reloaded or replaced by another, and at the end of the interpreter."""
import textwrap

import pytest

import brindle
from brindle import ItemType
from conftest import run_python


@pytest.fixture
def held(demo_project):
    """One wrapper of every kind, each with a use of it."""
    materials, shapes = demo_project
    box = shapes.combination("Box")
    shapes.interface("Shape").add_member(ItemType.CHANNEL_PER_INSTANCE,
                                         "Buffer")
    instance = box.new_instance()
    wrappers = {
        "group": (shapes, lambda w: w.pool_name),
        "channel": (shapes.channels[0], lambda w: w.interfaces),
        "interface": (shapes.interface("Shape"), lambda w: w.name),
        "member": (box.member("Size"), lambda w: w.default),
        "combination": (box, lambda w: w.positions),
        "template": (box.template, lambda w: w.values()),
        "class instance": (instance, lambda w: w.values()),
        # per combination: the template's value, shared by its instances
        "function value": (instance["OnDraw"], lambda w: w.public_name),
        "own channel value": (instance["Buffer"], lambda w: w.type),
        "channel value": (box.member("Samples").default, lambda w: w.type),
        "cache link": (box.member("Size").cache_link(), lambda w: w.read()),
    }
    return shapes, box, instance, wrappers


def assert_gone(wrappers, names, text):
    for name in names:
        wrapper, use = wrappers[name]
        with pytest.raises(brindle.ObjectGone, match=text):
            use(wrapper)


def assert_alive(wrappers, names):
    for name in names:
        wrapper, use = wrappers[name]
        use(wrapper)


def test_every_wrapper_of_a_closed_engine_raises(engine, held):
    shapes, box, instance, wrappers = held
    engine.close()
    assert engine.closed
    assert_gone(wrappers, wrappers, "of a closed engine")
    with pytest.raises(brindle.ObjectGone, match="the engine is closed"):
        engine.groups
    engine.close()
    assert issubclass(brindle.ObjectGone, ReferenceError)


REMOVALS = {
    "member": (
        lambda shapes, box, instance: shapes.interface("Shape").remove_member(
            box.member("Size")),
        ["member", "cache link"], 'member "Size" of interface "Shape" was '
        'removed', ["interface", "template", "class instance",
                    "own channel value"]),
    "interface": (
        lambda shapes, box, instance: shapes.channels[0].remove_interface(
            shapes.interface("Shape")),
        ["interface", "member", "cache link", "function value",
         "own channel value"],
        'interface "Shape" was removed',
        ["combination", "template", "class instance", "group"]),
    "combination": (
        lambda shapes, box, instance: shapes.channels[0].remove_combination(
            box),
        ["combination", "template", "class instance", "function value",
         "own channel value"],
        'combination "Box" was removed', ["interface", "member", "channel"]),
    "class instance": (
        lambda shapes, box, instance: box.remove_instance(instance),
        ["class instance", "own channel value"],
        'class instance [0-9]+ of combination "Box" was removed',
        ["combination", "template", "cache link", "function value"]),
}


@pytest.mark.parametrize("remove, gone, text, alive", REMOVALS.values(),
                         ids=REMOVALS.keys())
def test_a_removed_objects_wrappers_raise(held, remove, gone, text, alive):
    shapes, box, instance, wrappers = held
    remove(shapes, box, instance)
    assert_gone(wrappers, gone, text)
    assert_alive(wrappers, alive)


def test_a_member_made_in_a_removed_ones_place_is_another(held):
    shapes, box, instance, wrappers = held
    shape = shapes.interface("Shape")
    old = shape.member("Size")
    shape.remove_member(old)
    new = shape.add_member(ItemType.VALUE_PER_INSTANCE, "Size")
    assert new != old
    assert instance[new] == 0.0
    with pytest.raises(brindle.ObjectGone):
        instance[old]


def test_a_value_whose_interface_left_the_combination_is_gone(held):
    shapes, box, instance, wrappers = held
    box.remove_interface(shapes.interface("Shape"))
    assert_gone(wrappers, ["function value"], "is gone")
    assert instance["Name"] == "plain"
    assert box.positions[0] is None


def test_a_reload_gives_new_groups_and_ends_the_old_wrappers(engine, held):
    shapes, box, instance, wrappers = held
    box.template["Label"] = "reloaded"
    shapes.save()
    materials, shapes = engine.reload()
    assert_gone(wrappers, wrappers, "reloaded")
    assert not engine.closed
    assert shapes.combination("Box").template["Label"] == "reloaded"
    assert shapes.combination("Box").instances == []


def test_a_new_engine_closes_the_one_before(engine, held):
    shapes, box, instance, wrappers = held
    with brindle.Engine() as other:
        assert engine.closed and not other.closed
        assert_gone(wrappers, wrappers, "another one started")


def test_an_engine_is_open_until_another_starts():
    kept = brindle.Engine().new_group("Kept")
    assert kept.pool_name == "Kept"
    brindle.Engine()
    with pytest.raises(brindle.ObjectGone):
        kept.pool_name


def test_a_script_may_end_with_its_engine_open(demo, tmp_path):
    script = tmp_path / "open.py"
    script.write_text(textwrap.dedent("""
        import sys
        import brindle
        engine = brindle.Engine()
        materials, shapes = engine.load(sys.argv[1] + "/materials.grp",
                                        sys.argv[1] + "/shapes.grp")
        box = shapes.combination("Box")
        kept = [box.new_instance(), box.member("Size").cache_link(),
                box.template["OnDraw"]]
        kept[1].read(kept[0])
        print("done")
    """))
    finished = run_python(script, demo)
    assert (finished.returncode, finished.stdout, finished.stderr) == (
        0, "done\n", "")
