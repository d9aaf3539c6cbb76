#!/usr/bin/env bash
# Installs the Debian 12 packages that building, testing and running Vantello need,
# but only those that are missing. Runs apt-get as root, or through sudo otherwise.
# Usage: scripts/install-deps.sh [build|run|bench|fuzz|format|package|tables|x11check]...
set -euo pipefail

packages=(cmake ninja-build g++ libgtest-dev libgmock-dev qt6-base-dev libqt6svg6 nlohmann-json3-dev libcli11-dev nodejs
          qt6-translations-l10n)  # Qt's own texts (dialogs, context menus) in French
for extra in "$@"; do
  case "$extra" in
    build) ;;
    run) packages+=(xvfb xauth jwm) ;;
    bench) packages+=(libpcre2-dev libre2-dev) ;;
    fuzz) packages+=(clang libclang-rt-14-dev) ;;
    format) packages+=(clang-format) ;;
    # scripts/package-check.sh: CPack's dependency computation (dpkg-shlibdeps, file), the
    # checks, and the icon renderer of packaging/make-icons.sh
    package) packages+=(dpkg-dev file lintian appstream desktop-file-utils librsvg2-bin) ;;
    tables) packages+=(unicode-data) ;;  # engine/tools/gen_case_table.js reads its files
    x11check) packages+=(xvfb xauth jwm x11-utils xdotool wmctrl) ;;  # scripts/check-placement-x11.sh
    *) echo "install-deps: unknown group '$extra'" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
echo "install-deps: installing ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
