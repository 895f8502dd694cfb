"""The worked script of docs/python.md runs as written and prints what the
page shows."""
import re

from conftest import SOURCE_DIR, run_python


def blocks(page, language):
    return re.findall(rf"```{language}\n(.*?)```", page, re.S)


def test_the_worked_script_prints_what_the_page_shows(demo, tmp_path):
    page = (SOURCE_DIR / "docs" / "python.md").read_text()
    [script], [output] = blocks(page, "python"), blocks(page, "text")
    path = tmp_path / "inspect_demo.py"
    path.write_text(script)
    finished = run_python(path, demo.name, cwd=demo.parent)
    assert (finished.stderr, finished.stdout) == ("", output)
    assert "Size of a new class instance: 4.5" in output
