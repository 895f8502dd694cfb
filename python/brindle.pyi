"""Type stubs of the brindle extension: the InterfaceCreation module's
projects for pipeline scripts (docs/python.md)."""

import enum
import os
from typing import Any, Iterable, overload

__version__: str

Path = str | bytes | os.PathLike[str] | os.PathLike[bytes]
Vector = tuple[float, float, float]
Row = tuple[float, float, float, float]
Matrix = tuple[Row, Row, Row, Row]
# What a member's value reads as; None where there is no value object.
Value = float | Vector | Matrix | str | FunctionValue | ChannelValue | None
# What a value member, vector member, matrix member or text member takes.
NewValue = float | Iterable[float] | Iterable[Iterable[float]] | str
# A member as a key: the Member, or its name ("Size", "Shape.Size").
MemberKey = Member | str

class Error(Exception):
    """The module or the host refused an operation; the text says why."""

class DamagedFile(Error):
    """A file (or bytes) that is not what a writer of its format puts there,
    or not of the format at all."""
    filename: str | None
    reason: str
    messages: list[str]

class LoadError(Error):
    """A sound file (or bytes) that did not load."""
    filename: str | None
    reason: str
    messages: list[str]

class ObjectGone(Error, ReferenceError):
    """The object a wrapper stands for is gone: removed, or its engine was
    closed or reloaded."""

class ItemType(enum.IntEnum):
    FUNCTION_PER_COMBINATION = 0
    VALUE_PER_INSTANCE = 1
    VALUE_SHARED = 2
    FUNCTION_SHARED = 3
    TEXT_PER_INSTANCE = 4
    TEXT_PER_COMBINATION = 5
    TEXT_SHARED = 6
    MATRIX_PER_INSTANCE = 7
    MATRIX_SHARED = 8
    VECTOR_PER_INSTANCE = 9
    VECTOR_SHARED = 10
    CHANNEL_SHARED = 11
    CHANNEL_PER_COMBINATION = 12
    CHANNEL_PER_INSTANCE = 13

class Environment(enum.IntEnum):
    SHARED = 0
    PER_COMBINATION = 1
    PER_INSTANCE = 2

class ClassType(enum.IntEnum):
    FUNCTION = 0
    TEXT = 1
    VALUE = 2
    VECTOR = 3
    MATRIX = 4
    CHANNEL = 5

def dump(path: Path, *, offsets: bool = True,
         full_hex: bool = False) -> dict[str, Any]:
    """What `brindle dump --json` prints for the file, as Python objects."""

class Engine:
    """An engine with the InterfaceCreation module loaded. One is open at a
    time: a new one closes the one before."""
    def __init__(self, module: Path | None = None) -> None: ...
    @property
    def module(self) -> str: ...
    @property
    def closed(self) -> bool: ...
    @property
    def groups(self) -> list[Group]: ...
    @overload
    def load(self, path: Path, /) -> Group: ...
    @overload
    def load(self, path: Path, other: Path, /, *paths: Path) -> list[Group]: ...
    def new_group(self, pool_name: str = "") -> Group: ...
    def reload(self) -> list[Group]: ...
    def take_messages(self) -> list[str]: ...
    def close(self) -> None: ...
    def __enter__(self) -> Engine: ...
    def __exit__(self, *exception: object) -> None: ...

class Group:
    """A channel group of the engine."""
    pool_name: str
    @property
    def guid(self) -> str: ...
    @property
    def file(self) -> str | None: ...
    @property
    def channels(self) -> list[Channel]: ...
    @property
    def interfaces(self) -> list[Interface]: ...
    @property
    def combinations(self) -> list[Combination]: ...
    def interface(self, name: str) -> Interface: ...
    def combination(self, name: str) -> Combination: ...
    def new_channel(self) -> Channel: ...
    def save(self, path: Path | None = None) -> None: ...

class Channel:
    """An InterfaceCreation channel: it owns the interfaces and combinations
    defined in its group."""
    dirty: bool
    @property
    def group(self) -> Group: ...
    @property
    def guid(self) -> str: ...
    @property
    def interfaces(self) -> list[Interface]: ...
    @property
    def combinations(self) -> list[Combination]: ...
    def new_interface(self, name: str) -> Interface: ...
    def new_combination(self, name: str) -> Combination: ...
    def remove_interface(self, interface: Interface) -> None: ...
    def remove_combination(self, combination: Combination) -> None: ...

class Interface:
    """A named, GUID-identified list of members."""
    name: str
    private: bool
    @property
    def guid(self) -> str: ...
    @property
    def channel(self) -> Channel: ...
    @property
    def members(self) -> list[Member]: ...
    def member(self, name: str) -> Member: ...
    def add_member(self, item_type: ItemType | int, name: str) -> Member: ...
    def remove_member(self, member: Member) -> None: ...

class Member:
    """A member of an interface."""
    name: str
    private: bool
    default: Value
    @property
    def interface(self) -> Interface: ...
    @property
    def number(self) -> int: ...
    @property
    def item_type(self) -> ItemType | int: ...
    @property
    def environment(self) -> Environment | int: ...
    @property
    def class_type(self) -> ClassType | int: ...
    def cache_link(self) -> CacheLink: ...

class Combination:
    """A class made of the interfaces at its positions."""
    name: str
    private: bool
    @property
    def guid(self) -> str: ...
    @property
    def channel(self) -> Channel: ...
    @property
    def positions(self) -> list[Interface | None]: ...
    @property
    def members(self) -> list[Member]: ...
    def member(self, name: str) -> Member: ...
    def add_interface(self, interface: Interface,
                      position: int | None = None) -> int: ...
    def remove_interface(self, interface: Interface) -> None: ...
    @property
    def template(self) -> Template: ...
    @property
    def instances(self) -> list[ClassInstance]: ...
    def new_instance(self) -> ClassInstance: ...
    def remove_instance(self, instance: ClassInstance) -> None: ...
    @overload
    def save_instances(self, instances: Iterable[ClassInstance],
                       path: None = None, *,
                       signatures: bool = True) -> bytes: ...
    @overload
    def save_instances(self, instances: Iterable[ClassInstance], path: Path,
                       *, signatures: bool = True) -> None: ...
    def load_instances(
            self, source: bytes | bytearray | memoryview | Path
    ) -> list[ClassInstance]: ...

class Values:
    """The member values of a template or of a class instance."""
    def __getitem__(self, member: MemberKey) -> Value: ...
    def __setitem__(self, member: MemberKey, value: NewValue) -> None: ...
    def values(self) -> list[Value]: ...
    def overloaded(self, member: MemberKey) -> bool: ...
    def set_overloaded(self, member: MemberKey, overloaded: bool) -> None: ...
    @property
    def combination(self) -> Combination: ...

class Template(Values):
    """A combination's template."""

class ClassInstance(Values):
    """A class instance this engine made or loaded."""
    @property
    def number(self) -> int: ...
    @property
    def index(self) -> int: ...

class FunctionValue:
    """The value of a function member in one place."""
    guid: str
    pool_name: str
    public_name: str
    @property
    def parameters(self) -> dict[int, tuple[str, str]]: ...
    def set_parameter(self, index: int, name: str, type: str) -> None: ...
    def remove_parameter(self, index: int) -> None: ...

class ChannelValue:
    """The value of a channel member in one place."""
    type: str
    @property
    def type_name(self) -> str: ...
    @property
    def channel_name(self) -> str | None: ...

class CacheLink:
    """A cache link for one member."""
    @property
    def member(self) -> Member: ...
    def read(self, instance: ClassInstance | None = None) -> Value: ...
