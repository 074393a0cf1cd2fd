#!/usr/bin/env python3
"""Reads the Kelpo window as a screen reader does, through AT-SPI: prints its tree (roles and
names), checks that the editor and every status-bar item are named, and presses a quick
button. Run by at_spi_check.sh inside its own X server and session bus."""
import sys
import time

import pyatspi


def find_app(name, seconds=20):
    end = time.time() + seconds
    seen = set()
    while time.time() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is None:
                continue
            seen.add(app.name)
            if app.name == name:
                return app
        time.sleep(0.2)
    print("applications on the bus:", sorted(seen))
    return None


def walk(node, depth, out):
    try:
        role = node.getRoleName()
        name = node.name
        desc = node.description
    except Exception:  # a child that went away while the tree was read
        return
    line = "  " * depth + f"[{role}] {name!r}"
    if desc:
        line += f" ({desc!r})"
    try:
        action = node.queryAction()
        if action.nActions:
            line += " actions=" + ",".join(action.getName(i) for i in range(action.nActions))
    except NotImplementedError:
        pass
    out.append((depth, role, name, desc, node))
    print(line)
    for child in node:
        if child is not None:
            walk(child, depth + 1, out)


def main():
    app = find_app(sys.argv[1] if len(sys.argv) > 1 else "Kelpo")
    if app is None:
        print("no application Kelpo on the accessibility bus")
        return 1
    nodes = []
    walk(app, 0, nodes)
    fail = 0

    def check(ok, what):
        nonlocal fail
        if not ok:
            print("FAIL:", what)
            fail = 1

    editors = [n for n in nodes if n[1] == "text" and n[2]]
    check(any(n[2] == "poems.txt" for n in editors), "the editor is named poems.txt")
    bars = [n for n in nodes if n[1] == "status bar"]
    check(len(bars) == 1 and bars[0][2] == "状态栏", "one status bar, named 状态栏")
    if bars:
        bar = bars[0][4]
        items = [(c.getRoleName(), c.name, c.description) for c in bar]
        names = [i[1] for i in items]
        check(names[:7] == ["横读变竖读", "去空行", "加空列", "左右置换", "恢复特别处理", "路径", "编码"],
              f"the bar's items are named: {names}")
        check(len(names) == 8 and names[7].startswith("行 1，列 "), "the caret panel is last")
        check([i[0] for i in items[:5]] == ["push button"] * 5, "the quick buttons are buttons")
        check(items[5][2] == "poems.txt" or items[5][2].endswith("/poems.txt"), "the path panel's text")
        # Pressed, 横读变竖读 turns the text and the button then names the other command.
        button = bar[0]
        before = editors[0][4].queryText().getText(0, -1) if editors else ""
        button.queryAction().doAction(0)
        time.sleep(1)
        after = editors[0][4].queryText().getText(0, -1) if editors else ""
        check(before != after, "pressing 横读变竖读 changed the text")
        check(bar[0].name == "竖读变横读", f"after the press the button is {bar[0].name!r}")
        # The caret moved by the screen reader: the caret panel follows.
        if editors:
            editors[0][4].queryText().setCaretOffset(1)
            time.sleep(0.5)
            check(bar[7].name == "行 1，列 2", f"the caret panel says {bar[7].name!r}")
            check(bar[7].description == "字节偏移 2", f"its description is {bar[7].description!r}")
    print("AT-SPI:", "ok" if not fail else "failed")
    return fail


if __name__ == "__main__":
    sys.exit(main())
