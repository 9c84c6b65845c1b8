#!/usr/bin/env bash
# Plays the real game window with the mouse, as a player would, under an X
# display (xvfb-run gives one): press and drag sideways to start and steer,
# then, once the level is won or lost, click where the panel's button is
# until the next level (or the same one again) loads, then Escape.
#
# Usage: drive-window.sh THRONG ASSETS DATA OUT NEXT_X NEXT_Y RETRY_X RETRY_Y
# (button points in window pixels from the top-left). Writes the play's
# output to OUT and the driver's own steps to OUT.driver.
set -u
throng=$1 assets=$2 data=$3 out=$4 next_x=$5 next_y=$6 retry_x=$7 retry_y=$8
log=$out.driver
: >"$log"
note() { echo "$(date +%T.%N | cut -c1-12) $*" >>"$log"; }

"$throng" --assets "$assets" play --window 540x960 --data-dir "$data" --seconds 120 >"$out" 2>"$out.err" </dev/null &
pid=$!
trap 'kill $pid 2>/dev/null' EXIT

# Waits up to $2 seconds for a line matching $1 in the play's output.
wait_for() {
    local deadline=$((SECONDS + $2))
    while ((SECONDS < deadline)); do
        grep -q -- "$1" "$out" && return 0
        kill -0 $pid 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

wid=$(timeout 30 xdotool search --sync --name '^Throng$' | head -n1)
[[ -n $wid ]] || { note "no window"; exit 1; }
note "window $wid"
wait_for "level1 loaded" 30 || { note "level 1 never loaded"; exit 1; }
sleep 0.5

# Press, then drag to the right for about a second, and let go.
xdotool mousemove --window "$wid" 270 700 mousedown 1
note "pressed"
for i in $(seq 1 25); do
    xdotool mousemove --window "$wid" $((270 + 3 * i)) 700
    sleep 0.04
done
xdotool mouseup 1
note "released"

wait_for "level won\|level lost" 90 || { note "the level never ended"; exit 1; }
if grep -q "level won" "$out"; then x=$next_x y=$next_y what=next; else x=$retry_x y=$retry_y what=retry; fi
note "ended; clicking $what at $x,$y"
loads=$(grep -c "level[0-9]* loaded$" "$out")
# The panel comes up a moment after the end: click until a level loads.
for _ in $(seq 1 40); do
    xdotool mousemove --window "$wid" "$x" "$y" click 1
    sleep 0.5
    (($(grep -c "level[0-9]* loaded$" "$out") > loads)) && break
done
sleep 1
note "escape"
xdotool key --window "$wid" Escape
for _ in $(seq 1 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
wait $pid
status=$?
trap - EXIT
note "play exited with $status"
exit $status
