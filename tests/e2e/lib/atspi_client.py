"""What a screen reader's client reads of the game over AT-SPI.

  atspi_client.py windows        prints "role: name" for each top-level window of the game
  atspi_client.py names SECONDS  prints "listening", then "role: name" for each change of a
                                 window's name it is told of, for SECONDS seconds
"""
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

APPLICATION = "morvane"


def reading(accessible):
    return f"{accessible.get_role_name()}: {accessible.get_name()}"


def windows():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(i)
        if application is None or application.get_name() != APPLICATION:
            continue
        for j in range(application.get_child_count()):
            window = application.get_child_at_index(j)
            if window is not None:
                print(reading(window))


def names(seconds):
    def told(event):
        # Only the game's windows: their parent is the application.
        source = event.source
        application = source.get_application() if source else None
        if application is None or application.get_name() != APPLICATION:
            return
        if source.get_parent() == application:
            print(reading(source), flush=True)

    listener = Atspi.EventListener.new(told)
    listener.register("object:property-change:accessible-name")
    loop = GLib.MainLoop()
    GLib.timeout_add(int(seconds * 1000), loop.quit)
    print("listening", flush=True)
    loop.run()


if __name__ == "__main__":
    if sys.argv[1:] == ["windows"]:
        windows()
    elif len(sys.argv) == 3 and sys.argv[1] == "names":
        names(float(sys.argv[2]))
    else:
        sys.exit(__doc__)
