# The whole end-to-end library; test scripts source only this file.
E2E_LIB=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=lib/session.sh
source "$E2E_LIB/session.sh"
# shellcheck source=lib/windows.sh
source "$E2E_LIB/windows.sh"
# shellcheck source=lib/pixels.sh
source "$E2E_LIB/pixels.sh"
# shellcheck source=lib/morvane.sh
source "$E2E_LIB/morvane.sh"
# shellcheck source=lib/monitors.sh
source "$E2E_LIB/monitors.sh"
# shellcheck source=lib/wayland.sh
source "$E2E_LIB/wayland.sh"
