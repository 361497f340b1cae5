#!/usr/bin/env bash
# Builds the program and the stand-in middleware (nothing else: ./test.sh builds the tests)
# and starts the program against the stand-in with its demo shop. Closing the window stops
# both.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
esir_install_packages "${ESIR_PACKAGES[@]}" "${ESIR_RUN_PACKAGES[@]}"
ESIR_TARGETS="esir mw_standin" esir_build build

run_dir="$PWD/build/run"
mkdir -p "$run_dir/config/esir"
port_file="$run_dir/standin.port"
rm -f "$port_file"

QT_QPA_PLATFORM=offscreen ./build/mw_standin --port 0 --port-file "$port_file" --api-key demo-api-key --journal 300 &
standin_pid=$!
trap 'kill "$standin_pid" 2>/dev/null || true' EXIT

for _ in $(seq 1 100); do
    [ -s "$port_file" ] && break
    sleep 0.1
done
if [ ! -s "$port_file" ]; then
    echo "The stand-in middleware did not start." >&2
    exit 1
fi
port=$(cat "$port_file")
echo "Stand-in middleware on http://127.0.0.1:$port/"

# The installation's own configuration, kept apart from the user's real one.
cat > "$run_dir/config/esir/env" <<CFG
MW_API_URL=http://127.0.0.1:$port/
API_KEY=demo-api-key
SN=DEMO0001
CFG
export XDG_CONFIG_HOME="$run_dir/config"
export XDG_DATA_HOME="$run_dir/data"
# A first run prints its receipts and has the payment terminal switched on, so the demo
# shop's card payments show the terminal's waiting dialog; later runs keep what was set in
# the program.
prefs_file="$XDG_DATA_HOME/esir/preferences.json"
if [ ! -e "$prefs_file" ]; then
    mkdir -p "$(dirname "$prefs_file")"
    echo '{"prefPrintEnabled": "enabled", "prefPtEnabled": "enabled"}' > "$prefs_file"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: starting the window under Xvfb."
    xvfb-run -a -s "-screen 0 1280x800x24" ./build/esir "$@"
else
    ./build/esir "$@"
fi
