#!/usr/bin/python3
"""What a screen reader finds of a running program through AT-SPI (python3-pyatspi).

  atspi_tree.py dump APP              one line per object, indented by depth:
                                      role TAB name TAB labelled-by names TAB checked|unchecked
  atspi_tree.py press APP CAPTION     runs the menu item named CAPTION (returns when its window closes)
  atspi_tree.py focus APP ROLE NAME   gives the focus to the object of that role and name

Each waits up to 20 s for APP to appear on the accessibility bus.
"""
import sys
import time

import pyatspi


def application(name):
    deadline = time.time() + 20
    while time.time() < deadline:
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == name:
                return app
        time.sleep(0.2)
    sys.exit("no application %s on the accessibility bus" % name)


def children(node):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield child


def line(node):
    labels = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            labels += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    state = node.getState()
    check = ""
    if state.contains(pyatspi.STATE_CHECKABLE):
        check = "checked" if state.contains(pyatspi.STATE_CHECKED) else "unchecked"
    return "%s\t%s\t%s\t%s" % (node.getRoleName(), node.name, ",".join(labels), check)


def dump(node, depth=0):
    print("  " * depth + line(node))
    for child in children(node):
        dump(child, depth + 1)


def find(node, role, name):
    if node.getRoleName() == role and node.name == name:
        return node
    # A grid's cells hold no menus or fields.
    if node.getRoleName() == "table":
        return None
    for child in children(node):
        found = find(child, role, name)
        if found is not None:
            return found
    return None


def main(argv):
    command, app = argv[1], application(argv[2])
    if command == "dump":
        dump(app)
    elif command == "press":
        # The call returns when the window the item opened closes.
        pyatspi.setTimeout(600000, 600000)
        item = find(app, "menu item", argv[3])
        if item is None:
            sys.exit("no menu item %s" % argv[3])
        item.queryAction().doAction(0)
    elif command == "focus":
        target = find(app, argv[3], argv[4])
        if target is None:
            sys.exit("no %s %s" % (argv[3], argv[4]))
        if not target.queryComponent().grabFocus():
            sys.exit("%s %s did not take the focus" % (argv[3], argv[4]))
    else:
        sys.exit("unknown command " + command)


if __name__ == "__main__":
    main(sys.argv)
