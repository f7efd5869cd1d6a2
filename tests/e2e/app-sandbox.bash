# Sourced by programs that run the built vazadar program with the simulated keypad in a
# temporary HOME (the main-road test, bench/VazadarApp/app-cpu). Needs $build set. Defines:
#   sandbox_start     the simulator and the program, then waits for the hook socket
#   sandbox_status    the status document of the running program
#   sandbox_status_has <text>: whether the status document holds the text
#   sandbox_hook      <event> <body> [curl options]: posts a Claude Code hook body
#   sandbox_wait      <tries of 0.1 s> <command...>
#   app_pid, sim, app, socket, token, home
# Everything started is stopped and the folder removed when the caller exits.

app="$build/Vazadar/vazadar"
sim="$build/VazadarDevice/vazadar-keypad-sim"
[ -x "$app" ] && [ -x "$sim" ] || { echo "$0: build vazadar and vazadar-keypad-sim first" >&2; exit 2; }

home="$(mktemp -d /tmp/vazadar-sandbox.XXXXXX)"
export HOME="$home" XDG_RUNTIME_DIR="$home/run" QT_QPA_PLATFORM=offscreen
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
mkdir -m 700 "$XDG_RUNTIME_DIR" "$XDG_RUNTIME_DIR/vazadar"
export VAZADAR_KEYPAD_SIM="$XDG_RUNTIME_DIR/vazadar/keypad-sim.sock"
socket="$HOME/.local/share/Vazadar/run/hooks.sock"

sandbox_pids=()
sandbox_finish() {
  local p
  for p in "${sandbox_pids[@]}"; do kill -TERM "$p" 2>/dev/null || true; done
  for p in "${sandbox_pids[@]}"; do wait "$p" 2>/dev/null || true; done
  if [ -n "${VAZADAR_SANDBOX_KEEP:-}" ]; then echo "$0: kept $home" >&2; else rm -rf "$home"; fi
}
trap sandbox_finish EXIT

sandbox_wait() {
  local tries="$1"
  shift
  for _ in $(seq 1 "$tries"); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "$0: timed out waiting for: $*" >&2
  return 1
}

sandbox_status() { curl -s --unix-socket "$socket" "http://localhost/c/$token/status"; }
sandbox_status_has() { sandbox_status | grep -qF "$1"; }

sandbox_hook() {
  local event="$1" body="$2"
  shift 2
  curl -s --unix-socket "$socket" -H 'Content-Type: application/json' --data "$body" "$@" \
    "http://localhost/h/$token/$event"
}

sandbox_start() {
  "$sim" --socket "$VAZADAR_KEYPAD_SIM" 2>"$home/sim.log" &
  sandbox_pids+=($!)
  sandbox_wait 100 test -S "$VAZADAR_KEYPAD_SIM.control"
  "$app" 2>"$home/app.log" &
  app_pid=$!
  sandbox_pids+=("$app_pid")
  local config="$HOME/.config/Vazadar/preferences.json"
  sandbox_wait 300 grep -q '"hookToken"' "$config"
  token=$(sed -n 's/.*"hookToken" *: *"\([0-9a-f]*\)".*/\1/p' "$config")
  sandbox_wait 300 test -S "$socket"
}
