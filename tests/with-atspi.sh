#!/bin/sh
# Runs a test program where assistive technology listens, as under a desktop with a screen
# reader: a D-Bus session with the AT-SPI bus, the program on a virtual X server with Qt's
# AT-SPI bridge on.
#
#   with-atspi.sh <at-spi-bus-launcher> <program> [arguments...]
set -eu
launcher="$1"
shift
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
exec dbus-run-session -- sh -c '
    "$0" --launch-immediately &
    bus=$!
    status=0
    xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" "$@" || status=$?
    kill "$bus" 2>/dev/null || true
    exit "$status"' "$launcher" "$@"
