#!/usr/bin/env bash
# CI: builds the two Debian packages (make package: vantello and vantello-match), checks their
# control fields, lints them with lintian --pedantic (any finding not overridden with its reason
# in packaging/lintian/ fails), checks that the committed PNG icons are what the SVG renders to,
# validates the desktop entry and the AppStream metadata as installed, installs both packages
# with apt-get, runs the installed programs (the window headless, vantello-match on the
# README's examples), removes them and checks that nothing of them is left.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
say() { echo "package-check: $*"; }
fail() {
  echo "package-check: FAIL: $*" >&2
  exit 1
}

bash scripts/install-deps.sh build package
rm -f "$BUILD"/vantello_*.deb "$BUILD"/vantello-match_*.deb
make --no-print-directory package BUILD="$BUILD"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")
arch=$(dpkg --print-architecture)
window_deb="$BUILD/vantello_${version}_${arch}.deb"
match_deb="$BUILD/vantello-match_${version}_${arch}.deb"
for deb in "$window_deb" "$match_deb"; do
  [ -f "$deb" ] || fail "$deb was not built (found: $(ls "$BUILD"/*.deb 2>/dev/null))"
done
say "built $(basename "$window_deb") and $(basename "$match_deb")"

# --- control fields -------------------------------------------------------------------------
field() { dpkg-deb --field "$1" "$2"; }
for deb in "$window_deb" "$match_deb"; do
  dpkg-deb --field "$deb" Package Version Architecture Depends Recommends | sed 's/^/  /'
done
match_depends=$(field "$match_deb" Depends)
[ -n "$match_depends" ] || fail "vantello-match has no Depends (dpkg-shlibdeps did not run)"
if grep -qi 'qt' <<<"$match_depends"; then fail "vantello-match depends on Qt: $match_depends"; fi
window_depends=$(field "$window_deb" Depends)
for needed in libqt6widgets6 qt6-qpa-plugins qt6-translations-l10n; do
  grep -q "$needed" <<<"$window_depends" || fail "vantello does not depend on $needed: $window_depends"
done
grep -q '\bvantello-match\b' <<<"$(field "$window_deb" Recommends)" ||
  fail "vantello does not recommend vantello-match"
say "control fields: vantello-match without Qt, vantello recommends it"

# --- lintian ----------------------------------------------------------------------------------
# Every tag shown, pedantic and experimental ones included, fails the check unless the package
# overrides it (packaging/lintian/PACKAGE, installed where lintian reads it); overrides are
# listed ("O:") so that they stay in sight.
lint_log=$(mktemp)
lintian --pedantic -EvI --show-overrides --tag-display-limit 0 "$window_deb" "$match_deb" \
  >"$lint_log" 2>&1 || true
cat "$lint_log"
if grep -qE '^[EWIPX]: ' "$lint_log"; then
  rm -f "$lint_log"
  fail "lintian reports findings that are not overridden (above)"
fi
if grep -qE '^(internal error|.*: (fatal|internal) error)' "$lint_log"; then
  rm -f "$lint_log"
  fail "lintian did not run through"
fi
rm -f "$lint_log"
say "lintian --pedantic -EvI: no finding beyond the overrides"

# --- icons, desktop entry, AppStream ---------------------------------------------------------
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash packaging/make-icons.sh "$work/icons"
diff -r packaging/icons "$work/icons" >/dev/null ||
  fail "packaging/icons differ from what app/resources/vantello.svg renders to: run packaging/make-icons.sh"
root="$work/root"
dpkg-deb -x "$window_deb" "$root"
desktop=$(find "$root/usr/share/applications" -name '*.desktop')
desktop-file-validate "$desktop" || fail "desktop-file-validate: $desktop"
metainfo=$(find "$root/usr/share/metainfo" -name '*.metainfo.xml')
[ "$(basename "$metainfo" .metainfo.xml).desktop" == "$(basename "$desktop")" ] ||
  fail "the desktop entry $(basename "$desktop") is not named after the AppStream id"
asv_log="$work/appstream.log"
appstreamcli validate --pedantic --no-net "$metainfo" >"$asv_log" 2>&1 || true
appstreamcli validate-tree --pedantic --no-net "$root" >>"$asv_log" 2>&1 || true
cat "$asv_log"
grep -qE '^[EWIP]: ' "$asv_log" && fail "appstreamcli validate --pedantic reports findings"
grep -q '✘' "$asv_log" && fail "appstreamcli validate failed"
for size in 16 32 48 64 128 256; do
  [ -f "$root/usr/share/icons/hicolor/${size}x${size}/apps/vantello.png" ] ||
    fail "no ${size}x${size} icon in the package"
done
say "icons current, desktop entry and AppStream metadata valid (pedantic)"

# --- install ----------------------------------------------------------------------------------
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
for package in vantello vantello-match; do
  if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    fail "$package is installed already; not touching it"
  fi
