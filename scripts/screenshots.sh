#!/usr/bin/env bash
# Makes the README's screenshots from the real program under a virtual X server: the main,
# graph, stoppers and recordings windows in English and Polish (and the debug window when
# Control+0 opens one), written to docs/screenshots/<window>-<language>.png. The recordings
# window shows a synthetic recording that bench_recordings (built beside the program) makes. Re-run it after changing what a
# window shows and commit the pictures.
#
#   bash scripts/screenshots.sh [path to a built tavlin]
#
# Without an argument it builds the program like scripts/run.sh does. The language comes from
# the settings store, kept in a private configuration folder; the windows are opened with the
# keyboard as a user would (xdotool) and captured with ImageMagick's import.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/docs/screenshots"

if [ "${1:-}" = --inside-x ]; then
    shift
    program="$1"
else
    bash "$root/scripts/install-deps.sh"
    bash "$root/scripts/install-deps.sh" "$root/scripts/media-packages.txt"
    if [ $# -ge 1 ]; then
        program="$(realpath "$1")"
    else
        cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DTAVLIN_BUILD_TESTS=OFF -DTAVLIN_BUILD_BENCH=ON
        cmake --build "$root/build/release" --parallel "$(nproc)" --target tavlin bench_recordings
        program="$root/build/release/tavlin"
    fi
    exec xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp" bash "$0" --inside-x "$program"
fi

# --- from here on inside the virtual X server ---
export QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 LANG=C.UTF-8
mkdir -p "$out"
work="$(mktemp -d)"
app=""
cleanup() {
    if [ -n "$app" ]; then kill "$app" 2>/dev/null || true; wait "$app" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

# Waits for a visible window whose title matches, prints its id.
wait_for_window() { # title-regex seconds
    local deadline=$((SECONDS + $2)) id
    while [ $SECONDS -lt $deadline ]; do
        id="$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)"
        if [ -n "$id" ]; then echo "$id"; return 0; fi
        sleep 0.2
    done
    return 1
}

shoot() { # window-id name
    xdotool windowraise "$1"
    sleep 0.5
    # Without time stamps, so that an unchanged window gives an unchanged file.
    import -window "$1" "miff:$work/shot.miff"
    convert "$work/shot.miff" -strip "$out/$2.png"
    echo "screenshots: wrote docs/screenshots/$2.png"
}

# Gives a window the keyboard focus. Qt activates a window a moment after the X server has
# moved the focus to it; keys sent before then land in the window that had it.
focus_window() { # window-id
    xdotool windowfocus --sync "$1"
    sleep 0.8
}

# Presses Tab a number of times in a window, then Space on the control that has the focus.
press_after_tabs() { # window-id tabs
    focus_window "$1"
    local i
    for ((i = 0; i < $2; i++)); do xdotool key Tab; sleep 0.1; done
    xdotool key space
}

# Keyboard focus order of the main window's controls: the dual-port check box has the focus
# when the window opens, then come "Port settings", "Show Graph", "Start", "Save data 1",
# "Save data 2", "Clear Graph", "Stoppers".
tabs_to_graph=2
tabs_graph_to_stoppers=5

# A recording of two sensors, 20 minutes at 1,000 frames/s each, for the recordings window.
maker="$(dirname "$program")/bench/bench_recordings"
recording=""
if [ -x "$maker" ]; then
    recording="$work/$(date -d '-20 min' +%Y%m%d-%H%M%S)-000-1.tvsession"
    "$maker" --make "$recording" 2400000
else
    echo "screenshots: no $maker: the recordings window is left out" >&2
fi

for lang in en pl; do
    export XDG_CONFIG_HOME="$work/config-$lang"
    export XDG_DATA_HOME="$work/data-$lang"
    if [ -n "$recording" ]; then
        mkdir -p "$XDG_DATA_HOME/tavlin/sessions"
        cp "$recording" "$XDG_DATA_HOME/tavlin/sessions/"
    fi
    mkdir -p "$XDG_CONFIG_HOME/VORA"
    # Dual-port mode shows both sensors' panels.
    printf '[General]\nlanguage=%s\nuseOneCOM=false\n' "$lang" > "$XDG_CONFIG_HOME/VORA/TavlinApp.conf"

    # The pointer out of the way, so that no control shows its hover look.
    xdotool mousemove 1900 1190
    "$program" &
    app=$!
    main="$(wait_for_window '^VORA$' 20)" || { echo "screenshots: the main window did not appear" >&2; exit 1; }
    sleep 1
    shoot "$main" "main-$lang"

    # The debug window, once the program has one.
    focus_window "$main"
    xdotool key ctrl+0
    if debug="$(wait_for_window '^(DEBUG MENU|MENU DEBUGOWANIA)$' 3)"; then
        sleep 0.5
        shoot "$debug" "debug-$lang"
        focus_window "$debug"
        xdotool key Escape
        sleep 0.5
    fi

    press_after_tabs "$main" "$tabs_to_graph"
    graph="$(wait_for_window '^Graph Window$' 10)" || {
        echo "screenshots: \"Show Graph\" did not open the graph window; has the main window's focus order changed?" >&2
        exit 1
    }
    # Side by side: keys must reach the window that has the focus, not one lying over it.
    xdotool windowmove --sync "$graph" "$(( $(xdotool getwindowgeometry --shell "$main" | sed -n 's/^WIDTH=//p') + 20 ))" 0
    # The built-in test signal (F5) draws a curve for sensor 1.
    focus_window "$graph"
    xdotool key F5
    sleep 4
    xdotool key F5
    shoot "$graph" "graph-$lang"

    press_after_tabs "$main" "$tabs_graph_to_stoppers"
    stoppers="$(wait_for_window '^Drop Timers$' 10)" || {
        echo "screenshots: \"Stoppers\" did not open the stoppers window; has the main window's focus order changed?" >&2
        exit 1
    }
    # "Stoppers" also starts a measurement; on a machine without a usable serial port that ends
    # in the open-failure message, answered here so that it stays out of the pictures.
    if error_box="$(wait_for_window '^(Error|Błąd)$' 3)"; then
        focus_window "$error_box"
        xdotool key Return
    fi
    shoot "$stoppers" "stoppers-$lang"

    # The recordings window, from the application menu's last entry: its title is at the menu
    # bar's left end, and Up from a menu just opened takes its last entry.
    if [ -n "$recording" ]; then
        # Over the stoppers window, which may lie on it.
        xdotool windowraise "$main"
        focus_window "$main"
        xdotool mousemove --window "$main" 30 10 click 1
        sleep 0.5
        xdotool key Up Return
        xdotool mousemove 1900 1190
        recordings="$(wait_for_window '^(Recordings|Nagrania)$' 10)" || {
            echo "screenshots: the menu's last entry did not open the recordings window" >&2
            exit 1
        }
        # The trace is drawn and the drops counted on threads of their own.
        sleep 4
        shoot "$recordings" "recordings-$lang"
    fi

    kill "$app"
    wait "$app" 2>/dev/null || true
    app=""
done
