# shellcheck shell=bash
# shellcheck disable=SC2034 # globals the scenarios read
# The whole end-to-end library; test scripts source only this file.
E2E_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
E2E_DIR=$(dirname "$E2E_LIB_DIR")
# shellcheck source=lib/xvfb.sh
source "$E2E_LIB_DIR/xvfb.sh"
# shellcheck source=lib/session.sh
source "$E2E_LIB_DIR/session.sh"
# shellcheck source=lib/windows.sh
source "$E2E_LIB_DIR/windows.sh"
# shellcheck source=lib/pixels.sh
source "$E2E_LIB_DIR/pixels.sh"
# shellcheck source=lib/morvane.sh
source "$E2E_LIB_DIR/morvane.sh"
# shellcheck source=lib/monitors.sh
source "$E2E_LIB_DIR/monitors.sh"
# shellcheck source=lib/wayland.sh
source "$E2E_LIB_DIR/wayland.sh"
# shellcheck source=lib/sound.sh
source "$E2E_LIB_DIR/sound.sh"
# shellcheck source=lib/accessibility.sh
source "$E2E_LIB_DIR/accessibility.sh"
# shellcheck source=lib/world_server.sh
source "$E2E_LIB_DIR/world_server.sh"