done
# What the packages hold, and which of those paths were there before (shared folders such as
# /usr/share/man/man1): after the removal only those may remain.
: >"$work/existed-before"
for deb in "$window_deb" "$match_deb"; do
  dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|; s|/$||' | grep -v '^/\?$'
done | sort -u >"$work/paths"
while IFS= read -r path; do
  [ -e "$path" ] && echo "$path" >>"$work/existed-before"
done <"$work/paths"
cleanup() {
  "${sudo[@]}" apt-get purge -y -qq vantello vantello-match >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
(cd "$BUILD" && DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq \
  "./$(basename "$window_deb")" "./$(basename "$match_deb")")
dpkg -L vantello vantello-match | grep -v -e '^/\.$' -e '^$' | sort -u >"$work/listed"
comm -3 "$work/paths" "$work/listed" | grep . &&
  fail "dpkg -L lists other paths than the packages hold (above)"
say "installed: $(wc -l <"$work/listed") paths"

# --- run the installed programs ---------------------------------------------------------------
if ldd /usr/bin/vantello-match | grep -qi 'libqt'; then fail "/usr/bin/vantello-match links Qt"; fi
/usr/bin/vantello-match --version | tee "$work/version"
grep -q 'MIT License' "$work/version" || fail "vantello-match --version names no licence"

# The window, headless: --version (answered before Qt starts) exits by itself; then a real start
# on Qt's offscreen platform with a throw-away settings folder must still be running a few
# seconds later (a missing library or plugin ends it at once), and is ended by its pid.
export QT_QPA_PLATFORM=offscreen
timeout 30 /usr/bin/vantello --version | tee "$work/version"
grep -q "^vantello $version\$" "$work/version" || fail "vantello --version does not name $version"
grep -q 'MIT License' "$work/version" || fail "vantello --version names no licence"
XDG_CONFIG_HOME="$work/config" /usr/bin/vantello >"$work/window.log" 2>&1 &
window_pid=$!
sleep 3
if ! kill -0 "$window_pid" 2>/dev/null; then
  wait "$window_pid" || true
  cat "$work/window.log" >&2
  fail "the installed window ended by itself at start"
fi
kill "$window_pid"
wait "$window_pid" 2>/dev/null || true
if grep -qiE 'could not|cannot|failed|error' "$work/window.log"; then
  cat "$work/window.log" >&2
  fail "the installed window reported a problem at start"
fi
unset QT_QPA_PLATFORM
say "the installed window answers --version and opens headless"

# The README's examples: in every fenced block that runs vantello-match, each "$ " line is a
# command run with the installed programs in a scratch folder, and the lines after it, up to
# a blank line or the next command, are what it must print (standard output and error).
examples=0
run_block() {
  local folder command="" expected="" actual line
  folder=$(mktemp -d -p "$work")
  for line in "${block[@]}" ""; do
    if [[ -z $line || $line == '$ '* ]]; then
      if [ -n "$command" ]; then
        actual=$(cd "$folder" && env -i PATH=/usr/bin:/bin HOME="$folder" LC_ALL=C.UTF-8 \
          bash -c "$command" </dev/null 2>&1) || true
        if [ "$actual" != "${expected%$'\n'}" ]; then
          printf 'command:  %s\nexpected:\n%s\nprinted:\n%s\n' "$command" "$expected" "$actual" >&2
          fail "a README example prints something else"
        fi
        examples=$((examples + 1))
      fi
      command="" expected=""
      if [[ $line == '$ '* ]]; then command=${line#\$ }; fi
    elif [ -n "$command" ]; then
      expected+="$line"$'\n'
    fi
  done
}
block=() in_fence=0
while IFS= read -r line; do
  if [[ $line == '```'* ]]; then
    if ((in_fence)); then
      if printf '%s\n' "${block[@]}" | grep -q '^\$ .*vantello-match'; then run_block; fi
      block=() in_fence=0
    else
      in_fence=1
    fi
  elif ((in_fence)); then
    block+=("$line")
  fi
done <README.md
((examples > 0)) || fail "found no example of vantello-match in README.md"
say "the installed vantello-match prints what the README shows for its $examples commands"

# --- remove -----------------------------------------------------------------------------------
"${sudo[@]}" apt-get purge -y -qq vantello vantello-match
left=$(while IFS= read -r path; do
  [ -e "$path" ] || [ -L "$path" ] && ! grep -qxF "$path" "$work/existed-before" && echo "$path"
done <"$work/listed" || true)
[ -z "$left" ] || fail "left after the removal: $left"
for package in vantello vantello-match; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ -z $status || $status == *not-installed ]] || fail "$package is still known to dpkg: $status"
done
say "removed: nothing of the $(wc -l <"$work/listed") paths is left but the $(wc -l <"$work/existed-before") shared folders that were there before"
say "both packages built, linted, installed, run and removed cleanly"
