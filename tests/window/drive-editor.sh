#!/usr/bin/env bash
# Drives the editor's window with the mouse, as a designer would, under an X
# display (xvfb-run gives one). The editor runs with --log-actions, which
# tells what it did and where its controls are drawn; the clicks themselves
# are real X input.
#
#   select the route in the hierarchy, run "Run" from its component's
#   context menu, select another object and drag the view's move handle
#   along its x arrow, undo the move, save; press Play, then Stop with
#   Escape, and save again.
#
# Usage: drive-editor.sh THRONG ASSETS SCENE OUT ROUTE COMPONENT MOVED
# Writes the editor's output to OUT and the driver's own steps to OUT.driver;
# the first save is kept as SCENE.first.
set -u
throng=$1 assets=$2 scene=$3 out=$4 route=$5 component=$6 moved=$7
log=$out.driver
: >"$log"
note() { echo "$(date +%T.%N | cut -c1-12) $*" >>"$log"; }

"$throng" --assets "$assets" editor "$scene" --window 1280x800 --log-actions >"$out" 2>"$out.err" </dev/null &
pid=$!
trap 'kill $pid 2>/dev/null' EXIT

# Waits up to $2 seconds for a line matching $1 after line $3 of the output.
wait_for() {
    local deadline=$((SECONDS + $2)) from=${3:-0}
    while ((SECONDS < deadline)); do
        tail -n +$((from + 1)) "$out" | grep -q -- "$1" && return 0
        kill -0 $pid 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
lines() { wc -l <"$out"; }
# The latest place told for a control: "X Y".
where() { grep "^at $1 " "$out" | tail -n1 | awk '{print $3, $4}'; }
click() {
    local button=$1 name=$2 at
    at=$(where "$name")
    [[ -n $at ]] || { note "no place for $name"; exit 1; }
    note "click $button on $name at $at"
    # shellcheck disable=SC2086
    xdotool mousemove --window "$wid" $at sleep 0.2 click "$button"
}
# Does one step and waits for the editor to tell it was done.
step() {
    local expect=$1
    shift
    local from
    from=$(lines)
    "$@"
    wait_for "$expect" 15 "$from" || { note "never saw '$expect'"; exit 1; }
    note "saw '$expect'"
}

wid=$(timeout 30 xdotool search --sync --name '^Throng editor' | head -n1)
[[ -n $wid ]] || { note "no window"; exit 1; }
note "window $wid"
wait_for "action: ready" 30 || { note "never ready"; exit 1; }
sleep 0.5

step "action: select $route$" click 1 "hierarchy:$route"
sleep 0.3
# The context menu opens on a right click; its items are placed once shown.
from=$(lines)
click 3 "component:$component"
wait_for "^at menu:Run " 10 "$from" || { note "no context menu"; exit 1; }
sleep 0.3
step "action: command Run on $route#$component" click 1 "menu:Run"

step "action: select $moved$" click 1 "hierarchy:$moved"
sleep 0.3
at=$(where "handle:x")
[[ -n $at ]] || { note "no handle"; exit 1; }
read -r hx hy <<<"$at"
note "drag the handle's x arrow from $hx,$hy"
from=$(lines)
xdotool mousemove --window "$wid" "$hx" "$hy" sleep 0.3 mousedown 1
for i in $(seq 1 12); do
    xdotool mousemove --window "$wid" $((hx + 6 * i)) "$hy"
    sleep 0.03
done
sleep 0.2
xdotool mouseup 1
wait_for "action: move $moved" 10 "$from" || { note "the handle moved nothing"; exit 1; }
note "moved"
sleep 0.3
step "action: undo" click 1 "button:Undo"
step "action: save" click 1 "button:Save"
cp "$scene" "$scene.first"

step "action: play" click 1 "button:Play"
sleep 2
step "action: stop" xdotool key --window "$wid" Escape
sleep 0.5
step "action: save" click 1 "button:Save"

note "closing"
kill -TERM $pid
for _ in $(seq 1 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
wait $pid
status=$?
trap - EXIT
note "editor exited with $status"
exit $status
