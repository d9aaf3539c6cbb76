#!/usr/bin/env bash
# CI: the Windows build path. Cross-compiles and links, with Debian's MinGW-w64, the parts of
# Vantello that need no Qt (engine, COM-style runtime, regex layer, vantello-match.exe) through
# the mingw-cross preset. The tests need GoogleTest built for Windows and a Windows machine to
# run: they are left out here. Installs the compiler with apt-get when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD_MINGW:-build-mingw-cross}

if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq g++-mingw-w64-x86-64-posix
fi

# nlohmann/json is header-only: its Debian package serves the cross build too. Its CMake files
# are copied beside a folder that holds its headers alone, so that the build machine's
# /usr/include never reaches the Windows compiler.
deps="$PWD/$BUILD/host-header-libraries"
mkdir -p "$deps/include" "$deps/share/cmake"
ln -sfn /usr/include/nlohmann "$deps/include/nlohmann"
rm -rf "$deps/share/cmake/nlohmann_json"
cp -r /usr/share/cmake/nlohmann_json "$deps/share/cmake/nlohmann_json"

cmake --preset mingw-cross -B "$BUILD" -Dnlohmann_json_DIR="$deps/share/cmake/nlohmann_json" \
  ${CMAKE_CXX_COMPILER_LAUNCHER:+-DCMAKE_CXX_COMPILER_LAUNCHER=$CMAKE_CXX_COMPILER_LAUNCHER}
cmake --build "$BUILD" -j "$(nproc)"

exe="$BUILD/tools/vantello-match.exe"
x86_64-w64-mingw32-objdump -f "$exe" | grep -q "file format pei-x86-64" || {
  echo "mingw-check: $exe is not a 64-bit Windows program" >&2
  exit 1
}
# The program needs nothing beyond the DLLs every Windows has.
dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | sort -u | tr '\n' ' ')
for dll in $dlls; do
  case "${dll,,}" in
    kernel32.dll | msvcrt.dll | shell32.dll | user32.dll | advapi32.dll | ole32.dll | api-ms-win-*) ;;
    *) echo "mingw-check: vantello-match.exe needs $dll, which Windows does not have" >&2; exit 1 ;;
  esac
done
echo "mingw-check: $exe built and linked ($(stat -c %s "$exe") bytes; DLLs: $dlls)"
